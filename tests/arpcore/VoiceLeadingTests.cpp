/*
 * Checks how a chord progression is voiced so that the notes move little from chord to chord. The
 * tests follow the data upward: the tones kept for voicing, one event's pitch under a turn and
 * octave, the choice of that pair from a few reference events, the state that remembers choices,
 * and the realisation that uses them all. The chooser is compared with a slow, literal version of
 * its cost rule on seeded random input. Tests on VoiceState depend on call order, since each step
 * is chosen from the state the one before left behind.
 */
#include "ArpCore/Realize.h"
#include "ArpCore/VoiceLeading.h"

#include "Mulberry32.h"
#include "TestChords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace testing_arp;

namespace
{
const arp::Chord cMajor = chordOfTones (0, { 0, 4, 7 });
const arp::Chord fMajor = chordOfTones (5, { 0, 4, 7 });
const arp::Chord gMajor = chordOfTones (7, { 0, 4, 7 });
const arp::Chord aMinor7 = chordOfTones (9, { 0, 3, 7, 10 }, arp::DOR);
const arp::Chord cMaj9 = chordOfTones (0, { 0, 4, 7, 11, 14 });

// Each class must lie in 0..11. A bit mask has no order, so { 4, 10, 2 } and { 2, 4, 10 } compare
// equal and the order in which a set was built goes unchecked.
uint32_t classesOf (std::initializer_list<int32_t> pcs)
{
    uint32_t m = 0;
    for (int32_t pc : pcs)
        m |= 1u << pc;
    return m;
}

// The fifth is recognised by its class, so 19 (19 mod 12 = 7) counts as one too. In the last row
// tone 0 is itself a 7 and stays, and the 19 above it is dropped instead.
TEST (VlTones, ChordsOfFiveOrMoreLeaveOutTheFifth)
{
    struct Case
    {
        arp::Chord chord;
        std::vector<int32_t> voiced;
    };
    const Case cases[] = {
        { cMaj9, { 0, 4, 11, 14 } },
        { chordOfTones (0, { 0, 4, 7, 10, 14 }), { 0, 4, 10, 14 } },         // C9
        { chordOfTones (0, { 0, 3, 7, 10, 14, 17 }), { 0, 3, 10, 14, 17 } }, // m11
        { chordOfTones (0, { 0, 4, 7, 11 }), { 0, 4, 7, 11 } },              // four tones keep it
        { chordOfTones (0, { 4, 7, 11, 12, 14 }), { 4, 11, 12, 14 } },       // Cmaj9/E
        { chordOfTones (0, { 7, 12, 16, 19, 26 }), { 7, 12, 16, 26 } },      // tone 0 is never the one left out
    };
    for (const Case& c : cases)
    {
        const arp::VoicedTones v = arp::vlTones (c.chord);
        EXPECT_EQ (std::vector<int32_t> (v.tones, v.tones + v.count), c.voiced);
    }
}

arp::Ev resolving (int32_t k)
{
    arp::Ev e = step (k);
    e.resolve = true;
    return e;
}

struct VlPitchCase
{
    const char* what;
    arp::Ev e;
    arp::Chord chord;
    // turn moves the start up the ladder by that many tones, and octave then shifts the result by
    // 12 semitones per unit.
    int32_t turn, octave, pitch;
};

class VlPitchTest : public ::testing::TestWithParam<VlPitchCase>
{
};

TEST_P (VlPitchTest, GivesThePitch)
{
    const VlPitchCase& c = GetParam();
    EXPECT_EQ (arp::vlPitch (c.e, c.chord, 2, c.turn, c.octave), c.pitch) << c.what;
}

// The turn is added after k has wrapped. Over C with range 2, k 5 plus turn 1 is rung 6, two
// octaves above the root: 48 + 24 = 72. Wrapping afterwards would give rung 0, 48. Turn -1 from
// rung 0 reaches the G below, 43. The Cmaj9 ladder is C E B D, so k 2 is B (59) and k 3 is D (62).
INSTANTIATE_TEST_SUITE_P (
    Table,
    VlPitchTest,
    ::testing::Values (
        VlPitchCase { "turn 0 is the plain ladder", step (1), cMajor, 0, 0, 52 },
        VlPitchCase { "turn 1 rotates the ladder", step (0), cMajor, 1, 0, 52 },
        VlPitchCase { "turn 2 octave -1", step (0), cMajor, 2, -1, 43 },
        VlPitchCase { "the turn carries into the next octave", step (5), cMajor, 1, 0, 72 },
        VlPitchCase { "Cmaj9 ladder skips G", step (2), cMaj9, 0, 0, 59 },
        // Resolving steps walk down to a tone of C E G.
        VlPitchCase { "resolve from the ninth D to C", resolving (3), cMaj9, 0, 0, 60 },
        VlPitchCase { "resolve from B through Bb A Ab to G", resolving (2), cMaj9, 0, 0, 55 },
        VlPitchCase {
            "four tones resolve too: B down to G", resolving (3), chordOfTones (0, { 0, 4, 7, 11 }), 0, 0, 55 },
        VlPitchCase { "a negative turn counts down the ladder", step (0), cMajor, -1, 0, 43 }),
    NameByWhat());

TEST (VlPitch, PassingStepComesAfterResolving)
{
    arp::Ev e = resolving (3); // D resolves to C (60), then steps down the scale to B
    // The order shows in the result. Stepping first would go from D (62) past C# (61), which is
    // not in the scale, to C (60), and resolving would then leave it at 60 instead of 59.
    e.pass = -1;
    EXPECT_EQ (arp::vlPitch (e, cMaj9, 2, 0, 0), 59);
}

/** vlChoose exactly as the rule reads: every candidate, three pitches per event, doubles. */
void chooseByTheRule (const std::vector<arp::Ev>& evs,
                      const arp::Chord* prev,
                      int32_t prevTurn,
                      int32_t prevOctave,
                      const arp::Chord& chord,
                      const arp::Chord& home,
                      int range,
                      int32_t& turn,
                      int32_t& octave)
{
    turn = 0;
    octave = 0;
    const int n = arp::vlTones (chord).count;
    // The divisor for the averages below, so the list must not be empty.
    const double m = (double) evs.size();
    double best = 1e9;
    for (int32_t r = 0; r < n; ++r)
    {
        // The order settles ties: down and up pay the same 0.1, and the candidate seen first wins,
        // so unshifted comes before down and down before up.
        for (int32_t o : { 0, -1, 1 })
        {
            double movement = 0, sum = 0, homeSum = 0;
            int lowest = 999, highest = -999;
            for (const auto& e : evs)
            {
                const int p = arp::vlPitch (e, chord, range, r, o);
                // The same event is compared under both chords, and the distances are taken one by
                // one, so a rise in one voice cannot cancel a fall in another.
                if (prev != nullptr)
                    movement += std::abs (p - arp::vlPitch (e, *prev, range, prevTurn, prevOctave));
                sum += p;
                // Home is always measured at turn 0 and octave 0. This fixed point keeps a long
                // progression from drifting away by many small moves.
                homeSum += arp::vlPitch (e, home, range, 0, 0);
                lowest = std::min (lowest, p);
                highest = std::max (highest, p);
            }
            // Leaving 36..96 costs 40 at either end, which normally outweighs the rest. Home
            // distance is the difference of the two sums, so here opposite deviations do cancel.
            // For one event moved by 1 that also lies 1 from home, at turn 1 and octave -1, the
            // cost is 0.2 + 0.3 + 1 + 0.1 = 1.6.
            const double cost = 0.2 * r + (highest >= 97 ? 40 : 0) + (lowest < 36 ? 40 : 0)
                                + 0.3 * std::abs (homeSum - sum) / m + movement / m + (o != 0 ? 0.1 : 0);
            // A later candidate must win by more than rounding noise; without the margin, two
            // equal costs summed in doubles could swap the choice.
            if (cost < best - 1e-9)
            {
                best = cost;
                turn = r;
                octave = o;
            }
        }
    }
}

// There is no previous chord, so movement adds nothing. The winner averages 93.5 against home's
// 98: 0.3 x 4.5 + 0.4 + 0.1 = 1.85. Turn 1 an octave down plays 88 and 91 and costs 2.85, and turn
// 0 an octave down costs 3.7.
TEST (VlChoose, HighFirstChordTakesTheLeastMovingVoicingInRange)
{
    // C and E at octave 7 (96, 100) leave 36..96 at turn 0; turn 2 an octave down plays 91 and 96.
    std::vector<arp::Ev> evs { step (0), step (1) };
    for (auto& e : evs)
        e.oct = 4;
    const int32_t refs[] = { 0, 1 };
    int32_t turn = -5, octave = -5;
    arp::vlChoose (evs.data(), refs, 2, nullptr, 0, 0, cMajor, cMajor, 2, turn, octave);
    EXPECT_EQ (turn, 2);
    EXPECT_EQ (octave, -1);
}

TEST (VlChoose, NoReferencesOrNoTonesKeepTurnZero)
{
    const arp::Ev e = step (0);
    const int32_t ref = 0;
    // Starting from values other than 0 shows that the early exits write their outputs and do not
    // just return.
    int32_t turn = 3, octave = 1;
    arp::vlChoose (&e, &ref, 0, &cMajor, 1, 1, fMajor, cMajor, 2, turn, octave);
    EXPECT_EQ (turn, 0);
    EXPECT_EQ (octave, 0);
    turn = 3;
    arp::vlChoose (&e, &ref, 1, &cMajor, 1, 1, arp::Chord(), cMajor, 2, turn, octave);
    EXPECT_EQ (turn, 0);
}

TEST (VlChoose, AgreesWithTheRuleOnRandomProgressions)
{
    // The chooser works in exact integers from one ladder pass per turn; the rule's doubles
    // with their 1e-9 tie tolerance must pick the same voicing every time.
    Mulberry32 rng (99);
    const arp::Chord pool[] = { cMajor,
                                fMajor,
                                gMajor,
                                aMinor7,
                                cMaj9,
                                chordOfTones (2, { 0, 3, 7, 10, 14, 17 }),
                                chordOfTones (4, { 3, 7, 12 }),
                                chordOfTones (11, { 0, 1, 2, 5, 9, 13, 20, 23 }) };
    const int poolSize = (int) (sizeof (pool) / sizeof (pool[0]));
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<arp::Ev> evs ((size_t) rng.between (1, 12));
        std::vector<int32_t> refs;
        for (auto& e : evs)
        {
            // Goes below 0 and past the end of short ladders, so wrapping is exercised in both
            // directions.
            e.k = rng.between (-8, 20);
            e.oct = rng.chance (70) ? 0 : rng.between (-2, 3);
            e.resolve = rng.chance (20);
            e.pass = rng.chance (80) ? 0 : rng.between (-2, 2);
            // Every event is made a reference, because chooseByTheRule has no reference list and
            // averages over all events it is given.
            refs.push_back ((int32_t) refs.size());
        }
        const arp::Chord& chord = pool[rng.between (0, poolSize - 1)];
        const arp::Chord& home = pool[rng.between (0, poolSize - 1)];
        const arp::Chord* prev = rng.chance (85) ? &pool[rng.between (0, poolSize - 1)] : nullptr;
        // A turn is a rung of the previous chord's own ladder, so its limit comes from the voiced
        // tones, which can be fewer than the chord's tones.
        const int32_t prevTurn = prev != nullptr ? rng.between (0, arp::vlTones (*prev).count - 1) : 0;
        const int32_t prevOctave = rng.between (-1, 1);
        const int range = rng.between (1, 4);

        int32_t turn, octave, ruleTurn, ruleOctave;
        arp::vlChoose (
            evs.data(), refs.data(), (int) refs.size(), prev, prevTurn, prevOctave, chord, home, range, turn, octave);
        chooseByTheRule (evs, prev, prevTurn, prevOctave, chord, home, range, ruleTurn, ruleOctave);
        ASSERT_EQ (turn, ruleTurn) << "round " << round;
        ASSERT_EQ (octave, ruleOctave) << "round " << round;
    }
}

