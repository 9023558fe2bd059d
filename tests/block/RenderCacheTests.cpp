#include "BlockHarness.h"

#include "ArpCore/Realize.h"

#include <algorithm>
#include <cmath>

using namespace blocktest;

namespace
{
std::vector<arp::Ev> arpeggio (bool fixed = false)
{
    std::vector<arp::Ev> ev;
    for (int i = 0; i < 32; ++i)
    {
        ev.push_back (event (i * 480, i % 4, 200, (i / 4) % 2 + (fixed ? 3 : 0)));
        ev.back().fix = fixed; // no octave fitting: the pitches stay high
    }
    return ev;
}

/** A note as heard: its tick, rounded, and its pitch. */
using Heard = std::pair<int, int>;

constexpr int heldVelocity = 100;
const std::initializer_list<int> cMajor = { 60, 64, 67 };

std::vector<In> keysDown (std::initializer_list<int> chord)
{
    std::vector<In> in;
    for (int n : chord)
        in.push_back (noteOnIn (0, 1, n, heldVelocity));
    return in;
}

/** The note-ons heard from here up to the end of the cycle, in the order they came. */
std::vector<Heard> hearToCycleEnd (Host& h)
{
    std::vector<Heard> heard;
    for (const auto& e : h.runUntil (arp::ticksPerIdea))
        // The last block reaches into the next cycle; a note's sample truncates its tick.
        if (const auto tick = (int) std::lround (e.tick); e.msg.isNoteOn() && tick < arp::ticksPerIdea)
            heard.push_back ({ tick, e.msg.d1 });
    return heard;
}

/** Every note of the cycle a snapshot plays over a held chord, on the host's clock from
    tick 0, ordered by tick, then pitch. */
std::vector<Heard> playCycle (std::unique_ptr<PlayData> data, std::initializer_list<int> chord, double fromTick = 0.0)
{
    Host h;
    h.publish (std::move (data));
    h.head.playing = true;
    std::vector<Heard> heard;
    const auto keep = [&] (double t0, const std::vector<Msg>& out)
    {
        for (const auto& m : out)
            if (m.isNoteOn())
                heard.push_back ({ (int) std::lround (t0 + m.pos * h.ticksPerSample()), m.d1 });
    };
    keep (0.0, h.block (keysDown (chord)));
    for (const auto& e : hearToCycleEnd (h))
        heard.push_back (e);
    heard.erase (
        std::remove_if (heard.begin(), heard.end(), [fromTick] (const Heard& e) { return e.first < fromTick; }),
        heard.end());
    std::stable_sort (heard.begin(), heard.end());
    return heard;
}

std::vector<int> pitchesOf (const std::vector<Heard>& heard)
{
    std::vector<int> out;
    for (const auto& e : heard)
        out.push_back (e.second);
    return out;
}

std::vector<int> renderOnce (std::unique_ptr<PlayData> data, std::initializer_list<int> chord)
{
    return pitchesOf (playCycle (std::move (data), chord));
}

std::vector<arp::Ev> mutated (std::vector<arp::Ev> ev)
{
    for (auto& e : ev)
        e.k += 1;
    return ev;
}

std::vector<Heard>
renderEvents (const std::vector<arp::Ev>& ev, std::initializer_list<int> chord, double fromTick = 0.0)
{
    auto d = std::make_unique<PlayData>();
    d->ev[0] = ev;
    return playCycle (std::move (d), chord, fromTick);
}

std::vector<Heard> sorted (std::vector<Heard> heard)
{
    std::stable_sort (heard.begin(), heard.end());
    return heard;
}

// A render publishes the key it found (keyWord); a cache hit publishes nothing. A test
// writes a mark there to see which blocks rendered.
constexpr int mark = -5;
} // namespace

TEST (RenderCache, TheSameChordIsRealisedOnceAndAKeyChangeMissesAtTheNextBlock)
{
    Host h;
    const auto ev = arpeggio();
    h.publishEvents (0, ev);
    h.head.playing = true;
    h.block (keysDown (cMajor));
    ASSERT_NE (h.p.keyWord.load(), mark);

    // The same chord, slot and snapshot: every further block is a hit.
    h.p.keyWord.store (mark);
    for (int i = 0; i < 20; ++i)
        h.block();
    EXPECT_EQ (h.p.keyWord.load(), mark);

    // Releasing a key misses at once, and the rest of the cycle is the new chord's.
    h.block ({ noteOffIn (0, 1, 67) });
    EXPECT_NE (h.p.keyWord.load(), mark);
    const double from = *h.head.ppqPosition * 480.0;
    const auto rest = sorted (hearToCycleEnd (h));
    ASSERT_FALSE (rest.empty());
    EXPECT_EQ (rest, renderEvents (ev, { 60, 64 }, from));
    EXPECT_NE (rest, renderEvents (ev, cMajor, from));
}

