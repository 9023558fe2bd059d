/*
 * Checks the path from arp events to notes in three stages: the pitch of one event over a chord,
 * the notes written for an eight-bar list, and the final sorting and shortening of such a list.
 * Events start from step() and pass by value through small helpers that set further fields, so
 * table rows can nest them. Lists are realised through realizeAll, which owns the buffer and
 * returns just the notes written. The tests share constant chords and no mutable state. Pitches
 * are MIDI numbers with C4 at 60.
 */
#include "ArpCore/Realize.h"

#include "TestChords.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testing_arp;

namespace
{
const arp::Chord cMajor = chordOfTones (0, { 0, 4, 7 });
const arp::Chord aMinor = chordOfTones (9, { 0, 3, 7 }, arp::AEO);
const arp::Chord cMaj7 = chordOfTones (0, { 0, 4, 7, 11 });
const arp::Chord cMaj9 = chordOfTones (0, { 0, 4, 7, 11, 14 });

// Setting tri makes k count chord tones upward from G3 instead of climbing from the root: over C,
// k 0 to 5 give 55 60 64 67 72 76.
arp::Ev counted (int32_t k, bool four = false)
{
    arp::Ev e = step (k);
    e.tri = true;
    e.triFour = four;
    return e;
}

// Overwrites all three fields, so in a nested call the outer values win, defaults included. The
// caller's event is a separate copy and keeps its own.
arp::Ev with (arp::Ev e, int32_t oct, int32_t pass = 0, bool resolve = false)
{
    e.oct = oct;
    e.pass = pass;
    e.resolve = resolve;
    return e;
}

struct PitchCase
{
    const char* what;
    arp::Ev e;
    arp::Chord chord;
    // Clamped to 1..4 before use: range 9 with k 12 over a triad gives 12 mod (3 x 4) = 0, so 48.
    int range;
    int32_t pitch;
};

class PitchForTest : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P (PitchForTest, GivesThePitch)
{
    const PitchCase& c = GetParam();
    EXPECT_EQ (arp::pitchFor (c.e, c.chord, c.range), c.pitch) << c.what;
}

// k wraps at the tone count times the range. Stacked over C with range 2 that is 6, so k 7 becomes
// 1 and plays E3 (52), and k -1 becomes 5, the G an octave up (67). Resolving swaps tone 3 of
// Cmaj9, B (59), for the fifth, G (55). The mask 0x091 has bits 0, 4 and 7 set. Going up from 60,
// the fourth semitone tried, 64, is in it; going down, 59 to 56 all miss and the result falls back
// to 59 without reaching 55.
INSTANTIATE_TEST_SUITE_P (
    Table,
    PitchForTest,
    ::testing::Values (
        // Counted voicing counts chord tones upward from G3.
        PitchCase { "counted k0 over C", counted (0), cMajor, 2, 55 },
        PitchCase { "counted k1 over C", counted (1), cMajor, 2, 60 },
        PitchCase { "counted k3 over C", counted (3), cMajor, 2, 67 },
        PitchCase { "counted k0 over Am", counted (0), aMinor, 2, 57 },
        PitchCase { "counted k6 wraps at 3 x range 2", counted (6), cMajor, 2, 55 },
        PitchCase { "counted k-1 wraps to k5", counted (-1), cMajor, 2, 76 },
        PitchCase { "four counted tones over Cmaj7, k3", counted (3, true), cMaj7, 2, 64 },
        PitchCase { "four over a triad counts three", counted (3, true), cMajor, 2, 67 },
        PitchCase { "counted with an octave", with (counted (1), 1), cMajor, 2, 72 },
        // Stacked voicing climbs the chord from the root at octave 3.
        PitchCase { "stacked k0 over C", step (0), cMajor, 2, 48 },
        PitchCase { "stacked k7 plays as k1", step (7), cMajor, 2, 52 },
        PitchCase { "stacked k-1 plays as k5", step (-1), cMajor, 2, 67 },
        PitchCase { "stacked over Am", step (2), aMinor, 1, 64 },
        PitchCase { "stacked with an octave down", with (step (1), -1), cMajor, 2, 40 },
        PitchCase { "resolving k3 over Cmaj9 lands on the fifth", with (step (3), 0, 0, true), cMaj9, 2, 55 },
        PitchCase { "resolving k8 over Cmaj9 (tone 3, octave 2)", with (step (8), 0, 0, true), cMaj9, 2, 67 },
        PitchCase { "resolve is ignored on a triad", with (step (2), 0, 0, true), cMajor, 2, 55 },
        PitchCase { "resolve is ignored for tones 0..2", with (step (1), 0, 0, true), cMaj9, 2, 52 },
        // Passing steps.
        PitchCase { "pass -1 from C4 over the scale", with (step (3), 0, -1), cMajor, 2, 59 },
        PitchCase { "pass -1, passing set C E G refuses 59..56",
                    with (step (3), 0, -1),
                    chordOfTones (0, { 0, 4, 7 }, arp::ION, 0x091),
                    2,
                    59 },
        PitchCase { "pass +1 from C4 skips C#", with (step (3), 0, 1), cMajor, 2, 62 },
        PitchCase { "pass +1, passing set C E G finds E",
                    with (step (3), 0, 1),
                    chordOfTones (0, { 0, 4, 7 }, arp::ION, 0x091),
                    2,
                    64 },
        PitchCase { "pass after counting", with (counted (0), 0, 1), cMajor, 2, 57 },
        // A range the page never sends is clamped; zero cannot divide.
        PitchCase { "range 0 counts as 1", step (3), cMajor, 0, 48 },
        PitchCase { "range 9 counts as 4", step (12), cMajor, 9, 48 },
        PitchCase { "counted, range -3 counts as 1", counted (3), cMajor, -3, 55 }),
    NameByWhat());

TEST (ScaleStep, WithoutPassingSetOrScaleStepsOneSemitone)
{
    arp::Chord bare = chordOfTones (0, { 0, 4, 7 });
    bare.scaleCount = 0;
    EXPECT_EQ (arp::scaleStep (60, -1, bare), 59);
    EXPECT_EQ (arp::scaleStep (60, 3, bare), 63);

    // D minor's scale over root D: from E (64) down by 2 lands on D.
    const arp::Chord dMinor = chordOfTones (2, { 0, 3, 7 }, arp::DOR);
    // The second argument is the distance in semitones to the first pitch tried, not a count of
    // scale degrees. Two below E is D, which the scale holds, so the search ends at once; two
    // degrees down would have been C (60).
    EXPECT_EQ (arp::scaleStep (64, -2, dMinor), 62);
    // Negative pitches keep a proper pitch class.
    EXPECT_EQ (arp::scaleStep (-1, -1, cMajor), -3); // B(-1) -> Bb(-2) refused -> A(-3)
}

// The buffer has maxEventsPerList places whatever the capacity, so a test can lower the limit
// freely, but a capacity above that size would allow writes past the end.
std::vector<arp::Note> realizeAll (const std::vector<arp::Ev>& evs,
                                   const arp::Chord& chord,
                                   int range = 2,
                                   int capacity = arp::maxEventsPerList)
{
    std::vector<arp::Note> out ((size_t) arp::maxEventsPerList);
    const int n = arp::realize (evs.data(), (int) evs.size(), chord, range, out.data(), capacity);
    out.resize ((size_t) n);
    return out;
}

std::vector<int32_t> pitchesOf (const std::vector<arp::Note>& notes)
{
    std::vector<int32_t> p;
    for (const auto& n : notes)
        p.push_back (n.pitch);
    return p;
}

// A chord whose tones put a bar exactly where an octave-fit case wants it.
const arp::Chord lowSpan = chordOfTones (0, { 2, 6 }); // k0 oct 0 -> 50, k1 oct -2 -> 30

struct FitCase
{
    const char* what;
    std::vector<arp::Ev> evs;
    std::vector<int32_t> pitches; // in tick order
};

class OctaveFitTest : public ::testing::TestWithParam<FitCase>
{
};

TEST_P (OctaveFitTest, ShiftsEachBar)
{
    EXPECT_EQ (pitchesOf (realizeAll (GetParam().evs, lowSpan)), GetParam().pitches) << GetParam().what;
}

// Changes the tick but not the bar. Bars are told apart by the bar field, so both events of a row
// still belong to bar 0.
arp::Ev at (arp::Ev e, int32_t t)
{
    e.t = t;
    return e;
}

arp::Ev fixed (arp::Ev e)
{
    e.fix = true;
    return e;
}

// A counted k 0 over D and F# is the first of them from G3 up, D4 (62). It locks its bar, so the
// 30 beside it stays as well. Clamping is separate from fitting: 50 + 6 x 12 = 122 becomes 108,
// and 50 - 3 x 12 = 14 becomes 24.
INSTANTIATE_TEST_SUITE_P (
    Table,
    OctaveFitTest,
    ::testing::Values (
        // 30..50 with nothing carried: cost0 40, down 47.8, up 7.8.
        FitCase { "span 30..50 moves up", { with (step (1), -2), at (step (0), 100) }, { 42, 62 } },
        FitCase { "a fixed bar is never shifted", { fixed (with (step (1), -2)), at (step (0), 100) }, { 30, 50 } },
        FitCase { "a counted event locks its bar", { with (step (1), -2), at (counted (0), 100) }, { 30, 62 } },
        // Bar 0 stays at 50 and is carried; bar 1 at 62 is 12 away, and down costs only 1.8.
        FitCase { "a far bar comes back toward the carried pitch", { step (0, 0), with (step (0, 1), 1) }, { 50, 50 } },
        // Carried 50; bar 1 at 42 is 8 below: up (4 away, plus 1.8) beats staying (8).
        FitCase { "a low bar comes up toward the carried pitch", { step (0, 0), with (step (1, 1), -1) }, { 50, 54 } },
        // Nothing to fit in bar 1: bar 2 measures against bar 0's last pitch.
        FitCase { "an empty bar keeps the carried pitch", { step (0, 0), with (step (0, 2), 1) }, { 50, 50 } },
        // Locked bars are clamped to 24..108 all the same.
        FitCase { "a fixed bar is clamped",
                  { fixed (with (step (0), 6)), fixed (at (with (step (0), -3), 10)) },
                  { 108, 24 } }),
    NameByWhat());

// With no carried pitch an octave shift still costs 7.8, so a bar already in range stays. Octave 4
// puts the tone at 50 + 48 = 98, where the 40 for being too high outweighs the shift.
TEST (Realize, FitCostsWithNothingCarriedPreferStayingPut)
{
    // 50 alone: cost0 0, down 7.8, up 7.8: stays.
    EXPECT_EQ (pitchesOf (realizeAll ({ step (0) }, lowSpan)), (std::vector<int32_t> { 50 }));
    // 98 (above 96) alone: cost0 40, down 7.8: moves down.
    EXPECT_EQ (pitchesOf (realizeAll ({ with (step (0), 4) }, lowSpan)), (std::vector<int32_t> { 86 }));
}

TEST (Realize, NotesTakeTickLengthAndVelocity)
{
    arp::Ev e = step (1, 2, 4000, 333);
    e.off = -50;
    e.vel = 77;
    arp::Ev early = step (0, 0, 10);
    early.off = -30; // before the cycle start: placed at 0
    // The bar 2 event is listed first, so the index checks below also depend on bar 0 being
    // written before it.
    const auto notes = realizeAll ({ e, early }, cMajor);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].tick, 0);
    EXPECT_EQ (notes[1].tick, 3950);
    EXPECT_EQ (notes[1].dur, 333);
    EXPECT_EQ (notes[1].vel, 77);
}

