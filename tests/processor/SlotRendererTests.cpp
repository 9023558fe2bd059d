/*
 * Renders hand-built play data through a SlotRenderer and compares the pitches it returns. A Rig
 * keeps one renderer with the two atomic words it publishes to, so successive renders on it share
 * a cache, while renderOnce starts from a new Rig and gives the uncached reference. The tests edit
 * the events between renders to tell a cached answer from a new one, and compare combined lists
 * with each list rendered alone. Each render also runs under the audio-thread guard.
 */
#include "Processor/SlotRenderer.h"

#include "AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace
{
arp::Ev event (int t, int k, int dur = 100, int oct = 0)
{
    arp::Ev e;
    e.t = t;
    e.k = k;
    e.dur = dur;
    e.oct = oct;
    // Events past the eighth bar stay in bar 7, and a negative tick counts as bar 0.
    e.bar = std::clamp (t / arp::ticksPerBar, 0, 7);
    return e;
}

std::vector<arp::Ev> arpeggio (bool fixed = false)
{
    std::vector<arp::Ev> ev;
    for (int i = 0; i < 32; ++i)
    {
        // Chord tones cycle 0 to 3 and the octave flips every four events: i = 5 gives tick 2400,
        // tone 1, octave 1, or octave 4 when fixed.
        ev.push_back (event (i * 480, i % 4, 200, (i / 4) % 2 + (fixed ? 3 : 0)));
        ev.back().fix = fixed; // no octave fitting: the pitches stay high
    }
    return ev;
}

SlotRenderer::Chord chordOf (std::initializer_list<int> notes)
{
    NoteSet set;
    for (int n : notes)
        set.add (n);
    SlotRenderer::Chord c;
    c.assign (set);
    return c;
}

struct Rig
{
    // Atomics cannot be copied, so the renderer works on these very objects. They are declared
    // before it so that they exist when it is built and outlive it.
    std::atomic<int> keyWord { 0 };
    std::atomic<uint32_t> voicingWord { 0 };
    SlotRenderer renderer { keyWord, voicingWord };

    std::vector<int> render (const PlayData& data, const SlotRenderer::Chord& chord, int slot = 0, bool page = false)
    {
        SlotRenderer::Notes notes;
        // Only the render itself is counted. The pitch vector is filled afterwards because its own
        // allocations would fail the check.
        const auto counts = countAudioThreadWork ([&] { notes = renderer.renderSlot (data, slot, page, chord, 0); });
        if (AudioThreadGuard::allocationCountingAvailable())
            EXPECT_EQ (counts.allocations, 0u);
        EXPECT_EQ (counts.locks, 0u);
        std::vector<int> pitches;
        for (int i = 0; i < notes.count; ++i)
            pitches.push_back (notes.data[i].pitch);
        return pitches;
    }
};

// A new Rig has an empty cache, so the result depends on nothing but the data and the chord.
std::vector<int> renderOnce (const PlayData& data, std::initializer_list<int> chord)
{
    Rig r;
    return r.render (data, chordOf (chord));
}

std::vector<arp::Ev> mutated (std::vector<arp::Ev> ev)
{
    for (auto& e : ev)
        e.k += 1;
    return ev;
}
} // namespace

TEST (SlotRenderer, TheCacheHoldsForOneChordSlotAndSerial)
{
    // Each case changes one thing behind the cache's back and says whether it must show.
    struct Case
    {
        const char* what;
        bool newChord, newSlot, newSerial, dropped;
        bool renderedAgain;
    };
    const Case cases[] = {
        { "nothing new: a hit", false, false, false, false, false },
        { "another chord", true, false, false, false, true },
        { "another slot", false, true, false, false, true },
        { "another serial at the same address", false, false, true, false, true },
        { "the cache dropped", false, false, false, true, true },
    };
    for (const auto& c : cases)
    {
        PlayData data;
        data.serial = 7;
        data.ev[0] = arpeggio();
        // Both slots hold equal events, so in the slot case only the slot number can cause the new
        // render.
        data.ev[1] = data.ev[0];
        Rig r;
        const auto first = r.render (data, chordOf ({ 60, 64, 67 }));
        ASSERT_FALSE (first.empty());

        // The first render has filled the cache. This edit in place leaves address and serial
        // alone, so a hit still returns the old pitches.
        data.ev[0] = mutated (data.ev[0]);
        data.ev[1] = data.ev[0];
        if (c.newSerial)
            data.serial = 8;
        if (c.dropped)
            r.renderer.dropRenderCache();
        const auto chord = c.newChord ? chordOf ({ 60, 64, 67, 71 }) : chordOf ({ 60, 64, 67 });
        const auto second = r.render (data, chord, c.newSlot ? 1 : 0);
        if (c.renderedAgain)
            EXPECT_EQ (second,
                       renderOnce (data,
                                   c.newChord ? std::initializer_list<int> { 60, 64, 67, 71 }
                                              : std::initializer_list<int> { 60, 64, 67 }))
                << c.what;
        else
            EXPECT_EQ (second, first) << c.what;

        // The cache now belongs to this serial: changing the events once more behind its
        // back shows nothing, with the same chord and slot.
        data.ev[0] = mutated (data.ev[0]);
        data.ev[1] = data.ev[0];
        EXPECT_EQ (r.render (data, chord, c.newSlot ? 1 : 0), second) << c.what;
        // Shows that the second edit does change the pitches, so the match just above can only
        // come from the cache.
        EXPECT_NE (renderOnce (data, { 60, 64, 67 }), second) << c.what;
    }
}

