/*
 * Rewrites a block's events into a scratch buffer while following, per channel, which notes are
 * on. Those sets persist between calls, so a note begun in one block is matched with its note-off
 * in a later one.
 */
#include "NoteStreamTidy.h"

#include "MidiWrite.h"

void NoteStreamTidy::tidy (juce::MidiBuffer& buffer) noexcept
{
    if (buffer.isEmpty())
        return;

    scratch.clear();
    // While this stays false the input buffer is already well formed and is kept as it is.
    bool changed = false;

    for (const auto metadata : buffer)
    {
        const auto* bytes = metadata.data;
        const int pos = metadata.samplePosition;
        bool valid = false;
        const auto m = midiwrite::decode (bytes, metadata.numBytes, valid);
        auto& channelNotes = on[(size_t) m.channel];

        if (valid && m.kind == midiwrite::Decoded::noteOn)
        {
            if (channelNotes.has (m.data1))
            {
                // Added before the repeated note-on at the same position, so the note-off comes
                // first.
                midiwrite::noteOff (scratch, m.channel, m.data1, pos);
                changed = true;
            }
            channelNotes.add (m.data1);
        }
        else if (valid && m.kind == midiwrite::Decoded::noteOff)
        {
            if (! channelNotes.has (m.data1))
            {
                changed = true;
                continue;
            }
            channelNotes.remove (m.data1);
        }
        else if (valid && m.kind == midiwrite::Decoded::controller && (m.data1 == 123 || m.data1 == 120))
        {
            channelNotes.clear();
        }

        midiwrite::add (scratch, bytes, metadata.numBytes, pos);
    }

    // Both buffers are equally reserved, so swapping keeps the reserve.
    if (changed)
        buffer.swapWith (scratch);
}

void NoteStreamTidy::forgetAll() noexcept
{
    // Writes no note-offs; the receiver must already be silent.
    for (auto& channelNotes : on)
        channelNotes.clear();
}
