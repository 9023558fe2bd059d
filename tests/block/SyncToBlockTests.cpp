#include "BlockHarness.h"

using namespace blocktest;

// The whole road: a "sync" message through applySync's hand-over, a held chord, and the
// host playing; the page's events come out as notes in time.

namespace
{
juce::var syncOf (const char* text)
{
    auto v = juce::JSON::parse (juce::String (text));
    EXPECT_TRUE (v.isObject());
    return v;
}

const char* const fourSteps = R"({"mode":"follow","playing":0,"slots":[{"ev":[
    [0,0,100,0,0,90,0,0,0,0,0,0,0],[480,0,100,1,0,91,0,0,0,0,0,0,0],
    [960,0,100,2,0,92,0,0,0,0,0,0,0],[1440,0,100,3,0,93,0,0,0,0,0,0,0]]}]})";
} // namespace

TEST (SyncToBlock, AHeldChordPlaysThePagesEventsInTime)
{
    Host h;
    h.p.applySync (syncOf (fourSteps));
    h.head.playing = true;
    h.block ({ noteOnIn (0, 1, 60, 100), noteOnIn (0, 1, 64, 100), noteOnIn (0, 1, 67, 100) });
    const auto heard = h.runUntil (1920.0);

    std::vector<Host::Heard> ons;
    for (const auto& e : heard)
        if (e.msg.isNoteOn())
            ons.push_back (e);
    ASSERT_EQ (ons.size(), 3u); // tick 0 sounded in the first block
    const double tps = 960.0 / 44100.0;
    for (size_t i = 0; i < ons.size(); ++i)
    {
        EXPECT_NEAR (ons[i].tick, 480.0 * (double) (i + 1), tps) << i;
        EXPECT_EQ (ons[i].msg.d2, 91 + (int) i);
    }
    EXPECT_EQ (h.p.slotPending.load(), -1); // it plays the newest snapshot, no switch waits
}

TEST (SyncToBlock, EverySyncIsANewSnapshotForTheCache)
{
    Host h;
    h.p.applySync (syncOf (fourSteps));
    h.block ({ noteOnIn (0, 1, 60, 100), noteOnIn (0, 1, 64, 100), noteOnIn (0, 1, 67, 100) });
    ASSERT_EQ (h.p.running.load(), 1);
    const auto firstSerial = h.p.newestPlayData().serial;

    // A render publishes the key it found; a cache hit publishes nothing.
    h.p.keyWord.store (-5);
    h.block();
    ASSERT_EQ (h.p.keyWord.load(), -5);

    // The same data again is a new snapshot, which the next block renders afresh.
    auto again = syncOf (fourSteps);
    again.getDynamicObject()->setProperty ("syncAudition", false);
    h.p.applySync (again);
    EXPECT_GT (h.p.newestPlayData().serial, firstSerial);
    h.block();
    EXPECT_NE (h.p.keyWord.load(), -5);
    EXPECT_EQ (h.p.slotPending.load(), -1); // the newest snapshot plays
}