struct RefCase
{
    const char* what;
    std::vector<arp::Ev> evs;
    std::vector<int32_t> refs;
};

class VlReferencesTest : public ::testing::TestWithParam<RefCase>
{
};

arp::Ev flagged (int32_t bar, bool ant, int32_t pass)
{
    arp::Ev e = step (0, bar);
    e.ant = ant;
    e.pass = pass;
    return e;
}

TEST_P (VlReferencesTest, PicksTheFirstBarsPlainSteps)
{
    // vlReferences is given no capacity, so the buffer must have room for as many indices as a
    // list can have events.
    std::vector<int32_t> refs ((size_t) arp::maxEventsPerList);
    const int n = arp::vlReferences (GetParam().evs.data(), (int) GetParam().evs.size(), refs.data());
    refs.resize ((size_t) n);
    EXPECT_EQ (refs, GetParam().refs) << GetParam().what;
}

// The bar is settled first and the kind of event second. In the third row bar 0 has no plain step,
// so its passing step, index 1, is taken although bar 2 has a plain one. Anticipations come last,
// passing or not. Results are indices into the event list, and bar 8 lies outside the bars 0..7.
INSTANTIATE_TEST_SUITE_P (
    Table,
    VlReferencesTest,
    ::testing::Values (
        RefCase { "the lowest bar, wherever it is listed",
                  { flagged (3, false, 0), flagged (1, false, 0), flagged (1, false, 0) },
                  { 1, 2 } },
        RefCase { "anticipations and passing steps left out",
                  { flagged (0, true, 0), flagged (0, false, 1), flagged (0, false, 0) },
                  { 2 } },
        RefCase { "passing steps when nothing plain is left",
                  { flagged (0, true, 0), flagged (0, false, -1), flagged (2, false, 0) },
                  { 1 } },
        RefCase { "anticipations when nothing else is left", { flagged (0, true, 0), flagged (0, true, 2) }, { 0, 1 } },
        RefCase { "no event inside the idea", { flagged (8, false, 0) }, {} }),
    NameByWhat());

