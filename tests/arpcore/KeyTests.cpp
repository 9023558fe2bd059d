#include "ArpCore/Key.h"

#include "TestChords.h"

#include <gtest/gtest.h>

using namespace testing_arp;

namespace
{
constexpr uint32_t cMajor = 0xAB5; // C D E F G A B

uint32_t maskOf (std::initializer_list<int32_t> classes)
{
    uint32_t m = 0;
    for (int32_t pc : classes)
        m |= 1u << pc;
    return m;
}

arp::KeyMemory memoryOf (std::initializer_list<std::vector<int32_t>> chords)
{
    arp::KeyMemory memory;
    for (const auto& notes : chords)
        memory.remember (arp::detectChord (notes.data(), (int) notes.size()));
    return memory;
}

TEST (KeyMemory, RemembersChangesOfThreeOrMoreClasses)
{
    arp::KeyMemory memory;
    memory.remember (chordOfNotes ({ 48, 52, 55 }));
    memory.remember (chordOfNotes ({ 60, 64, 67 })); // the same chord again: no entry
    memory.remember (chordOfNotes ({ 48, 55 }));     // two pitch classes: no entry
    memory.remember (arp::Chord());                  // no chord: no entry
    ASSERT_EQ (memory.count, 1);
    EXPECT_EQ (memory.masks[0], maskOf ({ 0, 4, 7 }));

    // C6 and Am7 share their notes but not their root: both are kept.
    memory.remember (chordOfNotes ({ 48, 52, 55, 57 }));
    memory.remember (chordOfNotes ({ 45, 48, 52, 55 }));
    ASSERT_EQ (memory.count, 3);
    EXPECT_EQ (memory.roots[1], 0);
    EXPECT_EQ (memory.roots[2], 9);
}

TEST (KeyMemory, KeepsTheNewestEight)
{
    arp::KeyMemory memory;
    for (int32_t root = 0; root < 10; ++root)
        memory.remember (chordOfNotes ({ 48 + root, 52 + root, 55 + root }));
    ASSERT_EQ (memory.count, arp::keyMemorySize);
    for (int i = 0; i < arp::keyMemorySize; ++i)
        EXPECT_EQ (memory.roots[i], i + 2);
}

struct KeyCase
{
    const char* what;
    std::vector<std::vector<int32_t>> chords;
    uint32_t key;
};

class KeyOfTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P (KeyOfTest, FindsTheLiveKey)
{
    arp::KeyMemory memory;
    for (const auto& notes : GetParam().chords)
        memory.remember (arp::detectChord (notes.data(), (int) notes.size()));
    EXPECT_EQ (arp::keyOf (memory), GetParam().key) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P (
    Table,
    KeyOfTest,
    ::testing::Values (
        KeyCase { "empty memory", {}, 0u },
        // C, F and G major all hold a C triad: only their shared notes pass.
        KeyCase { "C alone", { { 48, 52, 55 } }, maskOf ({ 0, 2, 4, 7, 9 }) },
        KeyCase { "C then G", { { 48, 52, 55 }, { 43, 47, 50 } }, maskOf ({ 0, 2, 4, 7, 9, 11 }) },
        KeyCase { "C F G", { { 48, 52, 55 }, { 53, 57, 60 }, { 43, 47, 50 } }, cMajor },
        // Only A harmonic minor (relative of C) holds A C E G# with its tonic triad, and C before it.
        KeyCase { "C then A C E G#", { { 48, 52, 55 }, { 45, 48, 52, 56 } }, cMajor },
        // E major plus its raised seventh holds A C E G# too, but C#m's triad never sounded.
        KeyCase { "A C E G# alone", { { 45, 48, 52, 56 } }, cMajor },
        // The run counts back from the newest chord: an old outsider is forgotten.
        KeyCase { "F# triad then C F G", { { 54, 58, 61 }, { 48, 52, 55 }, { 53, 57, 60 }, { 43, 47, 50 } }, cMajor },
        // No key holds a chromatic cluster: major keys are scored; C and Eb tie, the lower wins.
        KeyCase { "cluster C C# D", { { 48, 49, 50 } }, cMajor },
        KeyCase { "cluster C# D D#", { { 49, 50, 51 } }, arp::majorScaleMask (1) }),
    NameByWhat());

TEST (KeyOf, ScoredFallbackWeighsTheNewestChordsDouble)
{
    // Five chords: f = 1, so the oldest counts once and entries 1..4 twice.
    arp::KeyMemory memory;
    memory.count = 5;
    const uint32_t masks[5] = {
        maskOf ({ 6, 8, 10 }), maskOf ({ 0, 1, 2 }), maskOf ({ 0, 1, 2 }), maskOf ({ 0, 1, 2 }), maskOf ({ 0, 1, 2 })
    };
    const int32_t roots[5] = { 6, 0, 0, 0, 0 };
    for (int i = 0; i < 5; ++i)
    {
        memory.masks[i] = masks[i];
        memory.roots[i] = roots[i];
    }
    // Hand count, entry 0 once, entry 1 (= f) doubled at 12 per held class, entries 2..4 doubled at 10:
    //   C major:  -45 + 18 + 30 + 5 (root C)          =  8
    //   Eb major:   5 + 18 + 30 + 5 (C is Eb's minor) = 58
    //   C# major:  30 + 18 + 30                       = 78  (holds F# G# A# and C C#)
    EXPECT_EQ (arp::keyOf (memory), arp::majorScaleMask (1));
}

struct PassCase
{
    std::vector<int32_t> notes;
    uint32_t key, expected;
};

class KeyPassTest : public ::testing::TestWithParam<PassCase>
{
};

TEST_P (KeyPassTest, SetsThePassingSet)
{
    arp::Chord chord = arp::detectChord (GetParam().notes.data(), (int) GetParam().notes.size());
    arp::keyPass (chord, GetParam().key);
    EXPECT_EQ (chord.passMask, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Table,
                          KeyPassTest,
                          ::testing::Values (
                              // Am9 inside C major: every chord tone is in the key, so F passes.
                              PassCase { { 45, 48, 52, 55, 59 }, cMajor, cMajor },
                              // G# pushes out its neighbour G; F stays (its neighbour E is in the key).
                              PassCase { { 45, 48, 52, 56 }, cMajor, 0xB35 },
                              // D major in C: F# pushes out both F and G.
                              PassCase { { 50, 54, 57 }, cMajor, maskOf ({ 0, 2, 4, 6, 9, 11 }) },
                              // Bits above the twelve pitch classes are ignored.
                              PassCase { { 48, 52, 55 }, cMajor | 0xF000u, cMajor }));

TEST (FormChord, KeyOverrideDecidesButTheMemoryStillLearns)
{
    arp::KeyMemory memory;
    const int32_t cNotes[] = { 45, 48, 52, 56 };
    const uint32_t gMajor = arp::majorScaleMask (7);

    const arp::FormedChord formed = arp::formChord (cNotes, 4, memory, gMajor);
    EXPECT_EQ (formed.key, gMajor);
    EXPECT_EQ (memory.count, 1);
    arp::Chord expected = arp::detectChord (cNotes, 4);
    arp::keyPass (expected, gMajor);
    EXPECT_EQ (formed.chord.passMask, expected.passMask);

    // Auto: the remembered chords decide.
    const arp::FormedChord automatic = arp::formChord (cNotes, 4, memory, 0);
    EXPECT_EQ (automatic.key, cMajor);
    EXPECT_EQ (automatic.chord.passMask, 0xB35u);
}

TEST (FormChord, NoNotesPublishesTheRememberedKeyAndPassesNothing)
{
    arp::KeyMemory memory = memoryOf ({ { 48, 52, 55 }, { 53, 57, 60 }, { 43, 47, 50 } });
    const arp::FormedChord none = arp::formChord (nullptr, 0, memory, 0);
    EXPECT_FALSE (none.chord.valid);
    EXPECT_EQ (none.key, cMajor);
    EXPECT_EQ (none.chord.passMask, 0u);
    EXPECT_EQ (memory.count, 3);

    arp::KeyMemory empty;
    const int32_t single = 60;
    const arp::FormedChord lone = arp::formChord (&single, 1, empty, 0);
    EXPECT_TRUE (lone.chord.valid);
    EXPECT_EQ (lone.key, 0u); // nothing remembered yet, so no key and no passing set
    EXPECT_EQ (lone.chord.passMask, 0u);
}
} // namespace
