#include "ListenerTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace listentest;

namespace
{
/** Both beats of half bar `half` hold the same chroma. */
listen::Reading readWholeHalf (listen::Listener& listener, int64_t half, const std::array<float, 12>& chroma)
{
    const auto m = magnitudesForChroma (chroma);
    analyseBeat (listener, 2 * half, m);
    analyseBeat (listener, 2 * half + 1, m);
    return listener.readHalf (half, -1);
}
} // namespace

TEST (ListenerScore, TemplatesKeyBonusAndBass)
{
    const auto c = chromaOf ({ 0, 4, 7 });
    listen::KeyMask cMajor;
    for (int p : { 0, 2, 4, 5, 7, 9, 11 })
        cMajor.in[p] = true;
    listen::KeyMask fSharpMajor;
    for (int p : { 6, 8, 10, 11, 1, 3, 5 })
        fSharpMajor.in[p] = true;

    const float plain = listen::score (c.data(), 0, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ (plain, 1.0f);
    EXPECT_NEAR (listen::score (c.data(), 0, 0, &cMajor, nullptr) - plain, 0.04f, 1e-6f);
    EXPECT_FLOAT_EQ (listen::score (c.data(), 0, 0, &fSharpMajor, nullptr), plain);

    float bass[12] = {};
    bass[0] = 2.0f;
    bass[7] = 2.0f;
    EXPECT_NEAR (listen::score (c.data(), 0, 0, nullptr, bass) - plain, 0.08f, 1e-6f); // 0.16 times half the bass

    // Outside notes cost 0.55 each, relative to the whole.
    const auto cWithF = chromaOf ({ 0, 4, 7, 5 });
    EXPECT_FLOAT_EQ (listen::score (cWithF.data(), 0, 0, nullptr, nullptr), (3.0f - 0.55f) / 4.0f);

    const std::array<float, 12> silence {};
    EXPECT_EQ (listen::score (silence.data(), 0, 0, nullptr, nullptr), listen::impossible);
    EXPECT_EQ (listen::score (c.data(), 12, 0, nullptr, nullptr), listen::impossible);
    EXPECT_EQ (listen::score (c.data(), 0, 8, nullptr, nullptr), listen::impossible);
}

TEST (ListenerScore, SeventhTemplatesNeedAStrongEnoughSeventhAndRoot)
{
    const struct
    {
        float seventh, root;
        bool possible;
    } cases[] = {
        { 0.33f, 1.0f, true },  // just above 0.32 of the mean of the other three
        { 0.31f, 1.0f, false }, // just below: the seventh is too weak
        { 1.0f, 0.55f, false }, // root below 0.6 of the mean of the others
        { 1.0f, 0.65f, true },
    };
    for (const auto& k : cases)
    {
        std::array<float, 12> x {};
        x[0] = k.root;
        x[4] = 1.0f;
        x[7] = 1.0f;
        x[10] = k.seventh;
        const bool possible = listen::score (x.data(), 0, 2, nullptr, nullptr) > -1e8f;
        EXPECT_EQ (possible, k.possible) << "seventh " << k.seventh << ", root " << k.root;
    }
}

TEST (ListenerScore, TheSeventhMustSoundAmongTheChordNotes)
{
    // Full chroma: every note at 1. Middle register: the other notes at 1, the seventh as given.
    const struct
    {
        int templateNumber, seventhClass;
        float middleSeventh;
        bool possible;
    } cases[] = {
        { 3, 11, 0.62f, true },                          // major seventh: 0.6 of the other notes' mean
        { 3, 11, 0.58f, false }, { 4, 10, 0.62f, true }, // minor seventh over a minor third: the same
        { 4, 10, 0.0f, false },  { 2, 10, 0.27f, true }, // the minor seventh of a major triad: 0.25 is enough
        { 2, 10, 0.23f, false },
    };
    for (const auto& k : cases)
    {
        const bool minorThird = k.templateNumber == 4;
        std::array<float, 12> x {}, middle {};
        for (int p : { 0, minorThird ? 3 : 4, 7 })
            x[(size_t) p] = middle[(size_t) p] = 1.0f;
        x[(size_t) k.seventhClass] = 1.0f;
        middle[(size_t) k.seventhClass] = k.middleSeventh;

        const bool possible = listen::score (x.data(), 0, k.templateNumber, nullptr, nullptr, middle.data()) > -1e8f;
        EXPECT_EQ (possible, k.possible) << "template " << k.templateNumber << ", middle " << k.middleSeventh;
        // Without the middle register only the full chroma counts.
        EXPECT_GT (listen::score (x.data(), 0, k.templateNumber, nullptr, nullptr), -1e8f);
    }
}

TEST (ListenerDecisions, ASeventhOnlyInTheHarmonicsAboveIsNoSeventh)
{
    // C3 E3 G3 with a B two octaves above the chord, where the harmonics of E and G land,
    // reads C; the same B among the chord's notes reads Cmaj7.
    const struct
    {
        const char* label;
        int bBand;
        int quality;
    } cases[] = {
        { "B5 above the chord", 47, 0 },
        { "B3 in the chord", 23, 3 },
    };
    for (const auto& k : cases)
    {
        std::array<float, 60> m {};
        for (int band : { 12, 16, 19, k.bBand })
            m[(size_t) band] = 1.0f;
        auto listener = makeListener (48000.0);
        analyseBeat (*listener, 0, m);
        analyseBeat (*listener, 1, m);
        const auto reading = listener->readHalf (0, -1);
        EXPECT_EQ (reading.root, 0) << k.label;
        EXPECT_EQ (reading.quality, k.quality) << k.label;
    }
}

TEST (ListenerDecisions, TheFifthAboveTheBassIsItsOwnHarmonic)
{
    // Band magnitudes: a bass note in the lowest octave, the chord above it, and on the class
    // a fifth above the bass what its third harmonic adds. The chord is named by its upper
    // notes; the bass only prefers the root it is on.
    const struct
    {
        const char* label;
        int bassBand;
        std::vector<std::pair<int, float>> bands;
        int root, quality;
    } cases[] = {
        { "G/B", 11, { { 19, 1.0f }, { 23, 1.0f }, { 26, 1.0f }, { 18, 0.8f } }, 7, 0 },      // not Bm
        { "C/E", 4, { { 12, 1.0f }, { 16, 1.0f }, { 19, 1.0f }, { 23, 1.2f } }, 0, 0 },       // not Cmaj7
        { "Bm over B", 11, { { 23, 1.0f }, { 26, 1.0f }, { 30, 1.0f } }, 11, 1 },             // keeps its fifth
        { "C over C", 0, { { 12, 1.0f }, { 16, 1.0f }, { 19, 1.0f }, { 21, 0.15f } }, 0, 0 }, // not Am
        // As a bass guitar sounds: its fifth above louder than the chord's notes.
        { "C/G, bass G2",
          7,
          { { 6, 0.05f }, { 8, 0.07f }, { 19, 1.0f }, { 24, 0.37f }, { 28, 0.13f }, { 26, 1.2f } },
          0,
          0 },
        { "G/B, bass B1",
          11,
          { { 0, 0.2f }, { 12, 0.08f }, { 14, 0.41f }, { 18, 0.82f }, { 19, 0.38f }, { 23, 0.78f } },
          7,
          0 },
        { "Fsus4 over F2", 5, { { 17, 1.0f }, { 22, 1.0f }, { 24, 1.0f } }, 5, 0 },
    };
    for (const auto& k : cases)
    {
        std::array<float, 60> m {};
        m[(size_t) k.bassBand] = 1.0f;
        for (const auto& [band, level] : k.bands)
            m[(size_t) band] = level;
        auto listener = makeListener (48000.0);
        analyseBeat (*listener, 0, m);
        analyseBeat (*listener, 1, m);
        const auto reading = listener->readHalf (0, -1);
        EXPECT_EQ (reading.root, k.root) << k.label;
        EXPECT_EQ (reading.quality, k.quality) << k.label;
    }
}

TEST (ListenerDecisions, ASeventhThatFadesOutOfTheFirstBeatIsThePreviousChord)
{
    // G B D on both beats of a half bar; the F on each beat as given. A pad's F from the chord
    // before rings into the first beat and fades; a played seventh holds or comes in late.
    const struct
    {
        const char* label;
        float firstF, secondF, secondChord;
        int quality;
    } cases[] = {
        { "F ringing on from the chord before", 1.0f, 0.35f, 1.0f, 0 },
        { "F held with the chord", 0.6f, 0.6f, 1.0f, 2 },
        { "F struck late, as in a broken chord", 0.1f, 1.0f, 1.0f, 2 },
        { "F fading with the whole chord", 1.0f, 0.2f, 0.4f, 2 },
    };
    for (const auto& k : cases)
    {
        auto first = chromaOf ({ 7, 11, 2 }), second = chromaOf ({ 7, 11, 2 }, k.secondChord);
        first[5] = k.firstF;
        second[5] = k.secondF;
        auto listener = makeListener (48000.0);
        analyseBeat (*listener, 0, magnitudesForChroma (first));
        analyseBeat (*listener, 1, magnitudesForChroma (second));
        const auto reading = listener->readHalf (0, -1);
        EXPECT_EQ (reading.root, 7) << k.label;
        EXPECT_EQ (reading.quality, k.quality) << k.label;
    }
}

TEST (ListenerDecisions, AChordWithoutAThirdTakesTheKeysThird)
{
    // Root and fifth only, with a faint major third such as the root's fifth harmonic leaves:
    // in A minor the key gives the third (A: minor; E, its dominant: major). A third that is
    // heard, or no key, keeps what is heard.
    const struct
    {
        const char* label;
        bool inAMinor;
        int root, fifth, majorThird;
        float thirdLevel;
        int quality;
    } cases[] = {
        { "A E in A minor", true, 9, 4, 1, 0.1f, 1 },
        { "E B in A minor", true, 4, 11, 8, 0.1f, 0 },
        { "A E C# heard in A minor", true, 9, 4, 1, 0.5f, 0 },
        { "A E without a key", false, 9, 4, 1, 0.1f, 0 },
    };
    for (const auto& k : cases)
    {
        auto listener = makeListener (48000.0);
        if (k.inAMinor)
        {
            const std::array<float, 12> chords[] = {
                chromaOf ({ 9, 0, 4 }), chromaOf ({ 2, 5, 9 }), chromaOf ({ 4, 8, 11 }), chromaOf ({ 9, 0, 4 })
            };
            for (int f = 0; f < 700; ++f)
                listener->analyseFrame (2.0 * f / 23, true, magnitudesForChroma (chords[(f / 23) % 4]).data());
            ASSERT_EQ (listener->key().keyRoot, 9) << k.label;
            ASSERT_TRUE (listener->key().keyMinor) << k.label;
        }
        auto chroma = chromaOf ({ k.root, k.fifth });
        chroma[(size_t) k.majorThird] = k.thirdLevel;
        const auto reading = readWholeHalf (*listener, 40, chroma);
        EXPECT_EQ (reading.root, k.root) << k.label;
        EXPECT_EQ (reading.quality, k.quality) << k.label;
    }
}

TEST (ListenerDecisions, ASuspendedFourthNeedsItsFifthAndNoFourthInTheBass)
{
    const struct
    {
        const char* label;
        std::vector<std::pair<int, float>> bands;
        int root;
    } cases[] = {
        // A2 under E3 A3 with a B4 from the harmonics of E: A, not Esus4 over its fourth.
        { "A E over A", { { 9, 1.0f }, { 16, 1.0f }, { 21, 1.0f }, { 35, 0.6f } }, 9 },
        // D3 A3 with a trace of E: D, not Asus4 without its fifth.
        { "D A, a trace of E", { { 14, 1.0f }, { 21, 1.0f }, { 16, 0.02f } }, 2 },
        // A real one keeps its name: C F G over C.
        { "Csus4 over C", { { 0, 1.0f }, { 12, 1.0f }, { 17, 1.0f }, { 19, 1.0f } }, 0 },
    };
    for (const auto& k : cases)
    {
        std::array<float, 60> m {};
        for (const auto& [band, level] : k.bands)
            m[(size_t) band] = level;
        auto listener = makeListener (48000.0);
        analyseBeat (*listener, 0, m);
        analyseBeat (*listener, 1, m);
        EXPECT_EQ (listener->readHalf (0, -1).root, k.root) << k.label;
    }
}

TEST (ListenerDecisions, ADiminishedTriadOverTheThirdBelowIsItsSeventhChord)
{
    // F# A C with a soft D (a broken D7/F# whose root comes last): D7; without the D the
    // diminished triad stays, reported as minor.
    const struct
    {
        float d;
        int root, quality;
    } cases[] = {
        { 0.3f, 2, 2 },
        { 0.0f, 6, 1 },
    };
    for (const auto& k : cases)
    {
        auto chroma = chromaOf ({ 6, 9, 0 });
        chroma[2] = k.d;
        auto listener = makeListener (48000.0);
        const auto reading = readWholeHalf (*listener, 0, chroma);
        EXPECT_EQ (reading.root, k.root) << "D at " << k.d;
        EXPECT_EQ (reading.quality, k.quality) << "D at " << k.d;
    }
}

TEST (ListenerDecisions, ChordsOfAWholeHalfBar)
{
    const struct
    {
        const char* label;
        std::array<float, 12> chroma;
        int root, quality;
    } cases[] = {
        { "C", chromaOf ({ 0, 4, 7 }), 0, 0 },
        { "Am", chromaOf ({ 9, 0, 4 }), 9, 1 },
        { "C7", chromaOf ({ 0, 4, 7, 10 }), 0, 2 },
        { "Cmaj7", chromaOf ({ 0, 4, 7, 11 }), 0, 3 },
        { "Dm7", chromaOf ({ 2, 5, 9, 0 }), 2, 4 },
        { "Csus4 reads major", chromaOf ({ 0, 5, 7 }), 0, 0 },
        { "Cdim reads minor", chromaOf ({ 0, 3, 6 }), 0, 1 },
        { "C5 reads major", chromaOf ({ 0, 7 }), 0, 0 },
        { "C7 with a weak B-flat reads C",
          []
          {
              auto x = chromaOf ({ 0, 4, 7 });
              x[10] = 0.3f;
              return x;
          }(),
          0,
          0 },
    };

    for (const auto& k : cases)
    {
        auto listener = makeListener (48000.0);
        const auto reading = readWholeHalf (*listener, 0, k.chroma);
        EXPECT_EQ (reading.root, k.root) << k.label;
        EXPECT_EQ (reading.quality, k.quality) << k.label;
        EXPECT_EQ (listener->halfSlot (0).reading.root, k.root) << k.label;
    }
}

TEST (ListenerDecisions, ACMajorTriadIsReadWithHighConfidenceAndItsNotes)
{
    auto listener = makeListener (48000.0);
    const auto reading = readWholeHalf (*listener, 0, chromaOf ({ 0, 4, 7 }));
    EXPECT_EQ (reading.root, 0);
    EXPECT_EQ (reading.quality, 0);
    EXPECT_GT (reading.confidence, 0.95f);
    EXPECT_EQ (reading.count, 3);
    EXPECT_EQ (reading.notes[0], 48);
    EXPECT_EQ (reading.notes[1], 52);
    EXPECT_EQ (reading.notes[2], 55);

    const auto seventh = listen::readingOfId (9 * 5 + 4); // Am7
    EXPECT_EQ (seventh.count, 4);
    EXPECT_EQ (seventh.notes[0], 57);
    EXPECT_EQ (seventh.notes[1], 60);
    EXPECT_EQ (seventh.notes[2], 64);
    EXPECT_EQ (seventh.notes[3], 67);
    EXPECT_EQ (listen::readingOfId (60).count, 0);
    EXPECT_EQ (listen::readingOfId (-1).root, -1);
}

TEST (ListenerDecisions, ANearTieKeepsThePreviousHalfBarsChord)
{
    // C scores 0.012 above A minor: within the 0.02 that keeps the previous choice.
    std::array<float, 12> nearTie {};
    nearTie[0] = 1.0f;
    nearTie[4] = 1.0f;
    nearTie[7] = 0.3f;
    nearTie[9] = 0.28f;

    const struct
    {
        const char* label;
        std::array<float, 12> before;
        int root;
    } cases[] = {
        { "after A minor", chromaOf ({ 9, 0, 4 }), 9 },
        { "after F# major", chromaOf ({ 6, 10, 1 }), 0 },
    };
    for (const auto& k : cases)
    {
        auto listener = makeListener (48000.0);
        readWholeHalf (*listener, 0, k.before);
        const auto reading = readWholeHalf (*listener, 1, nearTie);
        EXPECT_EQ (reading.root, k.root) << k.label;
    }
}

TEST (ListenerDecisions, EveryBeatLetsAClearBeatChangeTheChord)
{
    // Beat 0: C major. Beat 1: A minor over a ringing G. The half reads C.
    std::array<float, 12> beatTwo {};
    beatTwo[9] = 0.6f;
    beatTwo[0] = 0.6f;
    beatTwo[4] = 0.6f;
    beatTwo[7] = 0.3f;

    for (bool everyBeat : { false, true })
    {
        auto listener = makeListener (48000.0);
        listener->setEveryBeat (everyBeat);
        analyseBeat (*listener, 0, magnitudesForChroma (chromaOf ({ 0, 4, 7 })));
        analyseBeat (*listener, 1, magnitudesForChroma (beatTwo));

        const auto first = listener->readHalf (0, 0);
        EXPECT_EQ (first.root, 0) << everyBeat;

        const auto second = listener->readHalf (0, 1);
        EXPECT_EQ (second.root, everyBeat ? 9 : 0) << everyBeat;
        EXPECT_EQ (second.quality, everyBeat ? 1 : 0) << everyBeat;
        // The half keeps its first beat's reading for later lookups.
        EXPECT_EQ (listener->halfSlot (0).reading.root, 0) << everyBeat;
    }
}

TEST (ListenerDecisions, QuietOrThinEvidenceDecidesNothing)
{
    auto listener = makeListener (48000.0);
    readWholeHalf (*listener, 0, chromaOf ({ 0, 4, 7 }, 1.0f));
    // A twentieth of the loudest half so far is below 0.08 of the peak.
    const auto quiet = readWholeHalf (*listener, 1, chromaOf ({ 9, 0, 4 }, 0.05f));
    EXPECT_EQ (quiet.root, -1);
    EXPECT_EQ (listener->readHalf (5, -1).root, -1); // no records at all
}

TEST (ListenerDecisions, ThePeakDecaysWithAnalysedFramesNotWithCalls)
{
    auto listener = makeListener (48000.0);
    readWholeHalf (*listener, 0, chromaOf ({ 0, 4, 7 }));
    const float peak = listener->getPeak();
    for (int i = 0; i < 1000; ++i)
        listener->readHalf (0, 0);
    EXPECT_FLOAT_EQ (listener->getPeak(), peak);

    const std::array<float, 60> nothing {};
    listener->analyseFrame (40.0, false, nothing.data());
    EXPECT_FLOAT_EQ (listener->getPeak(), peak * 0.999f);
}
