#pragma once

#include "ListenerTypes.h"

namespace listen
{

// Krumhansl-Kessler probe-tone profiles, tonic first.
inline constexpr float majorProfile[12] = { 6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f,
                                            2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f };
inline constexpr float minorProfile[12] = { 6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f,
                                            2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f };

/** The key of the music, learned slowly from the frame chroma: a long-term chroma
    picks the best-fitting major scale, and the key profiles decide between that
    scale's major tonic and its relative minor. */
struct KeyTracker
{
    int32_t keyRoot = -1; // tonic 0..11, -1 none
    bool keyMinor = false;
    float keyConf = 0.0f;
    float keyChroma[12] = {};

    void reset() noexcept { *this = KeyTracker(); }

    /** Folds one frame's chroma in and decides the key again. */
    void update (const float* frameChroma) noexcept;

    /** The seven classes of the key, or false when there is no key to prefer. */
    bool mask (KeyMask& out) const noexcept;
};

/** Pearson correlation of chroma rotated to start at `start` with a profile; 0 without variance. */
float profileCorrelation (const float* chroma, int start, const float* profile) noexcept;

} // namespace listen
