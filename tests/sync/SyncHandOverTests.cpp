#include "SyncTestHelpers.h"

#include "AudioThreadGuard.h"

#include <algorithm>

using synctest::ClockedProcessor;
using synctest::json;

namespace
{
std::vector<uint64_t> retiredSerials (const TarovinProcessor& p)
{
    std::vector<uint64_t> serials;
    for (const auto& r : p.retiredList)
        serials.push_back (r.data->serial);
    return serials;
}

bool isRetired (const TarovinProcessor& p, const PlayData* snapshot)
{
    return std::any_of (
        p.retiredList.begin(), p.retiredList.end(), [snapshot] (const Retired& r) { return r.data.get() == snapshot; });
}

void sync (TarovinProcessor& p) { p.applySync (json ("{}")); }
} // namespace

TEST (HandOver, EverySnapshotGetsANewSerial)
{
    TarovinProcessor p;
    EXPECT_EQ (p.currentPlayData.load()->serial, 0u);
    uint64_t last = 0;
    for (int i = 0; i < 5; ++i)
    {
        sync (p);
        const auto serial = p.currentPlayData.load()->serial;
        EXPECT_GT (serial, last);
        last = serial;
        EXPECT_EQ (p.ownedPlayData.get(), p.currentPlayData.load());
    }
}

TEST (HandOver, SweepKeepsTheGraceAndWhatTheAudioThreadPlays)
{
    ClockedProcessor c;
    auto& p = c.p;

    sync (p); // serial 1 replaces the first snapshot (serial 0)
    auto* playing = p.acquirePlayData();
    EXPECT_EQ (playing->serial, 1u);

    c.now += 1.0;
    sync (p); // serial 2 replaces 1
    EXPECT_EQ (retiredSerials (p), (std::vector<uint64_t> { 0, 1 }));

    c.now += 2.5;
    sync (p); // serial 3 replaces 2: 0 is 3.5 s old and goes, 1 is still played
    EXPECT_EQ (retiredSerials (p), (std::vector<uint64_t> { 1, 2 }));

    // Exactly at the grace limit an entry stays; just past it, it goes.
    c.now += 2.0;
    sync (p); // serial 2 is exactly 2 s old
    EXPECT_EQ (retiredSerials (p), (std::vector<uint64_t> { 1, 2, 3 }));
    c.now += 0.001;
    sync (p);
    EXPECT_EQ (retiredSerials (p), (std::vector<uint64_t> { 1, 3, 4 }));

    // Once the audio thread moves on, the old one goes at the next sweep past the grace.
    p.acquirePlayData();
    c.now += 10.0;
    sync (p);
    EXPECT_EQ (retiredSerials (p), (std::vector<uint64_t> { 5 }));
}

TEST (HandOver, AStalledAudioThreadNeverGetsAFreedSnapshot)
{
    ClockedProcessor c;
    auto& p = c.p;
    sync (p);

    // The audio thread loads the pointer, then stalls before publishing it.
    auto* loaded = p.currentPlayData.load();

    sync (p);
    c.now += 3.0;
    sync (p); // `loaded` is past its grace and not in playingPlayData: it is deleted
    ASSERT_FALSE (isRetired (p, loaded));
    ASSERT_NE (p.currentPlayData.load(), loaded);

    // The re-check after publishing refuses the stale pointer (without reading it).
    auto* got = p.publishPlayData (loaded);
    EXPECT_EQ (got, p.currentPlayData.load());
    EXPECT_EQ (p.playingPlayData.load(), got);
    EXPECT_EQ (got->serial, 3u);
}

TEST (HandOver, ADeferredSwitchKeepsTheOlderSnapshotAlive)
{
    ClockedProcessor c;
    auto& p = c.p;
    sync (p);
    auto* older = p.acquirePlayData();

    // Snapshots keep arriving while the audio thread waits for the bar line and keeps
    // re-publishing the one it still plays.
    for (int i = 0; i < 4; ++i)
    {
        sync (p);
        c.now += 3.0;
        EXPECT_EQ (p.publishPlayData (older), older);
    }
    sync (p);
    ASSERT_TRUE (isRetired (p, older));
    EXPECT_EQ (older->serial, 1u); // still readable

    // The switch at the bar line: the newest snapshot is published and the old one may go.
    auto* newer = p.publishPlayData (p.currentPlayData.load());
    EXPECT_EQ (newer, p.currentPlayData.load());
    c.now += 3.0;
    sync (p);
    EXPECT_FALSE (isRetired (p, older));
}

TEST (HandOver, AudioSideNeitherAllocatesNorLocks)
{
    ClockedProcessor c;
    auto& p = c.p;
    sync (p);
    auto* stale = p.currentPlayData.load();
    sync (p);

    PlayData* a = nullptr;
    PlayData* b = nullptr;
    PlayData* d = nullptr;
    const auto counts = countAudioThreadWork (
        [&]
        {
            a = p.acquirePlayData();
            b = p.publishPlayData (a);     // already published
            d = p.publishPlayData (stale); // replaced: re-check path
        });
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
    EXPECT_EQ (a, p.currentPlayData.load());
    EXPECT_EQ (b, a);
    EXPECT_EQ (d, a);
}

TEST (HandOver, DestructionFreesEverySnapshot)
{
    // Leaks show under the address sanitizer and in JUCE's leak detector.
    ClockedProcessor c;
    for (int i = 0; i < 20; ++i)
    {
        c.p.applySync (json (R"({"slots": [{"ev": [[0,0,10,0,0,100,0,0,0,0,0]]}]})"));
        c.p.acquirePlayData();
    }
    EXPECT_EQ (c.p.retiredList.size(), 20u);
}
