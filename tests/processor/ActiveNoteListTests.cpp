/*
 * Tests the list of sounding notes by itself: it turns notes in a repeating cycle into note-ons at
 * sample offsets, remembers those that sound, and later sends the matching note-offs. The Emitter
 * helper owns a list, a block's timing and an output buffer; its emit call runs one tick range and
 * returns just that range's messages, while the list carries over to the next call. releaseDue and
 * silence are called on the list directly, after clearing the buffer so that earlier note-ons
 * don't mix in.
 */
#include "Processor/ActiveNoteList.h"

#include "AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
struct Msg
{
    int pos = 0, status = 0, d1 = 0, d2 = 0;

    bool isNoteOn() const { return (status & 0xf0) == 0x90 && d2 > 0; }
    // A note-on with velocity 0 is a note-off in MIDI, so both forms count.
    bool isNoteOff() const { return (status & 0xf0) == 0x80 || ((status & 0xf0) == 0x90 && d2 == 0); }
    int channel() const { return (status & 0x0f) + 1; }
};

std::vector<Msg> messagesOf (const juce::MidiBuffer& buffer)
{
    std::vector<Msg> out;
    // Bytes that a short message lacks are read as 0.
    for (const auto m : buffer)
        out.push_back ({ m.samplePosition, m.data[0], m.numBytes > 1 ? m.data[1] : 0, m.numBytes > 2 ? m.data[2] : 0 });
    return out;
}

arp::Note note (int tick, int dur, int pitch, int vel = 100)
{
    arp::Note n;
    n.tick = tick;
    n.dur = dur;
    n.pitch = pitch;
    n.vel = vel;
    return n;
}

/** The list on its own, in a block of one tick per sample from tick0 unless told. */
struct Emitter
{
    ActiveNoteList list;
    BlockTiming timing;
    juce::MidiBuffer out;
    double anchor = 0.0;
    int channel = 1;

    Emitter (double tick0, int numSamples, double ticksPerSample = 1.0)
    {
        timing = { numSamples, tick0, ticksPerSample };
        // Room is reserved up front so that writing messages inside the counted call in emit
        // doesn't grow the buffer.
        out.ensureSize (8192);
    }

    std::vector<Msg> emit (std::vector<arp::Note> notes, double t0, double t1)
    {
        out.clear();
        const auto counts = countAudioThreadWork (
            [&] { list.emitNotes (notes.data(), (int) notes.size(), t0, t1, anchor, channel, timing, out); });
        if (AudioThreadGuard::allocationCountingAvailable())
            EXPECT_EQ (counts.allocations, 0u);
        EXPECT_EQ (counts.locks, 0u);
        return messagesOf (out);
    }
};
} // namespace

TEST (Emission, ARangeAcrossTheCycleEndPlaysBothCycles)
{
    Emitter e (15350.0, 20);
    // A cycle is 15360 ticks. The range 15350 to 15370 holds 15355 of this cycle and tick 0 of the
    // next, which is absolute tick 15360 and so sample 10.
    const auto out = e.emit ({ note (0, 10, 60), note (15355, 10, 61) }, 15350.0, 15370.0);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].d1, 61); // the end of one cycle ...
    EXPECT_EQ (out[0].pos, 5);
    EXPECT_EQ (out[1].d1, 60); // ... and the start of the next, at 15360
    EXPECT_EQ (out[1].pos, 10);
    // End ticks are absolute too: 15360 + 10.
    EXPECT_DOUBLE_EQ (e.list[1].endTick, 15370.0);
}

