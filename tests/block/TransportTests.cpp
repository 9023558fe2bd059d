#include "BlockHarness.h"

#include <cmath>

using namespace blocktest;

namespace
{
// 120 bpm, 44.1 kHz, 512 samples.
constexpr double tps = 960.0 / 44100.0;
constexpr double span = 512 * tps;             // 11.1456 ticks a block
constexpr double tolerance = 1.5 * span + 2.0; // 18.718

int offsetOf (double tick, double t0) { return (int) ((tick - t0) / tps); }
} // namespace

TEST (Transport, BlockSpanAndToleranceAt120)
{
    EXPECT_NEAR (span, 11.1456, 1e-4);
    EXPECT_NEAR (tolerance, 18.718, 1e-3);
}

TEST (Transport, ClockFollowsTheHostWithinTheJumpTolerance)
{
    Host h;
    h.publishProg ({ { 0, { note (0, 15000, 60) } } });
    h.head.playing = true;

    auto first = h.block();
    ASSERT_EQ (noteOns (first).size(), 1u);
    EXPECT_EQ (first[0].pos, 0);
    EXPECT_DOUBLE_EQ (h.p.position.load(), 0.0);
    EXPECT_EQ (h.p.running.load(), 1);

    // Followed every block.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (h.block().empty());

    struct Case
    {
        double jump;
        bool restarts;
    };
    for (const auto c :
         { Case { tolerance - 0.01, false }, Case { -(tolerance - 0.01), false }, Case { tolerance + 0.01, true } })
    {
        const double at = *h.head.ppqPosition * 480.0 + c.jump;
        h.seekTick (at);
        const auto out = h.block();
        EXPECT_NEAR (h.p.position.load(), at, 1e-6) << c.jump;
        if (c.restarts)
        {
            ASSERT_EQ (out.size(), 1u) << c.jump;
            EXPECT_TRUE (out[0].isNoteOff());
            EXPECT_EQ (out[0].pos, 0);
            EXPECT_EQ (out[0].d1, 60);
        }
        else
        {
            EXPECT_TRUE (out.empty()) << c.jump;
        }
    }
}

TEST (Transport, TempoIsClampedAndMissingTempoIs120)
{
    struct Case
    {
        std::optional<double> bpm;
        double used;
        int bpmOk;
    };
    const Case cases[] = {
        { std::nullopt, 120.0, 0 }, { 500.0, 400.0, 1 },        { 10.0, 20.0, 1 },
        { 90.0, 90.0, 1 },          { std::nullopt, 120.0, 1 }, // bpmOk never goes back
    };

    Host h;
    h.publishProg ({ { 0, { note (0, 100, 60) } } });
    h.head.playing = true;
    for (const auto& c : cases)
    {
        h.head.bpm = c.bpm;
        const double t0 = *h.head.ppqPosition * 480.0;
        h.block();
        EXPECT_DOUBLE_EQ (h.p.hostBpm.load(), c.used);
        EXPECT_EQ (h.p.bpmOk.load(), c.bpmOk);
        EXPECT_NEAR (h.p.position.load(), t0, 1e-9);
        // The fake host moves at its own tempo; put it where our clock expects it.
        h.seekTick (t0 + 512 * c.used * 8.0 / 44100.0);
    }

    // The block spans its 512 samples at the tempo used: a note three quarters in sounds
    // at its sample, one just past the end waits for the next block.
    for (const auto& c : cases)
    {
        Host fresh;
        const double t0 = 1000.0;
        const double ticksPerSample = c.used * 8.0 / 44100.0;
        const int inside = (int) std::floor (t0 + 0.75 * 512 * ticksPerSample);
        const int past = (int) std::ceil (t0 + 512 * ticksPerSample + 0.01);
        fresh.publishProg ({ { 0, { note (inside, 10, 60), note (past, 10, 61) } } });
        fresh.head.playing = true;
        fresh.head.bpm = c.bpm;
        fresh.seekTick (t0);
        const auto ons = noteOns (fresh.block());
        ASSERT_EQ (ons.size(), 1u) << c.used;
        EXPECT_EQ (ons[0].d1, 60) << c.used;
        EXPECT_NEAR (ons[0].pos, (inside - t0) / ticksPerSample, 1.0) << c.used;
    }
}

