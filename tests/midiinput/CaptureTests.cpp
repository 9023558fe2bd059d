/*
 * Drives a whole processor through a scripted host, block by block, and checks which chord changes
 * its capture buffer records and when a capture opens and ends. Each test moves the play head or
 * sends keys, then takes a copy of the buffer through read and compares it. The armed and active
 * flags are read from the processor directly, between blocks.
 */
#include "BlockHarness.h"

using namespace blocktest;

namespace
{
// 120 beats a minute at 480 ticks a beat is 960 ticks a second, here spread over 44100 samples.
constexpr double tps = 960.0 / 44100.0;

CaptureBuffer::Copy read (const TarovinProcessor& p)
{
    CaptureBuffer::Copy c;
    EXPECT_TRUE (p.capture.tryRead (c));
    return c;
}

uint64_t bit (int n) { return 1ull << n; }
} // namespace

TEST (Capture, AHostStartOpensOnTheFirstChordAtTheKeyPress)
{
    Host h;
    const int generationBefore = h.p.capture.generation.load();
    h.head.playing = true;
    h.seekTick (100.0);
    h.block();
    EXPECT_TRUE (h.p.capture.armed);

    // Taken before the block runs, as the tick of its first sample; the key at sample 200 then
    // falls about 4.35 ticks later.
    const double t0 = *h.head.ppqPosition * 480.0;
    h.block ({ noteOnIn (200, 1, 60, 100) });
    const auto c = read (h.p);
    EXPECT_TRUE (h.p.capture.active);
    EXPECT_EQ (c.generation, generationBefore + 1);
    EXPECT_EQ (c.host, 1);
    EXPECT_DOUBLE_EQ (c.start, 0.0);
    EXPECT_DOUBLE_EQ (c.bpm, 120.0);
    ASSERT_EQ (c.count, 1);
    EXPECT_NEAR (c.events[0].tick, t0 + 200 * tps, 1e-9);
    EXPECT_EQ (c.events[0].low, bit (60));
}

TEST (Capture, TheStartRoundsToTheBarLineAnEighthAhead)
{
    struct Case
    {
        double tick;
        double start;
    };
    // An eighth is 240 ticks and a bar 1920: 1700 + 240 passes 1920, 1600 + 240 stays short and
    // falls back to 0, and 3600 + 240 lands exactly on 3840, which counts as reached.
    for (const auto c : { Case { 1700.0, 1920.0 }, Case { 1600.0, 0.0 }, Case { 3840.0 - 240.0, 3840.0 } })
    {
        Host h;
        h.head.playing = true;
        h.seekTick (c.tick - 11.0);
        h.block();
        h.seekTick (c.tick);
        h.block ({ noteOnIn (0, 1, 60, 100) });
        EXPECT_DOUBLE_EQ (read (h.p).start, c.start) << c.tick;
    }
}

TEST (Capture, ThreeHundredChangesKeep256AndTheCaptureEndsAfterEightBars)
{
    Host h;
    h.head.playing = true;
    h.block();
    for (int i = 0; i < 300; ++i)
        h.block ({ noteOffIn (0, 1, 60 + (i + 1) % 2), noteOnIn (1, 1, 60 + i % 2, 100) });
    auto c = read (h.p);
    EXPECT_EQ (c.count, 256);
    EXPECT_EQ (c.done, 0);
    EXPECT_TRUE (h.p.capture.active);

    // Eight bars of 1920 ticks are 15360; a full buffer alone didn't end the capture.
    h.runUntil (15360.0 + 20.0);
    c = read (h.p);
    EXPECT_EQ (c.done, 1);
    EXPECT_FALSE (h.p.capture.active);
    EXPECT_EQ (c.count, 256);
}

TEST (Capture, ReleasingAllKeysRecordsAgainUnlessLatched)
{
    for (const bool latched : { false, true })
    {
        Host h;
        h.page.latch = latched;
        h.resend();
        h.head.playing = true;
        h.block();
        h.block ({ noteOnIn (0, 1, 60, 100) });
        h.block ({ noteOffIn (0, 1, 60) });
        h.block ({ noteOnIn (0, 1, 60, 100) });
        // Latched, the chord doesn't change after the first press; otherwise the release makes the
        // same key count as a new chord, though the empty chord itself adds no event.
        EXPECT_EQ (read (h.p).count, latched ? 1 : 2) << latched;
    }
}

TEST (Capture, AChordHeldSinceBeforeTheStartIsNotRecordedAtIt)
{
    Host h;
    h.block ({ noteOnIn (0, 1, 60, 100), noteOnIn (0, 1, 64, 100) }); // own clock, capturing
    const auto own = read (h.p);
    EXPECT_EQ (own.host, 0);
    EXPECT_DOUBLE_EQ (own.start, 0.0);
    EXPECT_EQ (own.count, 1);

    h.head.playing = true;
    h.seekTick (1000.0);
    h.block();
    EXPECT_TRUE (h.p.capture.armed); // the host start ended it and armed a new one
    EXPECT_EQ (read (h.p).done, 1);
    h.block ({ noteOnIn (0, 1, 67, 100) });
    const auto c = read (h.p);
    EXPECT_EQ (c.generation, own.generation + 1);
    ASSERT_EQ (c.count, 1);
    // The new key is recorded together with the two still held.
    const auto chord = notes ({ 60, 64, 67 });
    EXPECT_EQ (c.events[0].low, chord.words[0]);
    EXPECT_EQ (c.events[0].high, chord.words[1]);
    EXPECT_EQ (c.host, 1);
}

TEST (Capture, PageNotesAndBypassEndTheCapture)
{
    for (const bool bypass : { false, true })
    {
        Host h;
        h.head.playing = true;
        h.block();
        h.block ({ noteOnIn (0, 1, 60, 100) });
        ASSERT_TRUE (h.p.capture.active);
        if (bypass)
            h.block ({}, true);
        else
        {
            h.page.pageNotes = true;
            h.resend();
            h.block();
        }
        EXPECT_FALSE (h.p.capture.active);
        EXPECT_EQ (read (h.p).done, 1);
    }
}
