#include "PluginProcessor.h"

// The chord the block plays over: the page keyboard's notes, the player's keys and, in
// the instrument with nothing held, what the side chain is heard to play; else the
// latched chord.

NoteSet TarovinProcessor::blockChordSet (bool hostPlays, bool hasPosition, double hostTick) noexcept
{
    NoteSet set;
    set.words[0] = uiChord[0].load (std::memory_order_relaxed);
    set.words[1] = uiChord[1].load (std::memory_order_relaxed);

    set |= input.keyboardChord();

#if TAROVIN_INSTRUMENT
    // Nothing held: what the side chain is heard to play may be the chord.
    if (set.empty() && listen.load (std::memory_order_relaxed) != 0
        && (hostPlays || auditionOn.load (std::memory_order_relaxed) != 0)
        && scSignal.load (std::memory_order_relaxed) != 0)
        chordFromSideChain (set, hostPlays, hasPosition, hostTick);
#else
    juce::ignoreUnused (hostPlays, hasPosition, hostTick);
#endif

    chordNow.exchange (set.empty() ? 0 : 1);
    set = input.withLatch (set, latch.load (std::memory_order_relaxed) != 0);

    chordNotes[0].exchange (set.words[0]);
    chordNotes[1].exchange (set.words[1]);
    return set;
}