TEST (SlotRenderer, ShiftMovesTheArpeggioOnlyAndClampsAt127)
{
    const auto ev = arpeggio (true);
    const std::vector<arp::Ev> chords { event (0, 0, 1800), event (0, 1, 1800), event (0, 2, 1800) };

    for (const int shift : { 12, 24 })
    {
        const std::initializer_list<int> chord = { 96, 100, 103 };
        PlayData plain;
        plain.ev[0] = ev;
        const auto arp = renderOnce (plain, chord);

        PlayData chordOnly;
        chordOnly.ev[0] = chords;
        // The chord list is rendered alone through the first list here, with the same range of 3
        // that it gets as second list below.
        chordOnly.range[0] = 3;
        const auto block = renderOnce (chordOnly, chord);

        PlayData both;
        both.ev[0] = ev;
        both.ev2[0] = chords;
        both.range2[0] = 3;
        both.shift[0] = shift;
        const auto combined = renderOnce (both, chord);

        // Arpeggio notes come first and chord notes follow, which is why the second loop starts at
        // arp.size().
        ASSERT_EQ (combined.size(), arp.size() + block.size());
        bool clamped = false;
        for (size_t i = 0; i < arp.size(); ++i)
        {
            // An arpeggio pitch of 110 becomes 122 with shift 12, but 127 rather than 134 with
            // shift 24.
            EXPECT_EQ (combined[i], std::min (arp[i] + shift, 127));
            clamped = clamped || arp[i] + shift > 127;
        }
        for (size_t i = 0; i < block.size(); ++i)
            EXPECT_EQ (combined[arp.size() + i], block[i]); // the chords stay where they are
        // Without a pitch that really passes 127, the comparison above would hold even if nothing
        // were capped.
        if (shift == 24)
            EXPECT_TRUE (clamped) << "highest " << *std::max_element (arp.begin(), arp.end());
    }
}

TEST (SlotRenderer, AFullArpeggioLeavesNoRoomForChords)
{
    std::vector<arp::Ev> ev;
    for (int i = 0; i < arp::maxEventsPerList; ++i)
        ev.push_back (event (i * 7, i % 3, 5));

    PlayData plain;
    plain.ev[0] = ev;
    const auto alone = renderOnce (plain, { 60, 64, 67 });
    // One note comes out per event, so this list alone fills the output.
    ASSERT_EQ ((int) alone.size(), arp::maxEventsPerList);

    PlayData both;
    both.ev[0] = ev;
    // The arpeggio is placed first, so this single chord event finds no room and is dropped
    // without disturbing the rest.
    both.ev2[0] = { event (0, 0, 100) };
    EXPECT_EQ (renderOnce (both, { 60, 64, 67 }), alone);
}

TEST (SlotRenderer, PageNotesPlayAsTheyAreAndLeaveCacheKeyAndVoicingAlone)
{
    PlayData data;
    data.serial = 3;
    data.ev[2] = arpeggio();
    data.vl[2] = true;
    arp::Note n;
    n.pitch = 70;
    data.prog[2] = { n };

    Rig r;
    const auto realised = r.render (data, chordOf ({ 57, 60, 64 }), 2);
    // Both words are read after a realised render has set them, so a later page render that
    // touched either would show.
    const int key = r.keyWord.load();
    const auto voicing = r.voicingWord.load();
    EXPECT_NE (key, 0);
    EXPECT_NE (voicing, 0u);

    EXPECT_EQ (r.render (data, chordOf ({ 62 }), 2, true), (std::vector<int> { 70 }));
    EXPECT_EQ (r.keyWord.load(), key);
    EXPECT_EQ (r.voicingWord.load(), voicing);
    // The cached realisation is still the one for the chord before.
    EXPECT_EQ (r.render (data, chordOf ({ 57, 60, 64 }), 2), realised);

    // A slot out of range plays the nearest one.
    n.pitch = 71;
    data.prog[7] = { n };
    n.pitch = 72;
    data.prog[0] = { n };
    // Slot 99 is clamped to 7 and slot -5 to 0, and each holds a different pitch to tell them
    // apart.
    EXPECT_EQ (r.render (data, chordOf ({ 62 }), 99, true), (std::vector<int> { 71 }));
    EXPECT_EQ (r.render (data, chordOf ({ 62 }), -5, true), (std::vector<int> { 72 }));
}