TEST (Emission, TheAnchorShiftsCyclesOfCapturedNotesOnTheHostClockOnly)
{
    struct Case
    {
        bool pageNotes;
        bool ownClock;
        double t0;
        int expectedPos; // -1: nothing in range
    };
    // With the anchor at 1000, a note at tick 0 sounds at 1000, 16360 and so on, 5 samples into a
    // block from 995. Without it the note sounds at 15360, so a block from 995 to 1015 stays
    // empty.
    const Case cases[] = {
        { true, false, 995.0, 5 },   // cycles start at 1000
        { true, false, 16355.0, 5 }, // ... and at 16360
        { true, true, 995.0, -1 },   // the own clock counts from 0
        { false, false, 995.0, -1 }, // follow input ignores the anchor
        { false, false, 15355.0, 5 },
    };
    for (const auto& c : cases)
    {
        Emitter e (c.t0, 20);
        e.anchor = ActiveNoteList::cycleAnchor (c.pageNotes, c.ownClock, 1000);
        const auto out = e.emit ({ note (0, 10, 60) }, c.t0, c.t0 + 20.0);
        if (c.expectedPos < 0)
        {
            EXPECT_TRUE (out.empty()) << c.t0;
        }
        else
        {
            ASSERT_EQ (out.size(), 1u) << c.t0;
            EXPECT_EQ (out[0].pos, c.expectedPos) << c.t0;
        }
    }
}

TEST (Emission, ASoundingPitchIsCutAndStartedAgainAtTheSameSample)
{
    Emitter e (0.0, 100);
    e.emit ({ note (0, 1000, 60) }, 0.0, 10.0);
    // The first note would run to 1000, so at 50 it still sounds and the list must end it before
    // the new start; the entry is replaced, not added.
    const auto out = e.emit ({ note (50, 1000, 60) }, 10.0, 100.0);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_TRUE (out[0].isNoteOff());
    EXPECT_TRUE (out[1].isNoteOn());
    EXPECT_EQ (out[0].pos, 50);
    EXPECT_EQ (out[1].pos, 50);
    EXPECT_EQ (e.list.size(), 1);

    // The same pitch on another channel is another note.
    e.channel = 2;
    const auto other = e.emit ({ note (60, 1000, 60) }, 10.0, 100.0);
    ASSERT_EQ (other.size(), 1u);
    EXPECT_EQ (e.list.size(), 2);
}

TEST (Emission, VelocityChannelAndOffsetTable)
{
    struct Case
    {
        int vel, outputChannel;
        int sentVel, sentChannel;
    };
    // Velocities are clamped to 1 to 127, as 0 would turn the note-on into a note-off, and
    // channels to 1 to 16.
    const Case cases[] = {
        { 0, 1, 1, 1 }, { 200, 1, 127, 1 }, { 64, 0, 64, 1 }, { 64, -3, 64, 1 }, { 64, 17, 64, 16 }, { 64, 5, 64, 5 },
    };
    for (const auto& c : cases)
    {
        Emitter e (0.0, 64);
        e.channel = c.outputChannel;
        const auto out = e.emit ({ note (0, 1, 188, c.vel) }, 0.0, 64.0);
        ASSERT_EQ (out.size(), 1u);
        // The pitch keeps its low 7 bits: 188 goes out as 60.
        EXPECT_EQ (out[0].d1, 188 & 0x7f);
        EXPECT_EQ (out[0].d2, c.sentVel);
        EXPECT_EQ (out[0].channel(), c.sentChannel);
        EXPECT_EQ (e.list.usedChannels(), 1u << (c.sentChannel - 1));
    }

    // A note in a block of one sample lands at offset 0.
    Emitter one (10.0, 1);
    const auto out = one.emit ({ note (10, 1, 60) }, 9.0, 11.0);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].pos, 0);

    // Sample offsets: truncation, then clamped into the block.
    const BlockTiming timing { 64, 100.0, 2.0 };
    struct Offset
    {
        double tick;
        int pos;
    };
    // (107.9 - 100) / 2 is 3.95, cut to 3; 90 gives -5, raised to 0; the huge tick stops at the
    // last sample, 63.
    for (const auto o : { Offset { 100.0, 0 }, Offset { 107.9, 3 }, Offset { 90.0, 0 }, Offset { 1e9, 63 } })
        EXPECT_EQ (timing.sampleOffsetOf (o.tick), o.pos) << o.tick;
    EXPECT_EQ ((BlockTiming { 1, 0.0, 1.0 }).sampleOffsetOf (0.7), 0);
}

