/*
 * Rates how well twelve pitch-class strengths fit one chord template on one root, and turns a lead
 * between two scores into a confidence. score first rules out chords that cannot be there, then
 * weighs the strength on the chord's notes against the rest, and last adds small bonuses for the
 * key and the bass.
 */
#include "ChordScore.h"

#include <cmath>

namespace listen
{

float score (const float* x,
             int root,
             int templateNumber,
             const KeyMask* key,
             const float* bass,
             const float* middle,
             const float* middleOwn) noexcept
{
    if (root < 0 || root > 11 || templateNumber < 0 || templateNumber >= numTemplates)
        return impossible;

    float total = 0.0f;
    for (int p = 0; p < 12; ++p)
        total += x[p];
    // Written as a negation so that NaN is rejected too; the division by total below relies on it.
    if (! (total > 0.0f))
        return impossible;

    const auto& t = chordTemplates[templateNumber];
    int notes[4] = { root, 0, 0, 0 };
    const int noteCount = 1 + t.intervalCount;
    // Wraps past the octave: a minor seventh on root 9 gives the classes 9, 0, 4 and 7.
    for (int i = 0; i < t.intervalCount; ++i)
        notes[i + 1] = (root + t.intervals[i]) % 12;

    if (t.seventh)
    {
        const float r = x[notes[0]], third = x[notes[1]], fifth = x[notes[2]], seventh = x[notes[3]];
        // The seventh must reach 0.32 of the mean of the other three notes, and the root 0.6 of
        // the mean of its three. With root, third and fifth at 1, a seventh of 0.3 fails and 0.35
        // passes.
        if ((r + third + fifth) * 0.32f / 3.0f > seventh || r < (seventh + third + fifth) * 0.6f / 3.0f)
            return impossible;
        if (middle != nullptr)
        {
            const float heard = middle[notes[3]] * (middleOwn != nullptr ? middleOwn[notes[3]] : 1.0f);
            if (heard < t.middleShare * (middle[notes[0]] + middle[notes[1]] + middle[notes[2]]) / 3.0f)
                return impossible;
        }
    }

    // Template notes are distinct classes, so the other classes hold the rest of the total.
    float inside = 0.0f;
    for (int i = 0; i < noteCount; ++i)
        inside += x[notes[i]];
    const float outside = total - inside;

    // With 0.8 of the total inside and 0.2 outside, this gives 0.8 - 0.11 = 0.69, less the
    // template's cost. Dividing by total makes the score independent of loudness.
    float result = (inside - 0.55f * outside) / total - t.cost;

    if (key != nullptr)
    {
        bool allInKey = true;
        for (int i = 0; i < noteCount; ++i)
            allInKey = allInKey && key->in[notes[i]];
        if (allInKey)
            result += 0.04f;
    }

    if (bass != nullptr)
    {
        float bassTotal = 0.0f;
        for (int p = 0; p < 12; ++p)
            bassTotal += bass[p];
        if (bassTotal > 0.0f)
            result += bass[root] * bassRootBonus / bassTotal;
    }

    return result;
}

// A lead of 0 gives about 0.55, 0.1 about 0.79 and 0.2 about 0.92.
float confidenceOfLead (float lead) noexcept
{
    // exp overflows to infinity for hopeless leads, which correctly gives 0.
    return 1.0f / (1.0f + std::exp (-(11.0f * lead + 0.2f)));
}

} // namespace listen