TEST (Realize, WritesBarByBarUntilTheOutputIsFull)
{
    std::vector<arp::Ev> evs;
    for (int bar = 7; bar >= 0; --bar) // listed last bar first: bars are still taken in order
        for (int i = 0; i < 4; ++i)
            evs.push_back (step (i, bar, bar * 1920 + 100 * i));

    // There are 32 events for 10 places; filling them in list order would start with bar 7
    // instead.
    const auto notes = realizeAll (evs, cMajor, 2, 10);
    ASSERT_EQ (notes.size(), 10u);
    EXPECT_EQ (notes.back().tick, 2 * 1920 + 100); // bars 0 and 1, then two of bar 2 in list order

    EXPECT_TRUE (realizeAll (evs, cMajor, 2, 0).empty());
}

TEST (Realize, NothingForNoChordNoEventsOrNoOutput)
{
    const std::vector<arp::Ev> evs { step (0) };
    arp::Note out[4];
    EXPECT_EQ (arp::realize (evs.data(), 1, arp::Chord(), 2, out, 4), 0);
    arp::Chord toneless = cMajor;
    // The chord is still marked valid, so the tone count needs a check of its own: k wraps by
    // tones times range, and a remainder by zero is undefined.
    toneless.toneCount = 0;
    EXPECT_EQ (arp::realize (evs.data(), 1, toneless, 2, out, 4), 0);
    EXPECT_EQ (arp::realize (evs.data(), 0, cMajor, 2, out, 4), 0);
    EXPECT_EQ (arp::realize (nullptr, 1, cMajor, 2, out, 4), 0);
    EXPECT_EQ (arp::realize (evs.data(), 1, cMajor, 2, nullptr, 4), 0);

    arp::Ev stray = step (0);
    stray.bar = 9; // outside the idea: never taken
    EXPECT_EQ (arp::realize (&stray, 1, cMajor, 2, out, 4), 0);
}

