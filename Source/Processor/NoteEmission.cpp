#include "PluginProcessor.h"

#include "MidiWrite.h"

#include <cmath>

// Note emission: a slot's 8-bar cycle laid end to end along the tick timeline, note-ons
// at their exact samples, and the active note list that ends every note where it should.

int TarovinProcessor::sampleOffsetOf (double tick) const noexcept
{
    const auto& b = blockContext;
    const int last = b.numSamples < 2 ? 0 : b.numSamples - 1;
    if (! (b.ticksPerSample > 0.0))
        return 0;

    const double samples = (tick - b.tickOfSample0) / b.ticksPerSample;
    if (! (samples > 0.0)) // also NaN
        return 0;
    if (samples >= (double) last)
        return last;
    return (int) samples;
}

void TarovinProcessor::emitNotes (
    const arp::Note* notes, int count, double t0, double t1, const PlayData& snapshot) noexcept
{
    if (notes == nullptr || count <= 0 || ! (t1 > t0))
        return;

    constexpr double cycle = arp::ticksPerIdea;
    // Notes captured from the host count their cycles from where the capture began.
    const double anchor = blockContext.pageNotesMode == 1 && ! ownClock ? (double) snapshot.anchor : 0.0;

    for (double c = std::floor ((t0 - anchor) / cycle) * cycle + anchor; c < t1; c += cycle)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& note = notes[i];
            const double tick = c + note.tick;
            if (tick < t0 || tick >= t1)
                continue;

            const int offset = sampleOffsetOf (tick);
            const int nibble = midiwrite::channelNibble (outputChannel);

            // A note already sounding on this channel is cut first, so the receiver
            // never sees two note-ons without a note-off between them.
            for (int a = 0; a < activeCount; ++a)
            {
                if (activeNotes[(size_t) a].pitch == note.pitch && activeNotes[(size_t) a].channel == outputChannel)
                {
                    midiwrite::noteOff (blockMidi, nibble, note.pitch, offset);
                    activeNotes[(size_t) a] = activeNotes[(size_t) (--activeCount)];
                    break;
                }
            }

            if (activeCount >= maxActiveNotes)
                continue;

            midiwrite::noteOn (blockMidi, nibble, note.pitch, note.vel, offset);
            activeNotes[(size_t) (activeCount++)] = { note.pitch, outputChannel, tick + note.dur };

            // The bit of the channel the note really went out on, so a stop reaches it.
            activeChannels = (uint16_t) (activeChannels | (1u << nibble));
        }
    }
}

void TarovinProcessor::releaseDue (double t1) noexcept
{
    for (int a = 0; a < activeCount;)
    {
        const auto& entry = activeNotes[(size_t) a];
        if (entry.endTick < t1)
        {
            midiwrite::noteOff (
                blockMidi, midiwrite::channelNibble (entry.channel), entry.pitch, sampleOffsetOf (entry.endTick));
            activeNotes[(size_t) a] = activeNotes[(size_t) (--activeCount)];
        }
        else
        {
            ++a;
        }
    }
}

void TarovinProcessor::silenceActiveNotes() noexcept
{
    for (int a = 0; a < activeCount; ++a)
        midiwrite::noteOff (
            blockMidi, midiwrite::channelNibble (activeNotes[(size_t) a].channel), activeNotes[(size_t) a].pitch, 0);
    activeCount = 0;
}
