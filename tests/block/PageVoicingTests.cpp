#include "BlockHarness.h"

#include <algorithm>
#include <cmath>

using namespace blocktest;

// The page and the processor voice-lead one card alike: the page's notes for a
// voice-led card over a typed progression (tests/fixtures/page-vl-cards.json,
// written by ui/tools/vl-cards-fixture.mjs) are what the processor plays when the
// page's own "sync" is applied and the same chords are held one bar each.

namespace
{
struct PageNote
{
    int tick, pitch, vel, bar;
};

std::vector<PageNote> pageNotes (const juce::var& bars)
{
    std::vector<PageNote> out;
    for (int b = 0; b < bars.size(); ++b)
        for (const auto& row : *bars[b].getProperty ("notes", {}).getArray())
            out.push_back ({ (int) row[0], (int) row[2], (int) row[3], b });
    return out;
}

/** The tick between bar b - 1's last note and bar b's first, where the held chord changes. */
double changeTick (const std::vector<PageNote>& notes, int bar)
{
    int last = -1, first = (bar + 1) * arp::ticksPerBar;
    for (const auto& n : notes)
    {
        if (n.bar == bar - 1)
            last = std::max (last, n.tick);
        if (n.bar == bar)
            first = std::min (first, n.tick);
    }
    return 0.5 * (last + first);
}

std::vector<In> press (const juce::var& held, int pos, bool on)
{
    std::vector<In> out;
    for (const auto& n : *held.getArray())
        out.push_back (on ? noteOnIn (pos, 1, (int) n, 100) : noteOffIn (pos, 1, (int) n));
    return out;
}

} // namespace

TEST (PageVoicing, HeldChordsPlayThePagesVoiceLedCardNoteForNote)
{
    const auto fixture = loadJsonFixture (PAGE_VL_FIXTURE_PATH);
    ASSERT_EQ (fixture.getProperty ("format", {}).toString(), "tarovin-page-vl-cards");
    const auto* cases = fixture.getProperty ("cases", {}).getArray();
    ASSERT_NE (cases, nullptr);
    ASSERT_GE (cases->size(), 4);

    for (const auto& c : *cases)
    {
        const juce::String name = c["card"].toString() + " over " + c["prog"][0].toString() + "...";
        SCOPED_TRACE (name.toStdString());
        const auto bars = c["bars"];
        const auto held = c["held"];
        const auto notes = pageNotes (bars);
        ASSERT_FALSE (notes.empty());

        Host h;
        h.p.applySync (c["sync"]);
        h.head.bpm = 120.0;
        h.seekTick (0.0);
        h.head.playing = true;

        struct Heard
        {
            double tick;
            int pitch, vel;
        };
        std::vector<Heard> heard;
        int bar = -1; // the bar whose chord is held
        const double tps = h.ticksPerSample();
        const double span = h.ticksPerBlock();
        while (*h.head.ppqPosition * 480.0 < 8.0 * arp::ticksPerBar)
        {
            const double t0 = *h.head.ppqPosition * 480.0;
            std::vector<In> input;
            const int next = bar + 1;
            if (next < 8 && (next == 0 || t0 + span > changeTick (notes, next)))
            {
                const double at = next == 0 ? 0.0 : changeTick (notes, next);
                // The chord is the block's: the change must fall where no note of either bar starts nearby.
                for (const auto& n : notes)
                    if (next > 0 && (n.bar == next - 1 || n.bar == next) && std::abs (n.tick - at) < 2.0 * span)
                        FAIL() << "bar " << next << " starts too close to bar " << next - 1 << "'s last note";
                if (bar >= 0)
                    input = press (held[bar % held.size()], 0, false);
                for (auto& m : press (held[next % held.size()], 0, true))
                    input.push_back (m);
                bar = next;
            }
            for (const auto& m : h.block (input))
                // Page notes end by tick 15350; the loop's next pass starts at 15360.
                if (m.isNoteOn() && t0 + m.pos * tps < 8.0 * arp::ticksPerBar - 5.0)
                    heard.push_back ({ t0 + m.pos * tps, m.d1, m.d2 });

            // The voicing the processor reports is the one the page's state holds after this bar.
            const double t1 = *h.head.ppqPosition * 480.0;
            if (bar >= 0 && t1 + span > (bar + 1) * arp::ticksPerBar && t1 <= (bar + 1) * arp::ticksPerBar)
                EXPECT_EQ ((int) h.p.voicingWord.load(), (int) bars[bar]["word"]) << "voicing word after bar " << bar;
        }

        auto want = notes;
        std::stable_sort (want.begin(),
                          want.end(),
                          [] (const auto& a, const auto& b)
                          { return a.tick != b.tick ? a.tick < b.tick : a.pitch < b.pitch; });
        std::stable_sort (heard.begin(),
                          heard.end(),
                          [] (const auto& a, const auto& b) {
                              return std::lround (a.tick) != std::lround (b.tick) ? a.tick < b.tick : a.pitch < b.pitch;
                          });
        ASSERT_EQ (heard.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
        {
            EXPECT_NEAR (heard[i].tick, want[i].tick, 1.0) << "note " << i << " of bar " << want[i].bar;
            EXPECT_EQ (heard[i].pitch, want[i].pitch) << "note " << i << " of bar " << want[i].bar;
            EXPECT_EQ (heard[i].vel, want[i].vel) << "note " << i << " of bar " << want[i].bar;
        }
    }
}
