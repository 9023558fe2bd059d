#include "PluginProcessor.h"

#include <cmath>

// The side-chain listener's two steps inside the instrument's block: the feed analyses
// the side-chain channels and publishes the side-chain status; the chord source turns
// what it hears into the block's chord. Both run on the audio thread, on the listener
// member (fixed arrays only), so neither allocates nor locks.

#if TAROVIN_INSTRUMENT

void TarovinProcessor::feedSideChain (const juce::AudioBuffer<float>& buffer, double blockBeats, double bpm) noexcept
{
    listen::Listener::Block in;

    // The side chain is the only input bus; its channels come first in the buffer, as
    // many as the bus has and the buffer holds.
    if (auto* sideChain = getBus (true, 0); sideChain != nullptr && sideChain->isEnabled())
    {
        const int first = getChannelIndexInProcessBlockBuffer (true, 0, 0);
        const int available = buffer.getNumChannels() - first;
        const int count = juce::jmin (sideChain->getNumberOfChannels(), available);

        if (first >= 0 && count > 0)
        {
            in.channels = buffer.getArrayOfReadPointers() + first;
            in.numChannels = count;
        }
    }

    in.numSamples = buffer.getNumSamples();
    in.connected = in.numChannels > 0;
    in.listenOn = listen.load (std::memory_order_relaxed) != 0;
    in.everyBeat = everyBeat.load (std::memory_order_relaxed) != 0;
    in.tempo = bpm;
    // The block passes -1 when the host is stopped or gives no position; the listener
    // then counts its own free clock.
    in.hasPosition = std::isfinite (blockBeats) && blockBeats != -1.0;
    in.positionBeats = in.hasPosition ? blockBeats : 0.0;

    listener.feed (in, listenerFields);
}

void TarovinProcessor::chordFromSideChain (NoteSet& set, bool hostPlays, bool hasPosition, double hostTick) noexcept
{
    listen::Listener::PlayPosition at;
    at.known = hostPlays && hasPosition && std::isfinite (hostTick);
    at.tick = at.known ? hostTick : 0.0;

    const auto chord = listener.chordSource (at, listenerFields);
    chord.addTo (set.words);
}

#endif
