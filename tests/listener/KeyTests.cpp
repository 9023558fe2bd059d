/*
 * Checks the key tracking by feeding it synthetic chroma instead of audio. Chord progressions go
 * frame by frame through a whole listener, and the key it ends on is compared with the expected
 * one. The other tests call the profile correlation and the tracker directly.
 */
#include "ListenerTestSupport.h"

#include <gtest/gtest.h>

using namespace listentest;

namespace
{
/** Plays a progression as frame chroma, one chord per half bar, for `seconds` of frames. */
listen::KeyTracker keyAfter (const std::vector<std::array<float, 12>>& progression, double seconds)
{
    auto listener = makeListener (48000.0);
    // Counts frames at 12000 / 512 = 23.4375 a second, so 30 seconds give 703 frames: 30 half bars
    // of 23 frames and 13 frames of the next.
    const int frames = (int) (seconds * 12000.0 / 512.0);
    const int framesPerHalf = 23;
    for (int f = 0; f < frames; ++f)
    {
        const auto& chord = progression[(size_t) (f / framesPerHalf) % progression.size()];
        const auto m = magnitudesForChroma (chord);
        // The first argument is the position in beats: 23 frames advance it by 2.0, so each chord
        // change falls on a half bar.
        listener->analyseFrame (2.0 * f / framesPerHalf, true, m.data());
    }
    return listener->key();
}
} // namespace

TEST (ListenerKey, ProgressionsGiveTheirKey)
{
    const struct
    {
        const char* label;
        std::vector<std::array<float, 12>> chords;
        int root;
        bool minor;
    } cases[] = {
        { "C Am F G",
          { chromaOf ({ 0, 4, 7 }), chromaOf ({ 9, 0, 4 }), chromaOf ({ 5, 9, 0 }), chromaOf ({ 7, 11, 2 }) },
          0,
          false },
        { "Am Dm E Am",
          { chromaOf ({ 9, 0, 4 }), chromaOf ({ 2, 5, 9 }), chromaOf ({ 4, 8, 11 }), chromaOf ({ 9, 0, 4 }) },
          9,
          true },
        { "D G A D",
          { chromaOf ({ 2, 6, 9 }), chromaOf ({ 7, 11, 2 }), chromaOf ({ 9, 1, 4 }), chromaOf ({ 2, 6, 9 }) },
          2,
          false },
    };
    for (const auto& k : cases)
    {
        const auto key = keyAfter (k.chords, 30.0);
        EXPECT_EQ (key.keyRoot, k.root) << k.label;
        EXPECT_EQ (key.keyMinor, k.minor) << k.label;
        EXPECT_GT (key.keyConf, 0.0f) << k.label;
        EXPECT_LE (key.keyConf, 1.0f) << k.label;

        listen::KeyMask mask;
        ASSERT_TRUE (key.mask (mask)) << k.label;
        int count = 0;
        for (bool in : mask.in)
            count += in ? 1 : 0;
        // A major or minor scale holds seven of the twelve pitch classes.
        EXPECT_EQ (count, 7) << k.label;
        EXPECT_TRUE (mask.in[k.root]) << k.label;
    }
}

TEST (ListenerKey, ProfilesAreKrumhanslKessler)
{
    EXPECT_FLOAT_EQ (listen::majorProfile[0], 6.35f);
    EXPECT_FLOAT_EQ (listen::majorProfile[7], 5.19f);
    EXPECT_FLOAT_EQ (listen::minorProfile[0], 6.33f);
    EXPECT_FLOAT_EQ (listen::minorProfile[3], 5.38f);

    // A profile correlates perfectly with itself at its own rotation, and flat chroma not at all.
    float rotated[12];
    // Moves the tonic to pitch class 5; the fifth, p = 7, wraps round to 0.
    for (int p = 0; p < 12; ++p)
        rotated[(p + 5) % 12] = listen::majorProfile[p];
    EXPECT_NEAR (listen::profileCorrelation (rotated, 5, listen::majorProfile), 1.0f, 1e-5f);
    const float flat[12] = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    // Flat input has no variance to divide by, so this demands an exact 0 and would fail on NaN.
    EXPECT_EQ (listen::profileCorrelation (flat, 0, listen::majorProfile), 0.0f);
}

TEST (ListenerKey, NoEvidenceKeepsNoKey)
{
    listen::KeyTracker key;
    const float flat[12] = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    for (int i = 0; i < 100; ++i)
        key.update (flat);
    // -1 means no key, and mask() must then refuse.
    EXPECT_EQ (key.keyRoot, -1);
    listen::KeyMask mask;
    EXPECT_FALSE (key.mask (mask));
}