TEST (Realize, AbsurdValuesStayInRange)
{
    // Added as 32-bit integers, t and off overflow, and INT32_MIN cannot be negated. Both are
    // undefined behaviour, so the values have to be widened or clamped before any arithmetic.
    arp::Ev e = step (INT32_MIN, 0, INT32_MAX, INT32_MAX);
    e.off = INT32_MAX;
    e.oct = INT32_MAX;
    e.pass = INT32_MIN;
    arp::Ev f = e;
    f.oct = INT32_MIN;
    f.k = INT32_MAX;
    const auto notes = realizeAll ({ e, f }, cMaj9, 4);
    ASSERT_EQ (notes.size(), 2u);
    for (const auto& n : notes)
    {
        EXPECT_GE (n.pitch, 24);
        EXPECT_LE (n.pitch, 108);
        // Eight bars of 1920 ticks end at 15360. A start is held at least 10 ticks before that,
        // which leaves room for the shortest length, 10.
        EXPECT_EQ (n.tick, 15350);
        EXPECT_EQ (n.dur, 10);
    }
}

// The velocities serve as name tags: rows number their input notes from 1, so the expected list
// shows where each one went after sorting.
struct FinishCase
{
    const char* what;
    std::vector<arp::Note> in, out;
};

class FinishNotesTest : public ::testing::TestWithParam<FinishCase>
{
};

