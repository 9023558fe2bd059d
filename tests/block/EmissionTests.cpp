/*
 * Runs note emission and release directly on a processor, with no fake host or play head in
 * between. Each test fixes the block's clock (tick of sample 0, ticks per sample, length), emits
 * notes for a tick range, then checks the MIDI, the processor's sounding notes, or both. The MIDI
 * is cleared at every emit, but sounding notes stay with the emitter, so a later call can cut or
 * release what an earlier one started.
 */
#include "BlockHarness.h"

using namespace blocktest;

namespace
{
/** Emission on its own: a processor, a block of one tick per sample from tick0. */
struct Emitter
{
    TarovinProcessor p;
    PlayData snapshot;

    Emitter (double tick0, int numSamples, double ticksPerSample = 1.0, int pageMode = 0)
    {
        p.blockContext.tickOfSample0 = tick0;
        p.blockContext.numSamples = numSamples;
        p.blockContext.ticksPerSample = ticksPerSample;
        p.blockContext.pageNotesMode = pageMode;
        p.blockMidi.clear();
    }

    // Only emitNotes runs under the guard: the by-value notes and the returned messages allocate
    // outside it. The block's clock stays put between calls, so offsets count from tickOfSample0,
    // not from t0.
    std::vector<Msg> emit (std::vector<arp::Note> notes, double t0, double t1)
    {
        p.blockMidi.clear();
        const auto counts =
            countAudioThreadWork ([&] { p.emitNotes (notes.data(), (int) notes.size(), t0, t1, snapshot); });
        if (AudioThreadGuard::allocationCountingAvailable())
            EXPECT_EQ (counts.allocations, 0u);
        EXPECT_EQ (counts.locks, 0u);
        return messagesOf (p.blockMidi);
    }
};
} // namespace

TEST (Emission, ARangeAcrossTheCycleEndPlaysBothCycles)
{
    Emitter e (15350.0, 20);
    const auto out = e.emit ({ note (0, 10, 60), note (15355, 10, 61) }, 15350.0, 15370.0);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0].d1, 61); // the end of one cycle ...
    EXPECT_EQ (out[0].pos, 5);
    EXPECT_EQ (out[1].d1, 60); // ... and the start of the next, at 15360
    EXPECT_EQ (out[1].pos, 10);
    // End ticks stay on the running clock instead of wrapping: 15360 + 10.
    EXPECT_DOUBLE_EQ (e.p.activeNotes[1].endTick, 15370.0);
}

