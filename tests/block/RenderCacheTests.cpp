#include "BlockHarness.h"
#include "ProcessorProbe.h"

#include "ArpCore/Realize.h"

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

std::vector<int> cachedPitches (const TarovinProcessor& p)
{
    std::vector<int> out;
    for (int i = 0; i < ProcessorProbe (p).cachedCount; ++i)
        out.push_back (ProcessorProbe (p).noteScratch[(size_t) i].pitch);
    return out;
}

std::vector<int> renderOnce (std::unique_ptr<PlayData> data, std::initializer_list<int> chord)
{
    Host h;
    h.probe.pageNotesMode.store (0);
    h.publish (std::move (data));
    for (int n : chord)
        h.probe.heldKeys.add (n);
    h.block();
    return cachedPitches (h.p);
}
std::vector<arp::Ev> mutated (std::vector<arp::Ev> ev)
{
    for (auto& e : ev)
        e.k += 1;
    return ev;
}

std::vector<int> renderEvents (const std::vector<arp::Ev>& ev, std::initializer_list<int> chord)
{
    auto d = std::make_unique<PlayData>();
    d->ev[0] = ev;
    return renderOnce (std::move (d), chord);
}
} // namespace

TEST (RenderCache, TheSameChordIsRealisedOnceAndAKeyChangeMissesAtTheNextBlock)
{
    Host h;
    auto& data = h.publishEvents (0, arpeggio());
    h.block ({ noteOnIn (0, 1, 60, 100), noteOnIn (0, 1, 64, 100), noteOnIn (0, 1, 67, 100) });
    const auto first = cachedPitches (h.p);
    ASSERT_FALSE (first.empty());

    // Probe: change the events behind the cache's back. A hit must not notice.
    data.ev[0] = mutated (data.ev[0]);
    ASSERT_NE (renderEvents (data.ev[0], { 60, 64, 67 }), first);
    for (int i = 0; i < 20; ++i)
        h.block();
    EXPECT_EQ (cachedPitches (h.p), first);

    // Releasing a key misses at once.
    h.block ({ noteOffIn (0, 1, 67) });
    EXPECT_EQ (cachedPitches (h.p), renderEvents (data.ev[0], { 60, 64 }));
}

TEST (RenderCache, KeysOnTheSerialNotTheAddress)
{
    Host h;
    auto& data = h.publishEvents (0, arpeggio());
    h.block ({ noteOnIn (0, 1, 60, 100), noteOnIn (0, 1, 64, 100), noteOnIn (0, 1, 67, 100) });
    const auto first = cachedPitches (h.p);

    // A new snapshot at the address of an old one, as after a free and a new allocation.
    data.ev[0] = mutated (data.ev[0]);
    data.serial = h.nextSerial++;
    h.block();
    const auto expected = renderEvents (data.ev[0], { 60, 64, 67 });
    ASSERT_NE (expected, first);
    EXPECT_EQ (cachedPitches (h.p), expected);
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
        const auto arp = renderOnce (std::move (plain), chord);

        auto chordOnly = std::make_unique<PlayData>();
        chordOnly->ev[0] = chords;
        chordOnly->range[0] = 3;
        const auto block = renderOnce (std::move (chordOnly), chord);

        auto both = std::make_unique<PlayData>();
        both->ev[0] = ev;
        both->ev2[0] = chords;
        both->range2[0] = 3;
        both->shift[0] = shift;
        const auto combined = renderOnce (std::move (both), chord);

        ASSERT_EQ (combined.size(), arp.size() + block.size());
        bool clamped = false;
        for (size_t i = 0; i < arp.size(); ++i)
        {
            EXPECT_EQ (combined[i], std::min (arp[i] + shift, 127));
            clamped = clamped || arp[i] + shift > 127;
        }
        for (size_t i = 0; i < block.size(); ++i)
            EXPECT_EQ (combined[arp.size() + i], block[i]); // the chords stay where they are
        if (shift == 24)
            EXPECT_TRUE (clamped) << "highest " << *std::max_element (arp.begin(), arp.end());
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

    h.publishProg ({ { 0, { note (0, 100, 70) } } });
    h.probe.syncAudition.store (0);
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
    h.publishEvents (0, arpeggio());
    h.probe.keyOverride.store (0xab5); // C major
    h.p.auditionOn.store (1);
    const auto out = h.block();
    EXPECT_TRUE (out.empty());
    EXPECT_EQ (h.p.running.load(), 1);
    EXPECT_EQ (h.p.keyWord.load(), 0xab5);
    EXPECT_EQ (h.probe.cachedCount, 0);
}
