#include "ListenerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace listentest;

namespace
{
float chromaSum (const listen::BeatRecord& r)
{
    float s = 0.0f;
    for (float v : r.chroma)
        s += v;
    return s;
}

/** Plays beats 0..7 once (a 4-second loop at 120 bpm), each with the chord for it. */
void playLoopPass (listen::Listener& listener, const std::array<float, 60>& beatZero, const std::array<float, 60>& rest)
{
    for (int beat = 0; beat < 8; ++beat)
        analyseBeat (listener, beat, beat == 0 ? beatZero : rest);
}
} // namespace

TEST (ListenerChroma, HarmonicsAndTheNoiseFloorComeOutOfTheFrameChroma)
{
    auto listener = makeListener (48000.0);
    // A C2 with harmonics 1..5, weaker partials a semitone off in every octave as floor.
    std::array<float, 60> m {};
    for (int k = 0; k < 60; ++k)
        m[(size_t) k] = 0.002f;
    m[0] = 0.1f;     // C2
    m[12] += 0.05f;  // C3, 2nd
    m[19] += 0.033f; // G3, 3rd
    m[24] += 0.025f; // C4, 4th
    m[28] += 0.02f;  // E4, 5th
    listener->analyseFrame (0.5, true, m.data());

    const float* c = listener->lastFrameChroma();
    EXPECT_GT (c[0], 2.0f * c[7]); // the third harmonic's fifth is mostly gone
    EXPECT_GT (c[0], 2.0f * c[4]); // and the fifth harmonic's third
    EXPECT_EQ (c[1], 0.0f);        // the floor removed the rest
    const auto& r = listener->beatSlot (0);
    EXPECT_GT (r.bass[0], 0.0f);
    EXPECT_EQ (r.bass[7], 0.0f);
}

TEST (ListenerChroma, SilentAndEmptyFramesOnlyDecayAndCount)
{
    auto listener = makeListener (48000.0);
    const auto chord = magnitudesForChroma (chromaOf ({ 0, 4, 7 }));
    listener->analyseFrame (0.1, true, chord.data());
    const auto before = listener->beatSlot (0);

    const std::array<float, 60> zeros {};
    listener->analyseFrame (0.2, false, chord.data()); // no signal: magnitudes ignored
    listener->analyseFrame (0.3, true, zeros.data());  // signal but nothing measured
    const auto& after = listener->beatSlot (0);

    EXPECT_FLOAT_EQ (after.frames, (before.frames * 0.97f + 1.0f) * 0.97f + 1.0f);
    EXPECT_FLOAT_EQ (after.chroma[4], before.chroma[4] * 0.97f * 0.97f);
    EXPECT_FLOAT_EQ (after.tonal, before.tonal * 0.97f * 0.97f);
    EXPECT_EQ (after.passCount, before.passCount);
}

TEST (ListenerChroma, AHalfSilentBeatHasAboutHalfTheAverageChroma)
{
    auto listener = makeListener (48000.0);
    const auto chord = magnitudesForChroma (chromaOf ({ 0, 4, 7 }));
    for (int j = 0; j < 12; ++j)
    {
        listener->analyseFrame (0.0 + (j + 0.5) / 12.0, true, chord.data());
        listener->analyseFrame (1.0 + (j + 0.5) / 12.0, j % 2 == 0, chord.data());
    }
    const auto& full = listener->beatSlot (0);
    const auto& half = listener->beatSlot (1);
    const float ratio = (chromaSum (half) / half.frames) / (chromaSum (full) / full.frames);
    EXPECT_NEAR (ratio, 0.5f, 0.03f);
}

TEST (ListenerChroma, ALoopReplayingOtherMusicDropsTheOldEvidence)
{
    const auto c = magnitudesForChroma (chromaOf ({ 0, 4, 7 }));
    const auto cSharp = magnitudesForChroma (chromaOf ({ 1, 5, 8 }));
    const auto aMinor = magnitudesForChroma (chromaOf ({ 9, 0, 4 }));

    const struct
    {
        const char* label;
        const std::array<float, 60>* secondPass;
        bool changed;
        int resetAfterFrames; // frames of the second pass after which only it counts; 0 none
    } cases[] = {
        { "same chord", &c, false, 0 },
        { "no common note: the first frame fails the cosine", &cSharp, true, 1 },
        { "G dropped: the third frame finds it weak", &aMinor, true, 3 },
    };

    for (const auto& k : cases)
    {
        auto listener = makeListener (48000.0);
        playLoopPass (*listener, c, c);
        const float firstPassFrames = listener->beatSlot (0).frames;

        analyseBeat (*listener, 0, *k.secondPass);
        const auto& r = listener->beatSlot (0);
        EXPECT_EQ (r.changed, k.changed) << k.label;
        EXPECT_EQ (r.passCount, 12) << k.label;
        if (k.resetAfterFrames == 0)
        {
            EXPECT_GT (r.frames, firstPassFrames) << k.label; // evidence accumulates over passes
        }
        else
        {
            // Only frames since the reset count: frames equals the pass's own count.
            EXPECT_NEAR (r.frames, r.passFrames, 1e-4f) << k.label;
            EXPECT_EQ (r.chroma[7], 0.0f) << k.label; // the first pass's G is gone
        }
        EXPECT_FALSE (r.usePass) << k.label;
    }
}

TEST (ListenerChroma, TheBeatAfterAChangedOneTrustsItsNewPassUntilItsThirdFrame)
{
    auto listener = makeListener (48000.0);
    const auto c = magnitudesForChroma (chromaOf ({ 0, 4, 7 }));
    const auto fSharp = magnitudesForChroma (chromaOf ({ 6, 10, 1 }));
    for (int beat = 0; beat < 8; ++beat)
        analyseBeat (*listener, beat, c);

    analyseBeat (*listener, 0, fSharp); // beat 0 changed on its first frame
    ASSERT_TRUE (listener->beatSlot (0).changed);

    const auto cMajor7 = magnitudesForChroma (chromaOf ({ 0, 4, 7, 11 })); // close enough to pass the cosine
    listener->analyseFrame (1.05, true, cMajor7.data());
    EXPECT_TRUE (listener->beatSlot (1).usePass);
    EXPECT_FALSE (listener->beatSlot (1).changed);
    listener->analyseFrame (1.15, true, cMajor7.data());
    EXPECT_TRUE (listener->beatSlot (1).usePass);
    listener->analyseFrame (1.25, true, cMajor7.data());
    EXPECT_FALSE (listener->beatSlot (1).usePass);
}

TEST (ListenerChroma, RingSlotsWrapForNegativeNumbers)
{
    EXPECT_EQ (listen::Listener::wrap (-1, 512), 511);
    EXPECT_EQ (listen::Listener::wrap (-512, 512), 0);
    EXPECT_EQ (listen::Listener::wrap (-1025, 1024), 1023);
    EXPECT_EQ (listen::Listener::wrap (1024, 1024), 0);

    auto listener = makeListener (48000.0);
    EXPECT_EQ (listener->readHalf (0, 0).root, -1);  // halves[-1] is looked at: nothing there
    EXPECT_EQ (listener->readHalf (-3, 1).root, -1); // pre-roll halves hold nothing
    listener->analyseFrame (-0.5, true, magnitudesForChroma (chromaOf ({ 0, 4, 7 })).data());
    EXPECT_EQ (listener->framesAnalysed(), 0); // negative times are skipped
}
