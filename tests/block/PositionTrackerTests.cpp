/*
 * Checks how a PositionTracker turns sparse host announcements into a continuous position. The
 * tests feed it a bar and beat, or a bare beat count, move it on by whole blocks of samples and
 * read back quarter notes, bar start, bar count, tempo and meter. Before the first announcement it
 * answers with the play head it follows. The last test puts one in front of a whole processor,
 * where the tracker must be announced to before a block and advanced after it.
 */
#include "BlockHarness.h"

#include "Processor/PositionTracker.h"

#include <vector>

using namespace blocktest;

namespace
{
using Announcement = PositionTracker::Announcement;

/** What Ardour announces: bar and beat in the bar, no beat count. */
Announcement ardourAt (int64_t frame,
                       int64_t bar,
                       double barBeat,
                       double speed = 1.0,
                       double beatsPerBar = 4.0,
                       int beatUnit = 4,
                       double bpm = 120.0)
{
    Announcement a;
    a.frame = frame;
    a.speed = speed;
    a.bar = bar;
    a.barBeat = barBeat;
    a.beatsPerBar = beatsPerBar;
    a.beatUnit = beatUnit;
    // Counted in beatUnit, not in quarter notes: 240 with a unit of 8 reads back as 120 bpm.
    a.beatsPerMinute = bpm;
    return a;
}
} // namespace

TEST (PositionTracker, KeepsTheHostsGridBetweenAnnouncements)
{
    // 48 kHz, blocks of 512: each moves a quarter note on by 512 / 24000 at 120 bpm.
    struct Case
    {
        const char* what;
        Announcement a;
        // Samples into the block at which the announcement holds; the position read back is that
        // of the block's start.
        int offset;
        int blocks;
        double quarters, barStart;
        int64_t barCount;
        bool playing;
    };
    Announcement beatOnly;
    beatOnly.speed = 1.0;
    beatOnly.beat = 10.0;
    beatOnly.beatsPerMinute = 120.0;

    // Bars count from 0, so bar 2, beat 1 in 4/4 is quarter 2 * 4 + 1 = 9. Said 256 samples late,
    // quarter 4 puts the block's start just before the bar line, so the bar is still 0. In 6/8 a
    // bar is 3 quarters and 3 eighths add 1.5.
    const Case cases[] = {
        { "bar 1, beat 1", ardourAt (0, 0, 0.0), 0, 1, 512.0 / 24000.0, 0.0, 0, true },
        { "beat 2 of bar 3", ardourAt (0, 2, 1.0), 0, 0, 9.0, 8.0, 2, true },
        { "across a bar line", ardourAt (0, 0, 3.99), 0, 1, 3.99 + 512.0 / 24000.0, 4.0, 1, true },
        { "said 256 samples into the block", ardourAt (0, 1, 0.0), 256, 0, 4.0 - 256.0 / 24000.0, 0.0, 0, true },
        { "6/8 counts eighths", ardourAt (0, 1, 3.0, 1.0, 6.0, 8, 240.0), 0, 0, 3.0 + 1.5, 3.0, 1, true },
        { "stopped stays put", ardourAt (0, 1, 2.0, 0.0), 0, 10, 6.0, 4.0, 1, false },
        { "a beat count alone", beatOnly, 0, 0, 10.0, 8.0, 2, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PositionTracker grid (48000.0);
        grid.announce (c.a, c.offset);
        for (int i = 0; i < c.blocks; ++i)
            grid.advance (512);
        const auto info = grid.getPosition();
        ASSERT_TRUE (info.hasValue());
        ASSERT_TRUE (info->getPpqPosition().hasValue());
        EXPECT_NEAR (*info->getPpqPosition(), c.quarters, 1e-9);
        EXPECT_NEAR (*info->getPpqPositionOfLastBarStart(), c.barStart, 1e-9);
        EXPECT_EQ (*info->getBarCount(), c.barCount);
        EXPECT_EQ (info->getIsPlaying(), c.playing);
    }
}

TEST (PositionTracker, TempoAndMeterInTheHostsTerms)
{
    PositionTracker grid (48000.0);
    grid.announce (ardourAt (96000, 1, 0.0, 1.0, 6.0, 8, 240.0), 0);
    grid.advance (48000); // one second at 240 eighths a minute: two quarter notes
    const auto info = grid.getPosition();
    EXPECT_DOUBLE_EQ (*info->getBpm(), 120.0);
    EXPECT_EQ (info->getTimeSignature()->numerator, 6);
    EXPECT_EQ (info->getTimeSignature()->denominator, 8);
    EXPECT_NEAR (*info->getPpqPosition(), 3.0 + 2.0, 1e-9);
    EXPECT_EQ (*info->getTimeInSamples(), 96000 + 48000);
}

TEST (PositionTracker, AsksTheWrappersPlayHeadUntilTheHostAnnounces)
{
    FakePlayHead wrapper;
    wrapper.ppqPosition = 7.0;
    PositionTracker grid (48000.0);
    grid.follow (&wrapper);
    EXPECT_DOUBLE_EQ (*grid.getPosition()->getPpqPosition(), 7.0);
    // The wrapper is asked again at each call, so its loss of position shows at once.
    wrapper.positionAvailable = false;
    EXPECT_FALSE (grid.getPosition().hasValue());

    grid.announce (ardourAt (0, 0, 2.0), 0);
    EXPECT_DOUBLE_EQ (*grid.getPosition()->getPpqPosition(), 2.0);
}

TEST (PositionTracker, AChordHeldFromBeatTwoFollowsTheBarGrid)
{
    // The LV2 glue offers its tracker while the host makes the instance; the processor
    // puts it in front of the wrapper's play head, which knows nothing between the host's
    // announcements.
    PositionTracker grid (48000.0);
    // Offered before the Host is built, whose processor takes it; the take() below then finds
    // nothing left. Declared first, the tracker also outlives the Host.
    PositionTracker::offer (&grid);
    Host h (48000.0, 512);
    EXPECT_EQ (PositionTracker::take(), nullptr);
    h.head.positionAvailable = false;

    h.publishEvents (0, { event (0, 0), event (480, 1), event (960, 2), event (1440, 3) });
    grid.announce (ardourAt (24000, 0, 1.0), 0); // the host starts at beat 2 and says no more

    std::vector<int> pitches;
    std::vector<double> ticks;
    const double ticksPerBlock = 512 * 960.0 / 48000.0;
    // Blocks of 10.24 ticks: the last starts at 1391.36 and ends at 1401.6, short of the note at
    // 1440.
    for (int b = 0; 480.0 + b * ticksPerBlock < 1400.0; ++b)
    {
        const auto out =
            noteOns (b == 0 ? h.block ({ noteOnIn (0, 1, 48, 100), noteOnIn (0, 1, 52, 100), noteOnIn (0, 1, 55, 100) })
                            : h.block());
        // Only after the block, which must see the position of its own start.
        grid.advance (512);
        for (const auto& m : out)
        {
            pitches.push_back (m.d1);
            ticks.push_back (480.0 + b * ticksPerBlock + m.pos * 960.0 / 48000.0);
        }
    }
    ASSERT_EQ (pitches, (std::vector<int> { 52, 55 })); // the bar's second and third notes
    EXPECT_NEAR (ticks[0], 480.0, 1e-9);
    // One sample of tolerance, 0.02 ticks.
    EXPECT_NEAR (ticks[1], 960.0, 960.0 / 48000.0);
    EXPECT_EQ (h.p.sigNumerator.load(), 4);
}
