#pragma once

#include "ListenerTypes.h"

namespace listen
{

/** One chord template: the root plus up to three intervals. */
struct ChordTemplate
{
    int32_t intervalCount;
    int32_t intervals[3];
    float cost;              // simpler chords win a near tie
    int32_t reportedQuality; // what a reading of this template says
    int32_t family;          // same-root readings of one family do not compete for confidence
    bool seventh;            // has the seventh checks
    // Share of the mean of the other chord tones that the seventh must reach in the middle
    // register (MIDI 48..71). With a bright timbre the third's third harmonic and the fifth's
    // fifth land on a major seventh over a major third and on a minor seventh over a minor
    // third, an octave and more above the chord; a played seventh sounds among the chord's
    // own notes. Nothing low lands on the minor seventh of a major triad, so it needs less.
    float middleShare;
};

inline constexpr ChordTemplate chordTemplates[numTemplates] = {
    { 2, { 4, 7, 0 }, 0.00f, 0, 0, false, 0.0f },  // major
    { 2, { 3, 7, 0 }, 0.00f, 1, 1, false, 0.0f },  // minor
    { 3, { 4, 7, 10 }, 0.06f, 2, 0, true, 0.25f }, // seventh
    { 3, { 4, 7, 11 }, 0.07f, 3, 0, true, 0.6f },  // major seventh
    { 3, { 3, 7, 10 }, 0.06f, 4, 1, true, 0.6f },  // minor seventh
    { 2, { 5, 7, 0 }, 0.08f, 0, 2, false, 0.0f },  // suspended fourth
    { 2, { 3, 6, 0 }, 0.10f, 1, 3, false, 0.0f },  // diminished
    { 1, { 7, 0, 0 }, 0.12f, 0, 4, false, 0.0f },  // power chord
};

/** 1 for the minor templates (minor, minor seventh), else 0. */
inline constexpr int minorness (int templateNumber) noexcept
{
    return templateNumber == 1 || templateNumber == 4 ? 1 : 0;
}

/** Bonus for the bass on the root, times the root's share of the bass. */
inline constexpr float bassRootBonus = 0.16f;

/** How well chroma x fits template t on root r; `impossible` when it cannot be that chord.
    key, bass and middle (the chroma of MIDI 48..71) may be null; without middle the
    seventh is judged on x alone. middleOwn, when given, is per class the share of the
    middle register that is a note of its own rather than the bass's harmonics; it scales
    the seventh. */
float score (const float* x,
             int root,
             int templateNumber,
             const KeyMask* key,
             const float* bass,
             const float* middle = nullptr,
             const float* middleOwn = nullptr) noexcept;

/** 1 / (1 + e^-(11·lead + 0.2)): a score lead turned into a confidence. */
float confidenceOfLead (float lead) noexcept;

} // namespace listen