TEST (Emission, TheAnchorShiftsCyclesOfCapturedNotesOnTheHostClockOnly)
{
    struct Case
    {
        int pageMode;
        bool ownClock;
        double t0;
        int expectedPos; // -1: nothing in range
    };
    // Each range is 20 ticks long. With the anchor, 995 to 1015 holds the start at 1000; without
    // it, starts fall on 0 and 15360, so that range is empty.
    const Case cases[] = {
        { 1, false, 995.0, 5 },   // cycles start at 1000
        { 1, false, 16355.0, 5 }, // ... and at 16360
        { 1, true, 995.0, -1 },   // the own clock counts from 0
        { 0, false, 995.0, -1 },  // follow input ignores the anchor
        { 0, false, 15355.0, 5 },
    };
    for (const auto& c : cases)
    {
        Emitter e (c.t0, 20, 1.0, c.pageMode);
        e.snapshot.anchor = 1000;
        e.p.ownClock = c.ownClock;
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
    // The first note would last until tick 1000, so it still sounds at 50. The note-off must come
    // first in the buffer, or it would end the new note.
    const auto out = e.emit ({ note (50, 1000, 60) }, 10.0, 100.0);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_TRUE (out[0].isNoteOff());
    EXPECT_TRUE (out[1].isNoteOn());
    EXPECT_EQ (out[0].pos, 50);
    EXPECT_EQ (out[1].pos, 50);
    EXPECT_EQ (e.p.activeCount, 1);

    // The same pitch on another channel is another note.
    e.p.outputChannel = 2;
    const auto other = e.emit ({ note (60, 1000, 60) }, 10.0, 100.0);
    ASSERT_EQ (other.size(), 1u);
    EXPECT_EQ (e.p.activeCount, 2);
}

TEST (Emission, VelocityChannelAndOffsetTable)
{
    struct Case
    {
        int vel, outputChannel;
        int sentVel, sentChannel;
    };
    // Velocity is held to 1..127, since a note-on of velocity 0 reads as a note-off; channels are
    // held to 1..16.
    const Case cases[] = {
        { 0, 1, 1, 1 }, { 200, 1, 127, 1 }, { 64, 0, 64, 1 }, { 64, -3, 64, 1 }, { 64, 17, 64, 16 }, { 64, 5, 64, 5 },
    };
    for (const auto& c : cases)
    {
        Emitter e (0.0, 64);
        e.p.outputChannel = c.outputChannel;
        const auto out = e.emit ({ note (0, 1, 188, c.vel) }, 0.0, 64.0);
        ASSERT_EQ (out.size(), 1u);
        EXPECT_EQ (out[0].d1, 188 & 0x7f);
        EXPECT_EQ (out[0].d2, c.sentVel);
        EXPECT_EQ (out[0].channel(), c.sentChannel);
        EXPECT_EQ (e.p.activeChannels, 1u << (c.sentChannel - 1));
    }

    // A note in a block of one sample lands at offset 0.
    Emitter one (10.0, 1);
    const auto out = one.emit ({ note (10, 1, 60) }, 9.0, 11.0);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].pos, 0);

    // Sample offsets: truncation, then clamped into the block.
    Emitter e (100.0, 64, 2.0);
    struct Offset
    {
        double tick;
        int pos;
    };
    // At 2 ticks per sample, 107.9 gives 7.9 / 2 = 3.95, cut to 3; 90 gives -5, raised to 0.
    for (const auto o : { Offset { 100.0, 0 }, Offset { 107.9, 3 }, Offset { 90.0, 0 }, Offset { 1e9, 63 } })
        EXPECT_EQ (e.p.sampleOffsetOf (o.tick), o.pos) << o.tick;
    Emitter single (0.0, 1);
    EXPECT_EQ (single.p.sampleOffsetOf (0.7), 0);
}

TEST (Emission, AFullListDropsFurtherStarts)
{
    Emitter e (0.0, 512);
    std::vector<arp::Note> notes;
    // Each slice of 100 has distinct pitches and its own channel, and the notes outlast the range,
    // so no start replaces another and the limit alone holds the count down.
    for (int i = 0; i < 300; ++i)
        notes.push_back (note (i, 10000, i % 128));
    for (int ch = 1; ch <= 3; ++ch)
    {
        e.p.outputChannel = ch;
        e.emit (std::vector<arp::Note> (notes.begin() + (ch - 1) * 100, notes.begin() + ch * 100), 0.0, 512.0);
    }
    EXPECT_EQ (e.p.activeCount, TarovinProcessor::maxActiveNotes);
}

TEST (Emission, ReleaseDueEndsNotesBeforeTheRangeEndOnly)
{
    Emitter e (0.0, 100);
    e.emit ({ note (0, 30, 60), note (0, 100, 62), note (0, 40, 64) }, 0.0, 1.0);
    // Drops the three note-ons, leaving just what releaseDue adds.
    e.p.blockMidi.clear();
    e.p.releaseDue (100.0);
    const auto out = messagesOf (e.p.blockMidi);
    ASSERT_EQ (out.size(), 2u); // 62 ends exactly on 100: the next block's offset 0
    EXPECT_EQ (out[0].d1, 60);
    EXPECT_EQ (out[0].pos, 30);
    EXPECT_EQ (out[1].d1, 64);
    EXPECT_EQ (out[1].pos, 40);
    EXPECT_EQ (e.p.activeCount, 1);
    // The remaining note has moved to the front: the list keeps no gaps.
    EXPECT_EQ (e.p.activeNotes[0].pitch, 62);
}