TEST (VlStep, FirstChordIsHomeAndLoopsRepeatFromMemory)
{
    const std::vector<arp::Ev> evs { step (0), step (1), step (2) };
    arp::VoiceState state;
    arp::vlStep (state, evs.data(), 3, cMajor, 2);
    EXPECT_TRUE (state.started);
    EXPECT_TRUE (arp::sameChord (state.homeChord, cMajor));
    EXPECT_EQ (state.turn, 0); // 48 52 55 sit in range: turn 0 octave 0 costs nothing
    EXPECT_EQ (state.octave, 0);

    arp::vlStep (state, evs.data(), 3, fMajor, 2);
    const int32_t fTurn = state.turn, fOctave = state.octave;
    // One entry each for C and F. The same count at the end of the test is what shows that the
    // repeats were recalled, since a fresh choice would have appended another entry.
    EXPECT_EQ (state.memoryCount, 2);

    // Holding F changes nothing; C and F again come from the memory without a new choice.
    arp::vlStep (state, evs.data(), 3, fMajor, 2);
    arp::vlStep (state, evs.data(), 3, cMajor, 2);
    EXPECT_EQ (state.turn, 0);
    EXPECT_EQ (state.octave, 0);
    arp::vlStep (state, evs.data(), 3, fMajor, 2);
    EXPECT_EQ (state.turn, fTurn);
    EXPECT_EQ (state.octave, fOctave);
    EXPECT_EQ (state.memoryCount, 2);
}

