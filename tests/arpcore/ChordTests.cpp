/*
 * Checks the path from held notes to a chord, then the helpers that write its name, set its bass
 * and compare two chords. The detection and scale tests are tables with one test per row, so a
 * failure names its row. Detection rows send a note list through detectChord and compare the
 * outcome field by field. The setName and applyBass tests start from chords filled in by hand, so
 * a mistake in detection cannot hide one in the helper.
 */
#include "TestChords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace testing_arp;

namespace
{
struct DetectCase
{
    std::vector<int32_t> notes;
    const char* name;
    // Pitch class of the root, 0 to 11. It need not belong to the lowest note: 52 55 60 has E at
    // the bottom but root 0.
    int32_t root;
    // Semitones above the root's pitch class, ascending. A tone that sounds above an inverted bass
    // keeps its octave, so C/E is 4 7 12 and not 0 4 7.
    std::vector<int32_t> tones;
    arp::Scale scale;
};

class DetectChordTest : public ::testing::TestWithParam<DetectCase>
{
};

TEST_P (DetectChordTest, NamesRootTonesAndScale)
{
    const DetectCase& c = GetParam();
    const arp::Chord chord = arp::detectChord (c.notes.data(), (int) c.notes.size());
    EXPECT_TRUE (chord.valid);
    EXPECT_STREQ (chord.name, c.name);
    EXPECT_EQ (chord.root, c.root);
    EXPECT_EQ (tonesOf (chord), c.tones);
    // Both sides become vectors, so a scale that is too short or too long fails as well as one
    // with wrong steps.
    EXPECT_EQ (scaleOf (chord), std::vector<int32_t> (c.scale.begin(), c.scale.end()));
    // Detection knows no key. The passing set is filled later by keyPass, so it must still be zero
    // here.
    EXPECT_EQ (chord.passMask, 0u);
}

// The lowest note decides between names that share their pitch classes: 48 52 55 57 is C6, while
// 45 48 52 55 is Am7. The row index goes into the test name because "C", "C6" and "C?" each occur
// more than once and gtest needs unique names.
INSTANTIATE_TEST_SUITE_P (
    Table,
    DetectChordTest,
    ::testing::Values (
        DetectCase { { 48, 52, 55 }, "C", 0, { 0, 4, 7 }, arp::ION },
        DetectCase { { 52, 55, 60 }, "C/E", 0, { 4, 7, 12 }, arp::ION },
        // No quality fits on D, so C is tried and add9 fits; the ninth is the bass, only the root moves up.
        DetectCase { { 38, 48, 52, 55 }, "Cadd9/D", 0, { 4, 7, 12, 14 }, arp::ION },
        DetectCase { { 48, 52, 55, 57 }, "C6", 0, { 0, 4, 7, 9 }, arp::ION },
        DetectCase { { 45, 48, 52, 55 }, "Am7", 9, { 0, 3, 7, 10 }, arp::DOR },
        DetectCase { { 55, 52, 48, 57 }, "C6", 0, { 0, 4, 7, 9 }, arp::ION }, // any order
        DetectCase { { 48, 50, 55 }, "Csus2", 0, { 0, 2, 7 }, arp::MIX },
        DetectCase { { 43, 48, 50 }, "Gsus4", 7, { 0, 5, 7 }, arp::MIX },
        DetectCase { { 57, 60, 64 }, "Am", 9, { 0, 3, 7 }, arp::AEO },
        DetectCase { { 57, 60, 64, 71 }, "Amadd9", 9, { 0, 3, 7, 14 }, arp::DOR },
        DetectCase { { 47, 50, 53, 57 }, "Bm7b5", 11, { 0, 3, 6, 10 }, arp::LOC },
        DetectCase { { 43, 47, 50, 53, 57 }, "G9", 7, { 0, 4, 7, 10, 14 }, arp::MIX },
        DetectCase { { 52, 61, 68, 72 }, "C#mmaj7/E", 1, { 3, 7, 11, 12 }, arp::HARM },
        DetectCase { { 45, 48, 52, 55, 59, 62 }, "Am11", 9, { 0, 3, 7, 10, 14, 17 }, arp::DOR },
        DetectCase { { 48, 52, 55, 57, 62 }, "C6/9", 0, { 0, 4, 7, 9, 14 }, arp::ION },
        DetectCase { { 48, 48, 60, 52, 64, 55 }, "C", 0, { 0, 4, 7 }, arp::ION }, // doubled notes
        // Unnamed sets: the distances above the lowest note within two octaves.
        DetectCase { { 60 }, "C?", 0, { 0 }, arp::ION },
        DetectCase { { 48, 72 }, "C?", 0, { 0 }, arp::ION },
        DetectCase { { 48, 49, 50 }, "C?", 0, { 0, 1, 2 }, arp::ION },
        DetectCase { { 50, 57, 62, 71 }, "D?", 2, { 0, 7, 12, 21 }, arp::ION },
        // Notes outside MIDI are clamped, not read out of bounds.
        DetectCase { { -5, 4, 7 }, "C", 0, { 0, 4, 7 }, arp::ION }),
    [] (const auto& info) { return rowName (info.param.name, info.index); });

struct ScaleCase
{
    // The part of a chord name between the root and any slash. Empty means plain major, and "?"
    // marks a set without a name.
    const char* quality;
    arp::Scale scale;
};

class ScaleForTest : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P (ScaleForTest, PicksTheChordScale)
{
    EXPECT_EQ (arp::scaleFor (GetParam().quality), GetParam().scale) << GetParam().quality;
}

// An empty quality offers no characters for a test name, so that row is called "major" instead.
INSTANTIATE_TEST_SUITE_P (Table,
                          ScaleForTest,
                          ::testing::Values (ScaleCase { "", arp::ION },
                                             ScaleCase { "m", arp::AEO },
                                             ScaleCase { "7", arp::MIX },
                                             ScaleCase { "maj7", arp::ION },
                                             ScaleCase { "m7", arp::DOR },
                                             ScaleCase { "sus2", arp::MIX },
                                             ScaleCase { "sus4", arp::MIX },
                                             ScaleCase { "dim", arp::LOC },
                                             ScaleCase { "aug", arp::ION },
                                             ScaleCase { "6", arp::ION },
                                             ScaleCase { "m6", arp::AEO },
                                             ScaleCase { "9", arp::MIX },
                                             ScaleCase { "maj9", arp::ION },
                                             ScaleCase { "m9", arp::DOR },
                                             ScaleCase { "add9", arp::ION },
                                             ScaleCase { "madd9", arp::DOR },
                                             ScaleCase { "7sus4", arp::MIX },
                                             ScaleCase { "m7b5", arp::LOC },
                                             ScaleCase { "dim7", arp::LOC },
                                             ScaleCase { "mmaj7", arp::HARM },
                                             ScaleCase { "6/9", arp::ION },
                                             ScaleCase { "m11", arp::DOR },
                                             ScaleCase { "?", arp::ION }),
                          [] (const auto& info)
                          { return rowName (info.param.quality[0] ? info.param.quality : "major", info.index); });

TEST (DetectChord, EmptyListIsNoChord)
{
    const arp::Chord none = arp::detectChord (nullptr, 0);
    const arp::Chord zero;
    EXPECT_FALSE (none.valid);
    // Compares the whole object and not just the flag: no leftover name, tone or scale may remain
    // in a chord that came from no notes.
    EXPECT_EQ (std::memcmp (&none, &zero, sizeof (arp::Chord)), 0);

    // The count alone decides here. A readable note with a count of zero or below still gives no
    // chord.
    const int32_t one = 60;
    EXPECT_FALSE (arp::detectChord (&one, 0).valid);
    EXPECT_FALSE (arp::detectChord (&one, -3).valid);
}

TEST (DetectChord, LooksAtTheFirst128NotesOnly)
{
    // 128 copies of C E G, then a D that would make it Cadd9 if it were read.
    std::vector<int32_t> notes;
    // Repeats 48 52 55, so the limit is reached with only three different pitches and the name
    // stays a plain triad.
    for (int i = 0; i < 128; ++i)
        notes.push_back (i % 3 == 0 ? 48 : (i % 3 == 1 ? 52 : 55));
    notes.push_back (62);
    EXPECT_STREQ (arp::detectChord (notes.data(), (int) notes.size()).name, "C");
}

// A name is root, quality, then a slash and the bass, cut at fifteen characters. A null quality
// adds nothing, and a null bass drops the slash too.
TEST (SetName, AppendsBassAndNeverPassesFifteenCharacters)
{
    struct Case
    {
        const char *root, *quality, *bass, *expected;
    };
    // In the last row "Abmaj7/" takes 7 characters, which leaves 8 for the bass: "LongBass" fits
    // and "Name" is cut.
    const Case cases[] = {
        { "C#", "mmaj7", "Eb", "C#mmaj7/Eb" },
        { "C", "", nullptr, "C" },
        { "C", nullptr, "E", "C/E" },
        { "ABCDEFGHIJKLMN", "", "E", "ABCDEFGHIJKLMN/" },   // 14 long: the slash fits, the bass does not
        { "ABCDEFGHIJKLMNO", "q", "E", "ABCDEFGHIJKLMNO" }, // 15 long: nothing more
        { "ABCDEFGHIJKLMNOPQRS", "", nullptr, "ABCDEFGHIJKLMNO" },
        { "Ab", "maj7", "LongBassName", "Abmaj7/LongBass" },
    };
    for (const Case& c : cases)
    {
        arp::Chord chord;
        // Filling the buffer first exposes a missing terminator, which a zeroed buffer would hide.
        std::memset (chord.name, 'x', sizeof (chord.name));
        arp::setName (chord, c.root, c.quality, c.bass);
        EXPECT_STREQ (chord.name, c.expected);
        // Checked for short names too: even after "C" the last byte must have changed from 'x' to
        // zero.
        EXPECT_EQ (chord.name[arp::maxNameLength], '\0');
    }
}

// The bass counts as b semitones above the root, modulo 12. Tones below b move up an octave, and b
// itself is added at the bottom if the chord lacks it. For root 9 and bass 7, b is 10, so 0 3 7
// become 12 15 19 above the 10.
TEST (ApplyBass, InvertsOrAddsTheBass)
{
    struct Case
    {
        std::vector<int32_t> tones;
        int32_t root, bass;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        { { 0, 4, 7 }, 0, 4, { 4, 7, 12 } }, // a chord tone: inversion
        { { 0, 4, 7 }, 0, 7, { 7, 12, 16 } },
        { { 0, 4, 7 }, 0, 2, { 2, 4, 7, 12 } },        // not a chord tone: added below
        { { 0, 3, 7, 10 }, 9, 7, { 10, 12, 15, 19 } }, // bass G under A minor 7: b = 10
        { { 0, 4, 7 }, 0, 0, { 0, 4, 7 } },            // the root itself changes nothing
    };
    for (const Case& c : cases)
    {
        // Starts with the root and no tones. The loop below then appends them, with toneCount as
        // both write index and length.
        arp::Chord chord = chordOfTones (c.root, {});
        for (int32_t t : c.tones)
            chord.tones[chord.toneCount++] = t;
        arp::applyBass (chord, c.bass);
        EXPECT_EQ (tonesOf (chord), c.expected);
        // A new bass changes the order of the tones but never which note is the root.
        EXPECT_EQ (chord.root, c.root);
    }

    // A full chord takes no added bass, and nothing is written past its 25 tones.
    arp::Chord full = chordOfTones (0, {});
    // Fills the array to its limit with 3, 5, 7 and so on up to 51. Odd tones stay odd modulo 12,
    // so none of them can match the bass in another octave.
    for (int i = 0; i < arp::maxChordTones; ++i)
        full.tones[full.toneCount++] = 2 * i + 3; // odd tones only: bass 2 is not among them
    arp::applyBass (full, 2);
    EXPECT_EQ (full.toneCount, arp::maxChordTones);
    // If the bass had been put in front, this would be 2.
    EXPECT_EQ (full.tones[0], 3);
}

TEST (SameChord, ComparesRootAndTonesOnly)
{
    arp::Chord a = chordOfNotes ({ 48, 52, 55 });
    // A copy has equal root and tones. The passing set, scale and name are then changed one after
    // another, and none of them may count.
    arp::Chord b = a;
    b.passMask = 0x123;
    b.scale[2] = 3;
    std::strcpy (b.name, "other");
    EXPECT_TRUE (arp::sameChord (a, b));

    // The next two pairs differ in one respect each: C/E keeps root 0 but has tones 4 7 12, while
    // C# keeps tones 0 4 7 but has root 1.
    EXPECT_FALSE (arp::sameChord (a, chordOfNotes ({ 52, 55, 60 }))); // C/E: other tones
    EXPECT_FALSE (arp::sameChord (a, chordOfNotes ({ 49, 53, 56 }))); // C#: other root
    EXPECT_FALSE (arp::sameChord (a, arp::Chord()));
}
} // namespace
