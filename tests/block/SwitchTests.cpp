#include "BlockHarness.h"

#include <cmath>

using namespace blocktest;

namespace
{
constexpr double tps = 960.0 / 44100.0;

/** A note every 240 ticks over the whole cycle. */
std::vector<arp::Note> pulse (int pitch)
{
    std::vector<arp::Note> notes;
    for (int t = 0; t < arp::ticksPerIdea; t += 240)
        notes.push_back (note (t, 100, pitch));
    return notes;
}

struct SwitchHost : Host
{
    SwitchHost()
    {
        publishProg ({ { 0, pulse (60) }, { 1, pulse (72) } });
        head.playing = true;
    }

    /** Plays until the host reaches the tick, then asks for slot 1. */
    void changeSlotAt (double tick)
    {
        runUntil (tick);
        page.playing = 1;
        resend();
    }
};

int firstTickOf (const std::vector<Host::Heard>& heard, int pitch)
{
    for (const auto& h : heard)
        if (h.msg.isNoteOn() && h.msg.d1 == pitch)
            return (int) std::lround (h.tick);
    return -1;
}

int lastTickOf (const std::vector<Host::Heard>& heard, int pitch)
{
    int last = -1;
    for (const auto& h : heard)
        if (h.msg.isNoteOn() && h.msg.d1 == pitch)
            last = (int) std::lround (h.tick);
    return last;
}
} // namespace

TEST (BarLineSwitch, WaitsForTheBarLineAndSplitsTheBlockThere)
{
    SwitchHost h;
    h.changeSlotAt (1000.0);

    // Pending until the bar line.
    h.block();
    EXPECT_EQ (h.p.slotPending.load(), 1);
    EXPECT_EQ (h.p.slotPlaying.load(), 0);

    const auto before = h.runUntil (1920.0 - 12.0);
    EXPECT_EQ (lastTickOf (before, 60), 1680);
    EXPECT_EQ (firstTickOf (before, 72), -1);

    // The block that holds tick 1920.
    const double t0 = *h.head.ppqPosition * 480.0;
    ASSERT_LT (t0, 1920.0);
    ASSERT_GT (t0 + 512 * tps, 1920.0);
    const auto ons = noteOns (h.block());
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].d1, 72);
    // Tick 1920 lies on a whole sample (88200 at 44.1 kHz): the note starts on it.
    EXPECT_EQ (ons[0].pos, (int) std::lround ((1920.0 - t0) / tps));
    EXPECT_EQ (h.p.slotPending.load(), -1);
    EXPECT_EQ (h.p.slotPlaying.load(), 1);

    const auto after = h.runUntil (3000.0);
    EXPECT_EQ (firstTickOf (after, 60), -1);
    EXPECT_EQ (firstTickOf (after, 72), 2160);
}

TEST (BarLineSwitch, SyncAuditionOffSwitchesAtTheNextBlock)
{
    SwitchHost h;
    h.page.syncAudition = false;
    h.changeSlotAt (1000.0);

    const auto heard = h.runUntil (1900.0);
    EXPECT_EQ (h.p.slotPending.load(), -1);
    EXPECT_EQ (h.p.slotPlaying.load(), 1);
    EXPECT_EQ (firstTickOf (heard, 60), -1);
    EXPECT_EQ (firstTickOf (heard, 72), 1200);
}

TEST (BarLineSwitch, ABlockStartingOnTheBarLineSwitchesAtItsStart)
{
    // The host's position in quarter notes: bar 3 exactly, or a rounding error either
    // side of it, which must not push the switch a whole bar later.
    const double starts[] = { 8.0, std::nextafter (8.0, 9.0), std::nextafter (8.0, 7.0) };
    for (const double ppq : starts)
    {
        SwitchHost h;
        h.runUntil (3820.0);
        const double span = 512 * tps;
        h.seekTick (3840.0 - span);
        h.block();
        h.head.ppqPosition = ppq; // on the bar line, within the jump tolerance

        h.page.playing = 1;
        h.resend();
        const auto ons = noteOns (h.block());
        ASSERT_EQ (ons.size(), 1u) << ppq; // the old slot renders nothing
        EXPECT_EQ (ons[0].d1, 72) << ppq;
        EXPECT_EQ (ons[0].pos, 0) << ppq;
        EXPECT_EQ (h.p.slotPending.load(), -1) << ppq;
        EXPECT_EQ (h.p.slotPlaying.load(), 1) << ppq;
    }
}

TEST (BarLineSwitch, ANewSnapshotWaitsLikeASlotChange)
{
    SwitchHost h;
    h.runUntil (500.0);
    h.publishProg ({ { 0, pulse (48) } });
    h.block();
    EXPECT_EQ (h.p.slotPending.load(), 0); // the same slot of a newer snapshot
    EXPECT_EQ (h.p.slotPlaying.load(), 0);
    // The older snapshot keeps playing (its hand-over keeps it alive meanwhile: see the
    // hand-over's own tests) until the bar line.

    const auto heard = h.runUntil (2200.0);
    EXPECT_EQ (lastTickOf (heard, 60), 1680);
    EXPECT_EQ (firstTickOf (heard, 48), 1920);
    EXPECT_EQ (h.p.slotPending.load(), -1); // the newest snapshot plays
}

TEST (BarLineSwitch, AStoppedClockTakesTheNewSnapshotAtOnce)
{
    SwitchHost h;
    h.runUntil (500.0);
    h.head.playing = false;
    h.block();
    h.publishProg ({ { 0, pulse (48) } });
    h.head.playing = true;
    h.seekTick (720.0 - 2.0);
    const auto ons = noteOns (h.block());
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0].d1, 48);
    EXPECT_EQ (h.p.slotPending.load(), -1);
}