TEST (VlStep, MemoryHoldsTheSixteenNewestChords)
{
    const std::vector<arp::Ev> evs { step (0), step (1), step (2) };
    arp::VoiceState state;
    // Makes 17 different chords: twelve major ones on roots 0 to 11, then minor ones on roots 0 to
    // 4. That is one more than the memory holds, so C major, the first, falls out and the chord on
    // root 1 becomes the oldest.
    for (int32_t i = 0; i < 17; ++i)
        arp::vlStep (state, evs.data(), 3, chordOfTones (i % 12, { 0, i < 12 ? 4 : 3, 7 }), 2);
    ASSERT_EQ (state.memoryCount, arp::voiceMemorySize);
    EXPECT_TRUE (arp::sameChord (state.memory[0].chord, chordOfTones (1, { 0, 4, 7 })));

    // The dropped first chord is chosen afresh and appended as the newest.
    arp::vlStep (state, evs.data(), 3, cMajor, 2);
    EXPECT_EQ (state.memoryCount, arp::voiceMemorySize);
    EXPECT_TRUE (arp::sameChord (state.memory[arp::voiceMemorySize - 1].chord, cMajor));
    EXPECT_TRUE (arp::sameChord (state.memory[0].chord, chordOfTones (2, { 0, 4, 7 })));
}