TEST (Emission, AFullListDropsFurtherStarts)
{
    Emitter e (0.0, 512);
    std::vector<arp::Note> notes;
    // Each run of 100 covers 100 different pitches, since pitches only repeat after 128, and a
    // length of 10000 outlasts the block, so the list fills without freeing an entry.
    for (int i = 0; i < 300; ++i)
        notes.push_back (note (i, 10000, i % 128));
    std::vector<Msg> ons;
    for (int ch = 1; ch <= 3; ++ch)
    {
        e.channel = ch;
        for (const auto& m :
             e.emit (std::vector<arp::Note> (notes.begin() + (ch - 1) * 100, notes.begin() + ch * 100), 0.0, 512.0))
        {
            EXPECT_FALSE (m.isNoteOff()); // no pitch repeats on a channel: nothing is cut
            if (m.isNoteOn())
                ons.push_back (m);
        }
    }
    EXPECT_EQ (e.list.size(), ActiveNoteList::maxActiveNotes);

    // A dropped note sends no note-on: every note-on that left is in the list, so
    // every one of them gets its note-off.
    ASSERT_EQ (ons.size(), (size_t) ActiveNoteList::maxActiveNotes);
    e.out.clear();
    e.list.silence (e.out);
    std::vector<Msg> offs = messagesOf (e.out);
    ASSERT_EQ (offs.size(), ons.size());
    for (const auto& on : ons)
    {
        const auto ended = std::find_if (
            offs.begin(),
            offs.end(),
            [&] (const Msg& off) { return off.isNoteOff() && off.d1 == on.d1 && off.channel() == on.channel(); });
        ASSERT_NE (ended, offs.end()) << on.d1 << " on channel " << on.channel();
        // A note-off is used up once matched, so one can't stand for two note-ons.
        offs.erase (ended);
    }
}

TEST (Emission, ReleaseDueEndsNotesBeforeTheRangeEndOnly)
{
    Emitter e (0.0, 100);
    e.emit ({ note (0, 30, 60), note (0, 100, 62), note (0, 40, 64) }, 0.0, 1.0);
    e.out.clear();
    e.list.releaseDue (100.0, e.timing, e.out);
    const auto out = messagesOf (e.out);
    ASSERT_EQ (out.size(), 2u); // 62 ends exactly on 100: the next block's offset 0
    EXPECT_EQ (out[0].d1, 60);
    EXPECT_EQ (out[0].pos, 30);
    EXPECT_EQ (out[1].d1, 64);
    EXPECT_EQ (out[1].pos, 40);
    EXPECT_EQ (e.list.size(), 1);
    // The entries that ended are taken out, so the remaining note is found at index 0.
    EXPECT_EQ (e.list[0].pitch, 62);
}

TEST (Emission, SilenceEndsEveryActiveNoteOnItsChannel)
{
    Emitter e (0.0, 64);
    e.emit ({ note (0, 1000, 60) }, 0.0, 1.0);
    e.channel = 4;
    e.emit ({ note (0, 1000, 60) }, 0.0, 1.0);
    e.out.clear();
    e.list.silence (e.out, 7);
    const auto out = messagesOf (e.out);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_TRUE (out[0].isNoteOff() && out[0].pos == 7);
    // Only the sum is checked, so the order of the two channels is left open.
    EXPECT_EQ (out[0].channel() + out[1].channel(), 1 + 4);
    EXPECT_EQ (e.list.size(), 0);
    EXPECT_EQ (e.list.usedChannels(), (1u << 0) | (1u << 3)); // the channels stay known for a stop
}