// Used note by note in the test below. Comparing whole vectors would not find this operator,
// because the library's comparison looks for it in arp, the namespace of Note, and not here.
bool operator== (const arp::Note& a, const arp::Note& b)
{
    return a.tick == b.tick && a.dur == b.dur && a.pitch == b.pitch && a.vel == b.vel;
}

TEST_P (FinishNotesTest, SortsShortensAndLoops)
{
    auto notes = GetParam().in;
    EXPECT_EQ (arp::finishNotes (notes.data(), (int) notes.size()), (int) notes.size());
    ASSERT_EQ (notes.size(), GetParam().out.size());
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_TRUE (notes[i] == GetParam().out[i])
            << GetParam().what << ": note " << i << " is {" << notes[i].tick << "," << notes[i].dur << ","
            << notes[i].pitch << "," << notes[i].vel << "}";
}

// A note that reaches the next start of its own pitch is cut to the gap less 5, but to no less
// than 20: 100 apart gives 95, and 10 apart gives 20 even when the note was shorter. At the loop
// end, 15360, a start of 15355 is pulled back to 15350 with length 10, and the note at 15000 is
// cut from 1000 to 360.
INSTANTIATE_TEST_SUITE_P (
    Table,
    FinishNotesTest,
    ::testing::Values (FinishCase { "10 apart, the first lasting 10, grows to 20",
                                    { { 0, 10, 60, 1 }, { 10, 50, 60, 2 } },
                                    { { 0, 20, 60, 1 }, { 10, 50, 60, 2 } } },
                       FinishCase { "10 apart, the first lasting 300",
                                    { { 0, 300, 60, 1 }, { 10, 50, 60, 2 } },
                                    { { 0, 20, 60, 1 }, { 10, 50, 60, 2 } } },
                       FinishCase { "100 apart and overlapping",
                                    { { 0, 480, 60, 1 }, { 100, 50, 60, 2 } },
                                    { { 0, 95, 60, 1 }, { 100, 50, 60, 2 } } },
                       FinishCase { "touching counts as overlapping",
                                    { { 0, 100, 60, 1 }, { 100, 50, 60, 2 } },
                                    { { 0, 95, 60, 1 }, { 100, 50, 60, 2 } } },
                       FinishCase { "ending before the next start keeps its length",
                                    { { 0, 99, 60, 1 }, { 100, 50, 60, 2 } },
                                    { { 0, 99, 60, 1 }, { 100, 50, 60, 2 } } },
                       FinishCase { "other pitches do not shorten",
                                    { { 0, 480, 60, 1 }, { 100, 50, 61, 2 } },
                                    { { 0, 480, 60, 1 }, { 100, 50, 61, 2 } } },
                       FinishCase { "sorted by tick, equal ticks keep their order",
                                    { { 200, 20, 64, 1 }, { 0, 20, 62, 2 }, { 200, 20, 60, 3 }, { 0, 20, 67, 4 } },
                                    { { 0, 20, 62, 2 }, { 0, 20, 67, 4 }, { 200, 20, 64, 1 }, { 200, 20, 60, 3 } } },
                       FinishCase { "loop end",
                                    { { 15355, 100, 60, 1 }, { 15000, 1000, 62, 2 }, { 15349, 30, 64, 3 } },
                                    { { 15000, 360, 62, 2 }, { 15349, 11, 64, 3 }, { 15350, 10, 60, 1 } } },
                       FinishCase { "lengths of 10 or less become 10",
                                    { { 0, 10, 60, 1 }, { 500, 3, 62, 2 }, { 900, -40, 64, 3 } },
                                    { { 0, 10, 60, 1 }, { 500, 10, 62, 2 }, { 900, 10, 64, 3 } } },
                       FinishCase { "pitches outside MIDI are left alone",
                                    { { 0, 480, 200, 1 }, { 10, 480, 200, 2 } },
                                    { { 0, 480, 200, 1 }, { 10, 480, 200, 2 } } }),
    NameByWhat());

TEST (FinishNotes, NoNotes)
{
    EXPECT_EQ (arp::finishNotes (nullptr, 3), 0);
    arp::Note n;
    EXPECT_EQ (arp::finishNotes (&n, 0), 0);
    EXPECT_EQ (arp::finishNotes (&n, -1), 0);
}
} // namespace
