#include "PluginProcessor.h"

#include "ArpCore/Realize.h"

#include <algorithm>

// Slot rendering: which notes a slot plays over a tick range. In "follow" input the
// slot's events are realised over the chord held now; realising is costly next to a
// block, so the result stays cached until the chord, the slot or the snapshot changes.

void TarovinProcessor::renderSlot (const PlayData& snapshot, int slot, double t0, double t1) noexcept
{
    slot = std::clamp (slot, 0, PlayData::numSlots - 1);
    const auto s = (size_t) slot;

    // The page's own notes play as they are; the cache and the key stay untouched.
    if (blockContext.pageNotesMode == 1)
    {
        const auto& prog = snapshot.prog[s];
        emitNotes (prog.data(), (int) prog.size(), t0, t1, snapshot);
        return;
    }

    // The cache keys on the snapshot's serial, not its address: a freed snapshot's
    // address can come back for a new one and would replay stale notes.
    const bool hit =
        renderCacheKey == (int64_t) snapshot.serial && cachedSlot == slot && cachedNoteSet == blockContext.chord;

    if (! hit)
    {
        auto formed = arp::formChord (blockContext.chordList,
                                      blockContext.chordCount,
                                      keyMemory,
                                      (uint32_t) keyOverride.load (std::memory_order_relaxed));
        keyWord.exchange ((int) formed.key);

        auto* out = noteScratch.data();
        const int capacity = (int) noteScratch.size();
        int count = 0;

        // An invalid chord (no notes) realises to nothing and is cached like any result.
        const auto& ev = snapshot.ev[s];
        const int evCount = std::min ((int) ev.size(), arp::maxEventsPerList);

        if (snapshot.vl[s])
        {
            count = arp::realizeVL (
                voiceState, ev.data(), evCount, formed.chord, snapshot.range[s], out, capacity, &voicingWord);
        }
        else
        {
            count = arp::realize (ev.data(), evCount, formed.chord, snapshot.range[s], out, capacity);
            voicingWord.exchange (0);
        }

        // A card of arpeggio and chords transposes its arpeggio only.
        if (const int shift = snapshot.shift[s]; shift != 0)
            for (int i = 0; i < count; ++i)
                out[i].pitch = std::clamp (out[i].pitch + shift, 0, 127);

        const auto& ev2 = snapshot.ev2[s];
        if (! ev2.empty() && count < capacity)
            count += arp::realize (ev2.data(),
                                   std::min ((int) ev2.size(), arp::maxEventsPerList),
                                   formed.chord,
                                   snapshot.range2[s],
                                   out + count,
                                   capacity - count);

        cachedNoteSet = blockContext.chord;
        cachedSlot = slot;
        renderCacheKey = (int64_t) snapshot.serial;
        cachedCount = count;
    }

    emitNotes (noteScratch.data(), cachedCount, t0, t1, snapshot);
}
