#include "Processor/PlayDataHandOver.h"

#include "AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
/** A hand-over whose clock the test drives. */
struct Clocked
{
    PlayDataHandOver h;
    double now = 1000.0;

    Clocked()
    {
        h.handOverClock = [this] { return now; };
    }

    void sync() { h.handOver (std::make_unique<PlayData>()); }
    PlayData* current() { return h.current(); }
    PlayData* playing() { return h.playing(); }
    std::vector<uint64_t> retiredSerials() { return h.retiredSerials(); }

    /** Replaced but not yet swept. */
    bool isRetired (const PlayData* snapshot) { return snapshot != current() && h.keeps (snapshot); }
};
} // namespace

TEST (HandOver, StartsWithAnEmptySnapshotNobodyPlays)
{
    PlayDataHandOver h;
    auto* first = h.current();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (h.keeps (first));
    EXPECT_TRUE (h.retiredSerials().empty());
    EXPECT_EQ (first->serial, 0u);
    EXPECT_EQ (h.playing(), nullptr);
    EXPECT_EQ (&h.newest(), first);
}

TEST (HandOver, EverySnapshotGetsANewSerial)
{
    Clocked c;
    uint64_t last = 0;
    for (int i = 0; i < 5; ++i)
    {
        c.sync();
        const auto serial = c.current()->serial;
        EXPECT_GT (serial, last);
        last = serial;
        EXPECT_TRUE (c.h.keeps (c.current()));
        EXPECT_EQ (c.retiredSerials().back(), serial - 1); // the one it replaced waits for the sweep
    }
}

TEST (HandOver, SweepKeepsTheGraceAndWhatTheAudioThreadPlays)
{
    Clocked c;

    c.sync(); // serial 1 replaces the first snapshot (serial 0)
    auto* playing = c.h.acquirePlayData();
    EXPECT_EQ (playing->serial, 1u);

    c.now += 1.0;
    c.sync(); // serial 2 replaces 1
    EXPECT_EQ (c.retiredSerials(), (std::vector<uint64_t> { 0, 1 }));

    c.now += 2.5;
    c.sync(); // serial 3 replaces 2: 0 is 3.5 s old and goes, 1 is still played
    EXPECT_EQ (c.retiredSerials(), (std::vector<uint64_t> { 1, 2 }));

    // Exactly at the grace limit an entry stays; just past it, it goes.
    c.now += 2.0;
    c.sync(); // serial 2 is exactly 2 s old
    EXPECT_EQ (c.retiredSerials(), (std::vector<uint64_t> { 1, 2, 3 }));
    c.now += 0.001;
    c.sync();
    EXPECT_EQ (c.retiredSerials(), (std::vector<uint64_t> { 1, 3, 4 }));

    // Once the audio thread moves on, the old one goes at the next sweep past the grace.
    c.h.acquirePlayData();
    c.now += 10.0;
    c.sync();
    EXPECT_EQ (c.retiredSerials(), (std::vector<uint64_t> { 5 }));
}

TEST (HandOver, AStalledAudioThreadNeverGetsAFreedSnapshot)
{
    Clocked c;
    c.sync();

    // The audio thread loads the pointer, then stalls before publishing it.
    auto* loaded = c.h.current();

    c.sync();
    c.now += 3.0;
    c.sync(); // `loaded` is past its grace and not held by the audio thread: it is deleted
    ASSERT_FALSE (c.isRetired (loaded));
    ASSERT_NE (c.current(), loaded);

    // The re-check after publishing refuses the stale pointer (without reading it).
    auto* got = c.h.publishPlayData (loaded);
    EXPECT_EQ (got, c.current());
    EXPECT_EQ (c.playing(), got);
    EXPECT_EQ (got->serial, 3u);
}

TEST (HandOver, ADeferredSwitchKeepsTheOlderSnapshotAlive)
{
    Clocked c;
    c.sync();
    auto* older = c.h.acquirePlayData();

    // Snapshots keep arriving while the audio thread waits for the bar line and keeps
    // re-publishing the one it still plays.
    for (int i = 0; i < 4; ++i)
    {
        c.sync();
        c.now += 3.0;
        EXPECT_EQ (c.h.publishPlayData (older), older);
    }
    c.sync();
    ASSERT_TRUE (c.isRetired (older));
    EXPECT_EQ (older->serial, 1u); // still readable

    // The switch at the bar line: the newest snapshot is published and the old one may go.
    auto* newer = c.h.publishPlayData (c.current());
    EXPECT_EQ (newer, c.current());
    EXPECT_EQ (c.h.playing(), newer);
    c.now += 3.0;
    c.sync();
    EXPECT_FALSE (c.isRetired (older));
}

TEST (HandOver, AudioSideNeitherAllocatesNorLocks)
{
    Clocked c;
    c.sync();
    auto* stale = c.current();
    c.sync();

    PlayData* a = nullptr;
    PlayData* b = nullptr;
    PlayData* d = nullptr;
    const auto counts = countAudioThreadWork (
        [&]
        {
            a = c.h.acquirePlayData();
            b = c.h.publishPlayData (a);     // already published
            d = c.h.publishPlayData (stale); // replaced: re-check path
        });
    if (AudioThreadGuard::allocationCountingAvailable())
        EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
    EXPECT_EQ (a, c.current());
    EXPECT_EQ (b, a);
    EXPECT_EQ (d, a);
}

TEST (HandOver, DestructionFreesEverySnapshot)
{
    // Leaks show under the address sanitizer and in JUCE's leak detector.
    Clocked c;
    for (int i = 0; i < 20; ++i)
    {
        auto d = std::make_unique<PlayData>();
        d->ev[0].resize (10);
        c.h.handOver (std::move (d));
        c.h.acquirePlayData();
    }
    EXPECT_EQ (c.retiredSerials().size(), 20u);
}
