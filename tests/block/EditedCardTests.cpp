#include "BlockHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>

using namespace blocktest;

// Note edits and picked song sections reach the processor only through the page's
// "sync": a card with a deleted note, a quieter note and a longer one, and the
// Chorus picked on it (tests/fixtures/page-edited-cards.json, written by
// ui/tools/edited-cards-fixture.mjs). Held for the 8 bars, the chord must bring
// out exactly the notes the page shows: each note's start, pitch, velocity and
// length, none of the card's unedited notes and none of the card in place of
// its section.

namespace
{
struct Sounded
{
    double tick, dur;
    int pitch, vel;
    int64_t onSample = -1, offSample = -1; // where the note-on and note-off went out
};

bool byTickThenPitch (const Sounded& a, const Sounded& b)
{
    return std::lround (a.tick) != std::lround (b.tick) ? a.tick < b.tick : a.pitch < b.pitch;
}

std::vector<Sounded> rowsOf (const juce::var& list)
{
    std::vector<Sounded> out;
    for (const auto& row : *list.getArray())
        out.push_back ({ (double) (int) row[0], (double) (int) row[1], (int) row[2], (int) row[3], -1, -1 });
    std::stable_sort (out.begin(), out.end(), byTickThenPitch);
    return out;
}

constexpr double loopTicks = 8.0 * arp::ticksPerBar;

/** The notes of one pass of the loop with the case's chord held from the start: every note
    that begins in the pass, its length read from its note-off (in the next pass if need be). */
std::vector<Sounded> playOnePass (const juce::var& c, double rate = 44100.0, int blockSize = 512)
{
    Host h (rate, blockSize);
    h.p.applySync (c["sync"]);
    h.head.bpm = 120.0;
    h.seekTick (0.0);
    h.head.playing = true;

    std::vector<Sounded> heard;
    std::map<int, std::vector<size_t>> sounding; // pitch -> notes begun and not yet ended
    const double tps = h.ticksPerSample();
    bool first = true;
    int64_t blockStart = 0;
    while (*h.head.ppqPosition * 480.0 < loopTicks + arp::ticksPerBar)
    {
        const double t0 = *h.head.ppqPosition * 480.0;
        std::vector<In> input;
        if (first)
            for (const auto& n : *c["held"].getArray())
                input.push_back (noteOnIn (0, 1, (int) n, 100));
        first = false;
        for (const auto& m : h.block (input))
        {
            const double at = t0 + m.pos * tps;
            if (m.isNoteOff() && ! sounding[m.d1].empty())
            {
                auto& n = heard[sounding[m.d1].front()];
                n.dur = at - n.tick;
                n.offSample = blockStart + m.pos;
                sounding[m.d1].erase (sounding[m.d1].begin());
            }
            // The page's notes begin by tick 15350; the loop's next pass starts at 15360.
            else if (m.isNoteOn() && at < loopTicks - 5.0)
            {
                sounding[m.d1].push_back (heard.size());
                heard.push_back ({ at, -1.0, m.d1, m.d2, blockStart + m.pos, -1 });
            }
        }
        blockStart += blockSize;
    }
    std::stable_sort (heard.begin(), heard.end(), byTickThenPitch);
    return heard;
}

/** How the heard notes differ from the wanted ones: empty when each matches within a tick. */
std::string differences (const std::vector<Sounded>& heard, const std::vector<Sounded>& want)
{
    std::ostringstream out;
    if (heard.size() != want.size())
        out << heard.size() << " notes heard, " << want.size() << " wanted; ";
    for (size_t i = 0; i < std::min (heard.size(), want.size()); ++i)
    {
        const auto &a = heard[i], &b = want[i];
        if (std::abs (a.tick - b.tick) > 1.0 || a.pitch != b.pitch || a.vel != b.vel || std::abs (a.dur - b.dur) > 1.0)
        {
            out << "note " << i << ": heard tick " << a.tick << " pitch " << a.pitch << " vel " << a.vel << " length "
                << a.dur << ", wanted tick " << b.tick << " pitch " << b.pitch << " vel " << b.vel << " length "
                << b.dur;
            break;
        }
    }
    return out.str();
}
} // namespace

TEST (EditedCard, AHeldChordPlaysTheEditedCardAndThePickedSectionNoteForNote)
{
    const auto fixture = loadJsonFixture (PAGE_EDITED_FIXTURE_PATH);
    ASSERT_EQ (fixture.getProperty ("format", {}).toString(), "tarovin-page-edited-cards");
    const auto* cases = fixture.getProperty ("cases", {}).getArray();
    ASSERT_NE (cases, nullptr);
    ASSERT_EQ (cases->size(), 2);

    for (const auto& c : *cases)
    {
        SCOPED_TRACE ((c["name"].toString() + ": " + c["what"].toString()).toStdString());
        const auto want = rowsOf (c["notes"]);
        const auto instead = rowsOf (c["instead"]);
        ASSERT_FALSE (want.empty());
        // The fixture tells the two apart, so matching one is not matching the other.
        ASSERT_FALSE (differences (want, instead).empty());

        const auto heard = playOnePass (c);
        EXPECT_EQ (differences (heard, want), "");
    }
}

// At 48 kHz and 120 bpm every tick is a whole 50 samples, so each of the page's notes has
// one right sample to start and one to end on, and the host's block size must not move
// them: a sample's worth of rounding used to put some a sample early at some block starts,
// and a host's export then rendered other samples from one run to the next.
TEST (EditedCard, ThePagesNotesLandOnTheirOwnSamplesWhateverTheBlockSize)
{
    const auto fixture = loadJsonFixture (PAGE_EDITED_FIXTURE_PATH);
    const auto* cases = fixture.getProperty ("cases", {}).getArray();
    ASSERT_NE (cases, nullptr);
    constexpr double rate = 48000.0, samplesPerTick = rate * 60.0 / 120.0 / 480.0;

    for (const auto& c : *cases)
        for (const int blockSize : { 1024, 1000, 512, 333, 64, 17 })
        {
            SCOPED_TRACE ((c["name"].toString() + " in blocks of " + juce::String (blockSize)).toStdString());
            const auto want = rowsOf (c["notes"]);
            const auto heard = playOnePass (c, rate, blockSize);
            ASSERT_EQ (heard.size(), want.size());
            int wrong = 0;
            for (size_t i = 0; i < want.size(); ++i)
            {
                const auto on = std::llround (want[i].tick * samplesPerTick);
                const auto off = std::llround ((want[i].tick + want[i].dur) * samplesPerTick);
                if (heard[i].onSample != on || heard[i].offSample != off)
                    if (wrong++ == 0)
                        ADD_FAILURE() << "note " << i << " (tick " << want[i].tick << ", pitch " << want[i].pitch
                                      << ") sounds from sample " << heard[i].onSample << " to " << heard[i].offSample
                                      << ", wanted " << on << " to " << off;
            }
            EXPECT_EQ (wrong, 0) << "notes off their samples";
        }
}
