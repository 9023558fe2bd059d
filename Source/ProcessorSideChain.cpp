#include "PluginProcessor.h"

// The side-chain listener's two steps inside the instrument's block. The listener
// library wires them: the feed analyses the side-chain channels and publishes the
// side-chain status; the chord source turns what it hears into the block's chord.
// Until it is linked in, nothing is heard.

#if TAROVIN_INSTRUMENT

void TarovinProcessor::feedSideChain (const juce::AudioBuffer<float>& buffer, double blockBeats, double bpm) noexcept
{
    juce::ignoreUnused (buffer, blockBeats, bpm);
}

void TarovinProcessor::chordFromSideChain (NoteSet& set, bool hostPlays, bool hasPosition, double hostTick) noexcept
{
    juce::ignoreUnused (set, hostPlays, hasPosition, hostTick);
}

#endif
