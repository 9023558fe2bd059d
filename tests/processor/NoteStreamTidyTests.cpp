/*
 * Checks a filter that rewrites a block's MIDI in place so that note-ons and note-offs pair up on
 * each channel. It remembers which notes are on from one block to the next, so the result for a
 * block depends on the blocks tidied before it. Both tests reserve memory for the filter and the
 * buffer first, then add messages, call tidy and read the same buffer back.
 */
#include "Processor/NoteStreamTidy.h"

#include "AudioThreadGuard.h"
#include "Processor/MidiWrite.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
void add (juce::MidiBuffer& b, int pos, int s, int d1, int d2)
{
    const uint8_t bytes[3] = { (uint8_t) s, (uint8_t) d1, (uint8_t) d2 };
    b.addEvent (bytes, 3, pos);
}

struct Msg
{
    int pos, status, d1, d2;
    bool isNoteOn() const { return (status & 0xf0) == 0x90 && d2 > 0; }
    bool isNoteOff() const { return (status & 0xf0) == 0x80 || ((status & 0xf0) == 0x90 && d2 == 0); }
    bool isController (int number) const { return (status & 0xf0) == 0xb0 && d1 == number; }
    int channel() const { return (status & 0x0f) + 1; }
};

std::vector<Msg> messagesOf (const juce::MidiBuffer& buffer)
{
    std::vector<Msg> out;
    for (const auto m : buffer)
        out.push_back ({ m.samplePosition, m.data[0], m.numBytes > 1 ? m.data[1] : 0, m.numBytes > 2 ? m.data[2] : 0 });
    return out;
}
} // namespace

TEST (NoteStreamTidy, RepeatsGetANoteOffOrphansAreDroppedControllersClearTheirChannel)
{
    NoteStreamTidy tidy;
    // Reserving comes before the counted call, which may not allocate even though a block can come
    // out longer than it went in.
    tidy.reserve (midiwrite::reservedBytes);
    juce::MidiBuffer b;
    b.ensureSize (midiwrite::reservedBytes);
    add (b, 0, 0x90, 60, 100);
    add (b, 5, 0x90, 60, 90);  // repeated: a note-off first
    add (b, 6, 0x80, 61, 0);   // never on: dropped
    add (b, 7, 0x94, 62, 100); // channel 5
    add (b, 8, 0x91, 63, 100); // channel 2
    add (b, 9, 0xb4, 123, 0);  // all notes off on channel 5 only
    add (b, 10, 0x84, 62, 0);  // already ended by the controller: dropped

    const auto counts = countAudioThreadWork ([&] { tidy.tidy (b); });
    if (AudioThreadGuard::allocationCountingAvailable())
        EXPECT_EQ (counts.allocations, 0u);

    const auto out = messagesOf (b);
    // Seven messages in, two dropped and one note-off added makes six.
    ASSERT_EQ (out.size(), 6u);
    EXPECT_TRUE (out[1].isNoteOff() && out[1].d1 == 60 && out[1].pos == 5);
    EXPECT_TRUE (out[2].isNoteOn() && out[2].d1 == 60 && out[2].pos == 5);
    EXPECT_TRUE (out[3].isNoteOn() && out[3].channel() == 5);
    EXPECT_TRUE (out[5].isController (123));
    // notesOn counts channels from 0, so 4 is channel 5, emptied by its controller.
    EXPECT_TRUE (tidy.notesOn (4).empty());
    EXPECT_TRUE (tidy.notesOn (1).has (63));
    EXPECT_TRUE (tidy.notesOn (0).has (60));
}

TEST (NoteStreamTidy, RemembersNotesFromBlockToBlockUntilToldTheyEnded)
{
    NoteStreamTidy tidy;
    tidy.reserve (midiwrite::reservedBytes);
    juce::MidiBuffer b;
    b.ensureSize (midiwrite::reservedBytes);
    add (b, 0, 0x90, 60, 100);
    tidy.tidy (b);

    // The next block repeats the note: the earlier one is ended first.
    b.clear();
    add (b, 3, 0x90, 60, 100);
    tidy.tidy (b);
    auto out = messagesOf (b);
    // One message in gives two out, both at sample 3, the note-off first so that it doesn't end
    // the new note.
    ASSERT_EQ (out.size(), 2u);
    EXPECT_TRUE (out[0].isNoteOff() && out[0].d1 == 60 && out[0].pos == 3);

    // After forgetAll the same note starts clean and a stale note-off is dropped.
    tidy.forgetAll();
    // forgetAll is given no buffer, so it clears the memory without sending note-offs.
    EXPECT_TRUE (tidy.notesOn (0).empty());
    b.clear();
    add (b, 1, 0x80, 60, 0); // its note is no longer on
    add (b, 2, 0x90, 60, 100);
    tidy.tidy (b);
    out = messagesOf (b);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_TRUE (out[0].isNoteOn() && out[0].d1 == 60);
}