TEST (Transport, NoPositionInformationPlaysTheOwnClockAt120)
{
    Host h;
    h.publishProg ({ { 0, { note (0, 100, 60), note (100, 100, 62) } } });
    h.head.positionAvailable = false;
    h.p.auditionOn.store (1);

    const auto out = h.block();
    ASSERT_FALSE (noteOns (out).empty());
    EXPECT_DOUBLE_EQ (h.p.position.load(), 0.0); // the own clock starts at tick 0
    EXPECT_DOUBLE_EQ (h.p.hostBpm.load(), 120.0);
    EXPECT_EQ (h.p.hostPlaying.load(), 0);
    h.block();
    EXPECT_NEAR (h.p.position.load(), span, 1e-9); // and moves by a block at 120 bpm
}

TEST (Transport, PreRollPlaysNothingAndACrossingBlockRendersFromTickZero)
{
    Host h;
    // A note near the cycle's end would fall in the lookahead of a start at tick 0.
    h.publishProg ({ { 0, { note (0, 100, 60), note (15355, 100, 61) } } });
    h.head.playing = true;

    h.seekTick (-960.0);
    EXPECT_TRUE (h.block().empty());
    EXPECT_EQ (h.p.running.load(), 0);
    EXPECT_DOUBLE_EQ (h.p.position.load(), -1.0);

    h.seekTick (-5.0);
    const auto out = noteOns (h.block());
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].d1, 60);
    EXPECT_EQ (out[0].pos, offsetOf (0.0, -5.0));
    EXPECT_EQ (h.p.running.load(), 1);
}

TEST (Transport, PreRollEdgeTable)
{
    // At 30,720 Hz and 120 bpm a sample is 1/32 tick, so a 480-sample block spans
    // exactly 15 ticks and these starts are exact: a block that ends on tick 0 is
    // still pre-roll.
    struct Case
    {
        double start;
        int pos; // sample of the note at tick 0; -1 for none
    };
    const Case cases[] = { { -30.0, -1 }, { -15.0, -1 }, { -7.5, 240 } };

    for (const auto& c : cases)
    {
        Host h (30720.0, 480);
        h.publishProg ({ { 0, { note (0, 100, 60), note (15355, 100, 61) } } });
        h.head.playing = true;
        h.seekTick (c.start);
        const auto out = h.block();
        if (c.pos < 0)
        {
            EXPECT_TRUE (out.empty()) << c.start;
            EXPECT_EQ (h.p.running.load(), 0) << c.start;
            continue;
        }
        const auto ons = noteOns (out);
        ASSERT_EQ (ons.size(), 1u) << c.start;
        EXPECT_EQ (ons[0].d1, 60) << c.start;
        EXPECT_EQ (ons[0].pos, c.pos) << c.start;
    }
}

TEST (Transport, LoopJumpSilencesAndRestartsWithoutLookahead)
{
    Host h;
    h.publishProg ({ { 0, { note (1000, 15000, 60), note (10, 100, 62), note (40, 100, 64) } } });
    h.head.playing = true;

    h.seekTick (1920.0 * 8 + 995.0); // in bar 9
    auto start = noteOns (h.block());
    ASSERT_EQ (start.size(), 1u);
    EXPECT_EQ (start[0].d1, 60);
    h.block();

    h.seekTick (30.0); // back to bar 1
    const auto out = h.block();
    ASSERT_EQ (out.size(), 2u);
    EXPECT_TRUE (out[0].isNoteOff());
    EXPECT_EQ (out[0].d1, 60);
    EXPECT_EQ (out[0].pos, 0);
    // 62 at tick 10 lies behind the new position: a restart has no lookahead.
    EXPECT_TRUE (out[1].isNoteOn());
    EXPECT_EQ (out[1].d1, 64);
    EXPECT_EQ (out[1].pos, offsetOf (40.0, 30.0));
}