TEST (VoicingWord, PacksTurnAndOctave)
{
    arp::VoiceState state;
    EXPECT_EQ (arp::voicingWord (state), 0u);
    state.started = true;
    state.prevChord = cMajor;
    state.turn = 2;
    state.octave = -1;
    // The word is 0x10000 for a voicing in use, plus the turn times 0x100, plus the octave plus 1.
    // Here that is 0x10000 + 0x200 + 0. The high bit keeps turn 0 at octave -1 distinct from the 0
    // of a state that has not started.
    EXPECT_EQ (arp::voicingWord (state), 0x10200u);
    state.octave = 1;
    EXPECT_EQ (arp::voicingWord (state), 0x10202u);
}

struct SetCase
{
    const char* what;
    arp::Chord chord;
    // Masks of absolute pitch classes, not of tones above the root: for root 2, the tones 4, 11
    // and 14 become 6, 1 and 4. Where the chord has no further tone to add, as with a triad, four
    // equals three.
    uint32_t three, four;
};

class VlSetTest : public ::testing::TestWithParam<SetCase>
{
};

TEST_P (VlSetTest, ColourSets)
{
    EXPECT_EQ (arp::vlSet (GetParam().chord), GetParam().three) << GetParam().what;
    EXPECT_EQ (arp::vlSet4 (GetParam().chord), GetParam().four) << GetParam().what;
}

// Pitch classes: C0 C#1 D2 Eb3 E4 F5 F#6 G7 Ab8 A9 Bb10 B11.
INSTANTIATE_TEST_SUITE_P (
    Table,
    VlSetTest,
    ::testing::Values (
        SetCase {
            "Am7: root third seventh, then the fifth", aMinor7, classesOf ({ 9, 0, 7 }), classesOf ({ 9, 0, 7, 4 }) },
        SetCase { "C9: 3-7-9, then the root",
                  chordOfTones (0, { 0, 4, 7, 10, 14 }),
                  classesOf ({ 4, 10, 2 }),
                  classesOf ({ 4, 10, 2, 0 }) },
        SetCase { "C6/9", chordOfTones (0, { 0, 4, 7, 9, 14 }), classesOf ({ 4, 9, 2 }), classesOf ({ 4, 9, 2, 0 }) },
        SetCase { "C6", chordOfTones (0, { 0, 4, 7, 9 }), classesOf ({ 0, 4, 9 }), classesOf ({ 0, 4, 9, 7 }) },
        SetCase { "Cadd9", chordOfTones (0, { 0, 4, 7, 14 }), classesOf ({ 4, 7, 2 }), classesOf ({ 4, 7, 2, 0 }) },
        SetCase { "C7sus4", chordOfTones (0, { 0, 5, 7, 10 }), classesOf ({ 0, 5, 10 }), classesOf ({ 0, 5, 10, 7 }) },
        SetCase { "Cm7b5: third, flat five, seventh",
                  chordOfTones (0, { 0, 3, 6, 10 }),
                  classesOf ({ 3, 6, 10 }),
                  classesOf ({ 3, 6, 10, 0 }) },
        SetCase { "Cdim: no seventh, the first three tones",
                  chordOfTones (0, { 0, 3, 6 }),
                  classesOf ({ 0, 3, 6 }),
                  classesOf ({ 0, 3, 6 }) },
        SetCase { "C triad", cMajor, classesOf ({ 0, 4, 7 }), classesOf ({ 0, 4, 7 }) },
        SetCase { "Cmaj9 over root D",
                  chordOfTones (2, { 0, 4, 7, 11, 14 }),
                  classesOf ({ 6, 1, 4 }),
                  classesOf ({ 6, 1, 4, 2 }) },
        SetCase { "Csus2 with seventh missing: the first three tones",
                  chordOfTones (0, { 0, 2, 7 }),
                  classesOf ({ 0, 2, 7 }),
                  classesOf ({ 0, 2, 7 }) }),
    NameByWhat());

