#include "ActiveNoteList.h"

#include "MidiWrite.h"

#include <cmath>

// Note emission: a slot's 8-bar cycle laid end to end along the tick timeline, note-ons
// at their exact samples, and the active note list that ends every note where it should.

int BlockTiming::sampleOffsetOf (double tick) const noexcept
{
    const int last = numSamples < 2 ? 0 : numSamples - 1;
    if (! (ticksPerSample > 0.0))
        return 0;

    const double samples = (tick - tickOfSample0) / ticksPerSample + sampleSlack;
    if (! (samples > 0.0)) // also NaN
        return 0;
    if (samples >= (double) last)
        return last;
    return (int) samples;
}

void ActiveNoteList::emitNotes (const arp::Note* notes,
                                int count,
                                double t0,
                                double t1,
                                double anchor,
                                int channel,
                                const BlockTiming& timing,
                                juce::MidiBuffer& out) noexcept
{
    if (notes == nullptr || count <= 0 || ! (t1 > t0))
        return;

    constexpr double cycle = arp::ticksPerIdea;
    const int nibble = midiwrite::channelNibble (channel);
    const int sentOn = nibble + 1;
    // A note a hair before the block's end is the next block's first sample.
    const double from = t0 - timing.slackTicks();
    const double to = t1 - timing.slackTicks();

    for (double c = std::floor ((from - anchor) / cycle) * cycle + anchor; c < to; c += cycle)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& note = notes[i];
            const double tick = c + note.tick;
            if (tick < from || tick >= to)
                continue;

            const int offset = timing.sampleOffsetOf (tick);

            // A note already sounding on this channel is cut first, so the receiver
            // never sees two note-ons without a note-off between them.
            for (int a = 0; a < activeCount; ++a)
            {
                if (activeNotes[(size_t) a].pitch == note.pitch && activeNotes[(size_t) a].channel == sentOn)
                {
                    midiwrite::noteOff (out, nibble, note.pitch, offset);
                    activeNotes[(size_t) a] = activeNotes[(size_t) (--activeCount)];
                    break;
                }
            }

            if (activeCount >= maxActiveNotes)
                continue;

            midiwrite::noteOn (out, nibble, note.pitch, note.vel, offset);
            activeNotes[(size_t) (activeCount++)] = { note.pitch, sentOn, tick + note.dur };

            // The bit of the channel the note really went out on, so a stop reaches it.
            markChannel (nibble);
        }
    }
}

void ActiveNoteList::releaseDue (double t1, const BlockTiming& timing, juce::MidiBuffer& out) noexcept
{
    for (int a = 0; a < activeCount;)
    {
        const auto& entry = activeNotes[(size_t) a];
        if (entry.endTick < t1 - timing.slackTicks())
        {
            midiwrite::noteOff (
                out, midiwrite::channelNibble (entry.channel), entry.pitch, timing.sampleOffsetOf (entry.endTick));
            activeNotes[(size_t) a] = activeNotes[(size_t) (--activeCount)];
        }
        else
        {
            ++a;
        }
    }
}

void ActiveNoteList::silence (juce::MidiBuffer& out, int samplePosition) noexcept
{
    for (int a = 0; a < activeCount; ++a)
        midiwrite::noteOff (out,
                            midiwrite::channelNibble (activeNotes[(size_t) a].channel),
                            activeNotes[(size_t) a].pitch,
                            samplePosition);
    activeCount = 0;
}