TEST (Transport, OwnClockStartsAtZeroWithSixtyMillisecondsOfLookahead)
{
    Host h;
    const double lookahead = 0.06 * 44100.0 * tps; // 57.6 ticks
    h.publishProg (
        { { 0, { note (0, 100, 60), note (15360 - 50, 100, 61), note (15360 - 70, 100, 62), note (5, 100, 63) } } });
    ASSERT_LT (50.0, lookahead);
    ASSERT_GT (70.0, lookahead);

    // Host stopped and no audition: the page's notes do not play.
    EXPECT_TRUE (h.block().empty());
    EXPECT_EQ (h.p.running.load(), 0);

    h.p.auditionOn.store (1);
    auto out = noteOns (h.block());
    ASSERT_EQ (out.size(), 3u);
    EXPECT_EQ (out[0].d1, 61); // from the end of the previous cycle, at sample 0
    EXPECT_EQ (out[0].pos, 0);
    EXPECT_EQ (out[1].d1, 60);
    EXPECT_EQ (out[1].pos, 0);
    EXPECT_EQ (out[2].d1, 63);
    EXPECT_EQ (out[2].pos, offsetOf (5.0, 0.0));
    EXPECT_EQ (h.p.hostPlaying.load(), 0);
    EXPECT_DOUBLE_EQ (h.p.position.load(), 0.0); // the own clock, from tick 0

    // The own clock advances by the block; nothing is rendered twice.
    EXPECT_TRUE (noteOns (h.block()).empty());
    EXPECT_NEAR (h.p.position.load(), span, 1e-9);

    h.p.auditionOn.store (0);
    const auto stop = h.block();
    EXPECT_EQ (noteOffs (stop).size(), 3u); // everything still sounding ends at sample 0
    EXPECT_EQ (h.soundingCount(), 0);
    EXPECT_DOUBLE_EQ (h.p.position.load(), -1.0);
    EXPECT_EQ (h.p.running.load(), 0);
}

TEST (Transport, LatencyShiftWhileListening)
{
#if TAROVIN_INSTRUMENT
    Host h (48000.0, 512);
    h.p.setListen (1);
    h.p.prepareToPlay (48000.0, 512);
    ASSERT_EQ (h.p.getLatencySamples(), 48000);
    const double shift = 960.0; // one second at 120 bpm
#else
    Host h (48000.0, 512);
    const double shift = 0.0; // the MIDI effect reports no latency
#endif
    h.publishProg ({ { 0, { note (960, 100, 60), note (1920, 100, 61) } } });
    h.head.playing = true;
    h.seekTick (1920.0);
    const auto ons = noteOns (h.block());
    EXPECT_DOUBLE_EQ (h.p.position.load(), 1920.0 - shift);
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].d1, shift > 0 ? 60 : 61);
    EXPECT_EQ (ons[0].pos, 0);
}

TEST (Transport, HostStopEndsTheAuditionAndTheUiChord)
{
    Host h;
    h.publishProg ({ { 0, { note (0, 5000, 60) } } });
    h.head.playing = true;
    h.p.auditionOn.store (1);
    h.p.uiChord[0].store (1ull << 60);
    h.block();
    EXPECT_EQ (h.p.hostPlaying.load(), 1);

    h.head.playing = false;
    const auto out = h.block();
    EXPECT_EQ (h.p.auditionOn.load(), 0);
    EXPECT_EQ (h.p.uiChord[0].load(), 0u);
    EXPECT_EQ (h.p.running.load(), 0);
    ASSERT_EQ (noteOffs (out).size(), 1u);
    EXPECT_EQ (h.p.hostPlaying.load(), 0);
}