std::vector<int32_t> pitchesOf (const arp::Note* notes, int n)
{
    std::vector<int32_t> p;
    for (int i = 0; i < n; ++i)
        p.push_back (notes[i].pitch);
    return p;
}

TEST (RealizeVL, CountedStepsUseColourSets)
{
    // Over Am7 the colour set is A C G: counting from G3 gives G A C; with the fourth tone E joins.
    std::vector<arp::Ev> evs;
    // Counting from G3 over A C G gives 55 57 60 and then G again at 67. Once E joins, 64 comes
    // before that G, so only the last pitch changes.
    for (int32_t k = 0; k < 4; ++k)
    {
        arp::Ev e = step (k, 0, 100 * k);
        e.tri = true;
        evs.push_back (e);
    }
    arp::Note out[16];
    arp::VoiceState state;
    int n = arp::realizeVL (state, evs.data(), 4, aMinor7, 2, out, 16, nullptr);
    EXPECT_EQ (pitchesOf (out, n), (std::vector<int32_t> { 55, 57, 60, 67 }));
    EXPECT_FALSE (state.started); // this branch leaves the voice state alone

    for (auto& e : evs)
        e.triFour = true;
    n = arp::realizeVL (state, evs.data(), 4, aMinor7, 2, out, 16, nullptr);
    EXPECT_EQ (pitchesOf (out, n), (std::vector<int32_t> { 55, 57, 60, 64 }));
}

TEST (VlTriPitch, CountsColourSetsOnlyForCountedStepsOverThreeOrMoreTones)
{
    arp::Ev e = step (1);
    EXPECT_EQ (arp::vlTriPitch (e, aMinor7, 2), arp::pitchFor (e, aMinor7, 2)); // not counted: stacked
    e.tri = true;
    EXPECT_EQ (arp::vlTriPitch (e, aMinor7, 2), 57); // G A C: the second is A
    e.k = 4;                                         // 4 mod (3 x range 1) = 1
    EXPECT_EQ (arp::vlTriPitch (e, aMinor7, 1), 57);
    // The event still has tri set and k 4 from the lines above, so what changes here is the chord
    // alone.
    const arp::Chord fifth = chordOfTones (0, { 0, 7 });
    EXPECT_EQ (arp::vlTriPitch (e, fifth, 2), arp::pitchFor (e, fifth, 2)); // two tones: plain counting
    // C3 C4 E4 counts its two distinct classes: k 4 wraps at 2 x 2 to k 0, C4.
    EXPECT_EQ (arp::vlTriPitch (e, chordOfTones (0, { 0, 12, 16 }), 2), 60);
}

