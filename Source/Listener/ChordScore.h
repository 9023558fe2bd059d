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
};

inline constexpr ChordTemplate chordTemplates[numTemplates] = {
    { 2, { 4, 7, 0 }, 0.00f, 0, 0, false }, // major
    { 2, { 3, 7, 0 }, 0.00f, 1, 1, false }, // minor
    { 3, { 4, 7, 10 }, 0.06f, 2, 0, true }, // seventh
    { 3, { 4, 7, 11 }, 0.07f, 3, 0, true }, // major seventh
    { 3, { 3, 7, 10 }, 0.06f, 4, 1, true }, // minor seventh
    { 2, { 5, 7, 0 }, 0.08f, 0, 2, false }, // suspended fourth
    { 2, { 3, 6, 0 }, 0.10f, 1, 3, false }, // diminished
    { 1, { 7, 0, 0 }, 0.12f, 0, 4, false }, // power chord
};

/** 1 for the minor templates (minor, minor seventh), else 0. */
inline constexpr int minorness (int templateNumber) noexcept
{
    return templateNumber == 1 || templateNumber == 4 ? 1 : 0;
}

/** How well chroma x fits template t on root r; `impossible` when it cannot be that chord.
    key and bass may be null. */
float score (const float* x, int root, int templateNumber, const KeyMask* key, const float* bass) noexcept;

/** 1 / (1 + e^-(11·lead + 0.2)): a score lead turned into a confidence. */
float confidenceOfLead (float lead) noexcept;

} // namespace listen