TEST (RenderCache, KeysOnTheSerialNotTheAddress)
{
    // Every "sync" is a new serial; the renderer's own tests give it a new snapshot at an
    // old one's address. Here the block must render the new one at once.
    Host h;
    h.publishEvents (0, arpeggio());
    h.head.playing = true;
    h.block (keysDown (cMajor));

    h.page.syncAudition = false;
    const auto changed = mutated (arpeggio());
    h.publishEvents (0, changed);
    h.p.keyWord.store (mark);
    const double from = *h.head.ppqPosition * 480.0;
    h.block();
    EXPECT_NE (h.p.keyWord.load(), mark);
    const auto rest = sorted (hearToCycleEnd (h));
    const auto expected = renderEvents (changed, cMajor, from + h.ticksPerBlock());
    ASSERT_NE (expected, renderEvents (arpeggio(), cMajor, from + h.ticksPerBlock()));
    EXPECT_EQ (rest, expected);
}

TEST (RenderCache, ShiftMovesTheArpeggioOnlyAndClampsAt127)
{
    auto ev = arpeggio (true);
    std::vector<arp::Ev> chords { event (0, 0, 1800), event (0, 1, 1800), event (0, 2, 1800) };

    for (const int shift : { 12, 24 })
    {
        const std::initializer_list<int> chord = { 96, 100, 103 };
        auto plain = std::make_unique<PlayData>();
        plain->ev[0] = ev;
        const auto arp = playCycle (std::move (plain), chord);

        auto chordOnly = std::make_unique<PlayData>();
        chordOnly->ev[0] = chords;
        chordOnly->range[0] = 3;
        const auto block = playCycle (std::move (chordOnly), chord);

        auto both = std::make_unique<PlayData>();
        both->ev[0] = ev;
        both->ev2[0] = chords;
        both->range2[0] = 3;
        both->shift[0] = shift;
        const auto combined = playCycle (std::move (both), chord);

        // The arpeggio moves by the shift, clamped at 127; the chords stay where they are.
        std::vector<Heard> expected = block;
        bool clamped = false;
        for (const auto& e : arp)
        {
            expected.push_back ({ e.first, std::min (e.second + shift, 127) });
            clamped = clamped || e.second + shift > 127;
        }
        ASSERT_FALSE (arp.empty());
        ASSERT_FALSE (block.empty());
        EXPECT_EQ (combined, sorted (expected));
        if (shift == 24)
        {
            int highest = 0;
            for (const auto& e : arp)
                highest = std::max (highest, e.second);
            EXPECT_TRUE (clamped) << "highest " << highest;
        }
    }
}

TEST (RenderCache, AFullArpeggioLeavesNoRoomForChords)
{
    std::vector<arp::Ev> ev;
    for (int i = 0; i < arp::maxEventsPerList; ++i)
        ev.push_back (event (i * 7, i % 3, 5));

    auto plain = std::make_unique<PlayData>();
    plain->ev[0] = ev;
    const auto alone = renderOnce (std::move (plain), { 60, 64, 67 });
    ASSERT_EQ ((int) alone.size(), arp::maxEventsPerList);

    auto both = std::make_unique<PlayData>();
    both->ev[0] = ev;
    both->ev2[0] = { event (0, 0, 100) };
    EXPECT_EQ (renderOnce (std::move (both), { 60, 64, 67 }), alone);
}

TEST (RenderCache, PageNotesLeaveTheKeyAndVoicingWordsAlone)
{
    Host h;
    h.publishEvents (0, arpeggio(), true);
    h.block ({ noteOnIn (0, 1, 57, 100), noteOnIn (0, 1, 60, 100), noteOnIn (0, 1, 64, 100) });
    const int key = h.p.keyWord.load();
    const auto voicing = h.p.voicingWord.load();
    EXPECT_NE (key, 0);
    EXPECT_NE (voicing, 0u);

    h.page.syncAudition = false;
    h.publishProg ({ { 0, { note (0, 100, 70) } } });
    h.p.auditionOn.store (1); // the page's notes play on the own clock only while auditioning
    h.block ({ noteOffIn (0, 1, 57), noteOnIn (0, 1, 62, 100) });
    h.block();
    EXPECT_EQ (h.p.running.load(), 1);
    EXPECT_EQ (h.p.keyWord.load(), key);
    EXPECT_EQ (h.p.voicingWord.load(), voicing);
}

TEST (RenderCache, AnEmptyChordPlaysNothingButPublishesTheOverride)
{
    Host h;
    h.page.keyOverride = 0xab5; // C major
    h.publishEvents (0, arpeggio());
    h.p.auditionOn.store (1);
    const auto out = h.block();
    EXPECT_TRUE (out.empty());
    EXPECT_EQ (h.p.running.load(), 1);
    EXPECT_EQ (h.p.keyWord.load(), 0xab5);
    // Nothing was realised: the whole cycle stays silent.
    for (int i = 0; i * h.ticksPerBlock() < arp::ticksPerIdea; ++i)
        ASSERT_TRUE (noteOns (h.block()).empty()) << i;
}
