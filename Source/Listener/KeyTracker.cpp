/*
 * Follows the key of the music from a slowly moving average of its chroma. update folds each new
 * chroma into keyChroma, finds the major scale that fits best, decides between it and its relative
 * minor, and stores root, mode and confidence. mask then turns the stored key into the set of
 * scale notes.
 */
#include "KeyTracker.h"

#include <cmath>

namespace listen
{
namespace
{
constexpr int majorSteps[7] = { 0, 2, 4, 5, 7, 9, 11 };
constexpr int minorSteps[7] = { 0, 2, 3, 5, 7, 8, 10 };
// Each update moves the average 0.4 % of the way, so about 250 updates cover 63 % of a lasting
// change.
constexpr float learnRate = 0.004f;
} // namespace

// Pearson correlation, from -1 to 1, with the chroma rotated so that class start meets profile[0].
// A flat input has no variance and gives 0 instead of a division by zero.
float profileCorrelation (const float* chroma, int start, const float* profile) noexcept
{
    float meanX = 0.0f, meanY = 0.0f;
    for (int p = 0; p < 12; ++p)
    {
        meanX += chroma[(start + p) % 12];
        meanY += profile[p];
    }
    meanX /= 12.0f;
    meanY /= 12.0f;

    float xy = 0.0f, xx = 0.0f, yy = 0.0f;
    for (int p = 0; p < 12; ++p)
    {
        const float dx = chroma[(start + p) % 12] - meanX, dy = profile[p] - meanY;
        xy += dx * dy;
        xx += dx * dx;
        yy += dy * dy;
    }

    if (! (xx > 0.0f) || ! (yy > 0.0f))
        return 0.0f;
    return xy / std::sqrt (xx * yy);
}

void KeyTracker::update (const float* c) noexcept
{
    float lo = c[0], sum = 0.0f;
    for (int p = 0; p < 12; ++p)
    {
        lo = c[p] < lo ? c[p] : lo;
        sum += c[p];
    }
    // Halfway between the weakest class and the mean: with 0.2 and 0.6 the level is 0.4. Only what
    // rises above it counts towards the key.
    const float level = lo + 0.5f * (sum / 12.0f - lo);

    float k[12], squares = 0.0f;
    for (int p = 0; p < 12; ++p)
    {
        k[p] = c[p] - level > 0.0f ? c[p] - level : 0.0f;
        squares += k[p] * k[p];
    }
    const float norm = std::sqrt (squares);
    // Scaling to unit length gives loud and quiet passages equal weight. A silent or flat chroma
    // leaves the average as it was.
    if (norm > 0.000001f)
        for (int p = 0; p < 12; ++p)
            keyChroma[p] += (k[p] / norm - keyChroma[p]) * learnRate;

    float total = 0.0f;
    for (int p = 0; p < 12; ++p)
        total += keyChroma[p];

    float fit[12];
    int best = 0;
    for (int r = 0; r < 12; ++r)
    {
        float in = 0.0f;
        for (int step : majorSteps)
            in += keyChroma[(r + step) % 12];
        // Strength outside the scale counts double against it, so a fit is positive only when the
        // scale holds more than two thirds of the total.
        fit[r] = in - 2.0f * (total - in);
        if (fit[r] > fit[best])
            best = r;
    }

    float second = -1e30f;
    for (int r = 0; r < 12; ++r)
        if (r != best && fit[r] > second)
            second = fit[r];

    // With no scale fitting well enough, the earlier key and its confidence stay.
    if (! (fit[best] > 0.0f))
        return;

    // A major key and its relative minor share all seven notes, so the fit cannot separate them:
    // best 0 pairs with 9. The profiles decide, with 0.02 in favour of major in a near tie.
    const int relativeMinor = (best + 9) % 12;
    const float rMinor = profileCorrelation (keyChroma, relativeMinor, minorProfile);
    const float rMajor = profileCorrelation (keyChroma, best, majorProfile) + 0.02f;

    if (rMinor > rMajor)
    {
        keyRoot = relativeMinor;
        keyMinor = true;
    }
    else
    {
        keyRoot = best;
        keyMinor = false;
    }

    if (total > 0.0f)
    {
        // Twice the lead over the runner-up as a share of the total: a lead of 0.15 in a total of
        // 1 gives 0.3.
        const float conf = 2.0f * (fit[best] - second) / total;
        keyConf = conf < 0.0f ? 0.0f : (conf > 1.0f ? 1.0f : conf);
    }
    else
    {
        keyConf = 0.0f;
    }
}

bool KeyTracker::mask (KeyMask& out) const noexcept
{
    // Cleared first, so a caller that gets false does not keep an older key's notes.
    out = KeyMask();
    if (keyRoot < 0 || keyRoot > 11 || ! (keyConf > 0.0f))
        return false;

    for (int step : (keyMinor ? minorSteps : majorSteps))
        out.in[(keyRoot + step) % 12] = true;
    return true;
}

} // namespace listen