TEST (RealizeVL, FixedEventPlaysLikePlainRealisationAndKeepsTheWord)
{
    std::vector<arp::Ev> plain { step (0), step (1, 0, 240), step (2, 1) };
    arp::VoiceState state;
    // The starting value lacks the in-use bit, so finding that bit set later proves that the word
    // was written.
    std::atomic<uint32_t> word { 0xDEAD };
    arp::Note out[16], expected[16];
    arp::realizeVL (state, plain.data(), 3, cMajor, 2, out, 16, &word);
    arp::realizeVL (state, plain.data(), 3, gMajor, 2, out, 16, &word);
    const uint32_t lastVoicing = word.load();
    EXPECT_NE (lastVoicing & arp::voicingInUse, 0u);

    std::vector<arp::Ev> withFix = plain;
    // The fixed event sits in bar 1, yet the comparison below covers bar 0 too: one fixed event
    // switches the whole list to plain realisation, not just its own bar.
    withFix[2].fix = true;
    const int n = arp::realizeVL (state, withFix.data(), 3, fMajor, 2, out, 16, &word);
    const int m = arp::realize (withFix.data(), 3, fMajor, 2, expected, 16);
    ASSERT_EQ (n, m);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ (out[i].pitch, expected[i].pitch);
        EXPECT_EQ (out[i].tick, expected[i].tick);
    }
    EXPECT_EQ (word.load(), lastVoicing);
}

TEST (RealizeVL, PlaysUnderTheTurnWithoutOctaveFit)
{
    // One event per bar at k 0 over C, first voiced at turn 0: every bar plays 48, no fitting.
    std::vector<arp::Ev> evs;
    // Bar 0's event is the single reference, so the voicing is chosen from one pitch and then
    // applied to all eight bars.
    for (int32_t bar = 0; bar < 8; ++bar)
        evs.push_back (step (0, bar));
    arp::VoiceState state;
    std::atomic<uint32_t> word { 0 };
    arp::Note out[16];
    int n = arp::realizeVL (state, evs.data(), 8, cMajor, 2, out, 16, &word);
    EXPECT_EQ (pitchesOf (out, n), std::vector<int32_t> (8, 48));
    EXPECT_EQ (word.load(), 0x10001u);

    // Then G: from C's 48 the nearest is B2 (turn 1, octave -1): 1 moved + 0.3 from home + 0.2 + 0.1,
    // below D3 (turn 2, octave -1: 3.1) and G2 (turn 0, octave -1: 6.6). Every bar plays it.
    n = arp::realizeVL (state, evs.data(), 8, gMajor, 2, out, 16, &word);
    EXPECT_EQ (pitchesOf (out, n), std::vector<int32_t> (8, 47));
    EXPECT_EQ (word.load(), 0x10100u);

    // Capacity limits the notes, bars in order.
    n = arp::realizeVL (state, evs.data(), 8, gMajor, 2, out, 3, &word);
    EXPECT_EQ (n, 3);
    EXPECT_EQ (out[2].tick, 2 * 1920);
}

TEST (RealizeVL, NothingForNoChordButTheWordIsStillPublished)
{
    const arp::Ev e = step (0);
    arp::VoiceState state;
    std::atomic<uint32_t> word { 0x1234 };
    arp::Note out[4];
    EXPECT_EQ (arp::realizeVL (state, &e, 1, arp::Chord(), 2, out, 4, &word), 0);
    // The state has not started, so its word is 0, and publishing it clears the old value. A
    // reader of the word therefore does not go on seeing a voicing when no chord is held.
    EXPECT_EQ (word.load(), 0u);
    EXPECT_FALSE (state.started);
    EXPECT_EQ (arp::realizeVL (state, nullptr, 1, cMajor, 2, out, 4, &word), 0);
    EXPECT_EQ (arp::realizeVL (state, &e, 1, cMajor, 2, nullptr, 4, &word), 0);
    // Calls that lack events or an output array must not take C as the home chord either, or later
    // choices would be measured from a chord that never sounded.
    EXPECT_FALSE (state.started);
}
} // namespace
