#include "BlockHarness.h"

#include <algorithm>
#include <cmath>

using namespace blocktest;

// An Arp + Chords card plays both its parts as the page shows them: the page's
// notes for a Mix card over a typed chord (tests/fixtures/page-mix-cards.json,
// written by ui/tools/mix-cards-fixture.mjs) are what the processor plays when
// the page's own "sync" is applied and the same chord is held for the 8 bars:
// the arp with its range, shift and voice leading, the chords with theirs.

namespace
{
struct Played
{
    double tick;
    int pitch, vel;
};

bool byTickThenPitch (const Played& a, const Played& b)
{
    return std::lround (a.tick) != std::lround (b.tick) ? a.tick < b.tick : a.pitch < b.pitch;
}
} // namespace

TEST (PageMix, AHeldChordPlaysBothPartsOfThePagesMixCardNoteForNote)
{
    const auto fixture = loadJsonFixture (PAGE_MIX_FIXTURE_PATH);
    ASSERT_EQ (fixture.getProperty ("format", {}).toString(), "tarovin-page-mix-cards");
    const auto* cases = fixture.getProperty ("cases", {}).getArray();
    ASSERT_NE (cases, nullptr);
    ASSERT_GE (cases->size(), 4);

    for (const auto& c : *cases)
    {
        SCOPED_TRACE ((c["card"].toString() + " over " + c["prog"][0].toString()).toStdString());
        std::vector<Played> want;
        for (const auto& row : *c["notes"].getArray())
            want.push_back ({ (double) (int) row[0], (int) row[2], (int) row[3] });
        ASSERT_FALSE (want.empty());

        Host h;
        h.p.applySync (c["sync"]);
        h.head.bpm = 120.0;
        h.seekTick (0.0);
        h.head.playing = true;

        std::vector<Played> heard;
        const double tps = h.ticksPerSample();
        bool first = true;
        while (*h.head.ppqPosition * 480.0 < 8.0 * arp::ticksPerBar)
        {
            const double t0 = *h.head.ppqPosition * 480.0;
            std::vector<In> input;
            if (first)
                for (const auto& n : *c["held"].getArray())
                    input.push_back (noteOnIn (0, 1, (int) n, 100));
            first = false;
            for (const auto& m : h.block (input))
                // Page notes end by tick 15350; the loop's next pass starts at 15360.
                if (m.isNoteOn() && t0 + m.pos * tps < 8.0 * arp::ticksPerBar - 5.0)
                    heard.push_back ({ t0 + m.pos * tps, m.d1, m.d2 });
        }

        std::stable_sort (want.begin(), want.end(), byTickThenPitch);
        std::stable_sort (heard.begin(), heard.end(), byTickThenPitch);
        ASSERT_EQ (heard.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
        {
            EXPECT_NEAR (heard[i].tick, want[i].tick, 1.0) << "note " << i;
            EXPECT_EQ (heard[i].pitch, want[i].pitch) << "note " << i << " at tick " << want[i].tick;
            EXPECT_EQ (heard[i].vel, want[i].vel) << "note " << i << " at tick " << want[i].tick;
        }
    }
}
