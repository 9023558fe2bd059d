// Frame chroma and the beat records: harmonics and a per-octave noise floor taken
// out of the band magnitudes, the chroma summed per beat of the host's timeline,
// and the change tests that drop old evidence when a loop plays other music.

#include "Listener.h"

#include <algorithm>
#include <cmath>

namespace listen
{
namespace
{
constexpr float recordDecay = 0.97f;
constexpr float peakDecay = 0.999f;

float lengthOf (const float* v) noexcept
{
    float squares = 0.0f;
    for (int p = 0; p < 12; ++p)
        squares += v[p] * v[p];
    return std::sqrt (squares);
}

float maximumOf (const float* v) noexcept
{
    float m = v[0];
    for (int p = 1; p < 12; ++p)
        m = v[p] > m ? v[p] : m;
    return m;
}

/** A pitch class that was prominent before is weak now. */
bool lostProminentClass (const float* older, const float* now) noexcept
{
    const float olderMax = maximumOf (older), nowMax = maximumOf (now);
    if (! (olderMax > 0.0f) || ! (nowMax > 0.0f))
        return false;
    for (int p = 0; p < 12; ++p)
        if (older[p] >= 0.5f * olderMax && now[p] < 0.25f * nowMax)
            return true;
    return false;
}

int64_t floorDiv2 (int64_t v) noexcept { return v >= 0 ? v / 2 : -((-v + 1) / 2); }
} // namespace

void Listener::frameChromaOf (const float* m, float* chroma, float* bass, float* middle, float& tonalSum) const noexcept
{
    float h[numBands];
    for (int k = 0; k < numBands; ++k)
        h[k] = m[k];

    // Below about G2 a semitone is less than the long window's main lobe, so a bass note also
    // shows on its neighbours; take out what each neighbour's level explains.
    for (int k = 0; k < lowOctaveBands; ++k)
    {
        const float below = k > 0 ? m[k - 1] : 0.0f;
        const float leak = neighbourLeak[k][0] * below + neighbourLeak[k][1] * m[k + 1];
        h[k] -= std::min (h[k], leak);
    }

    // Harmonic suppression, low to high, so a lowered band lowers its own harmonics less.
    for (int k = 0; k <= 40; ++k)
    {
        h[k + 19] -= std::min (0.6f * h[k + 19], 0.45f * h[k]); // third harmonic
        if (k <= 31)
            h[k + 28] -= std::min (0.6f * h[k + 28], 0.25f * h[k]); // fifth harmonic
    }

    float v[numBands];
    for (int o = 0; o < 5; ++o)
    {
        float octave[12];
        for (int p = 0; p < 12; ++p)
            octave[p] = h[12 * o + p];
        std::nth_element (octave, octave + 6, octave + 12); // the upper median
        const float floorLevel = 2.0f * octave[6];
        for (int p = 0; p < 12; ++p)
        {
            const float above = h[12 * o + p] - floorLevel;
            v[12 * o + p] = above > 0.0f ? above : 0.0f;
        }
    }

    tonalSum = 0.0f;
    for (int k = 0; k < numBands; ++k)
        tonalSum += v[k];
    for (int p = 0; p < 12; ++p)
    {
        chroma[p] = std::sqrt (v[p] + v[12 + p] + v[24 + p] + v[36 + p] + v[48 + p]);
        bass[p] = std::sqrt (v[p]);
        middle[p] = std::sqrt (v[12 + p] + v[24 + p]);
    }
}

void Listener::emptyHalfOf (int64_t beat) noexcept
{
    const int64_t half = floorDiv2 (beat);
    auto& record = halves[wrap (half, numHalfRecords)];
    if (record.half == half)
        record = HalfRecord();
}

void Listener::analyseFrame (double time, bool signal, const float* m) noexcept
{
    if (! (time >= 0.0) || ! std::isfinite (time))
        return;

    const auto beat = (int64_t) std::floor (time);
    BeatRecord& r = beats[wrap (beat, numBeatRecords)];
    if (r.beat != beat)
    {
        r = BeatRecord();
        r.beat = beat;
    }

    analysisClock += hopSize / decimatedRate;
    ++analysedFrames;
    // Decays with analysed audio, never with calls, so the host's block size changes nothing.
    peak *= peakDecay;

    const double passGap = 60.0 / tempo + 0.5;
    const bool newPass = analysisClock - r.lastUpdate > passGap;
    r.lastUpdate = analysisClock;

    if (newPass)
    {
        r.hadData = r.frames > 1.5f;
        r.changed = false;
        r.prevPassCount = r.passCount;
        for (int p = 0; p < 12; ++p)
        {
            r.prevFirstChroma[p] = r.firstChroma[p];
            r.firstChroma[p] = 0.0f;
            r.passChroma[p] = 0.0f;
            r.passMiddle[p] = 0.0f;
        }
        r.passFrames = r.passTonal = r.passRaw = 0.0f;
        r.passCount = 0;

        // The beat before already found other music in this pass: trust this pass alone.
        const BeatRecord& before = beats[wrap (beat - 1, numBeatRecords)];
        r.usePass =
            r.hadData && before.beat == beat - 1 && before.changed && analysisClock - before.lastUpdate < passGap;
    }

    r.frames = r.frames * recordDecay + 1.0f;
    r.passFrames = r.passFrames * recordDecay + 1.0f;
    for (int p = 0; p < 12; ++p)
    {
        r.chroma[p] *= recordDecay;
        r.bass[p] *= recordDecay;
        r.passChroma[p] *= recordDecay;
        r.middle[p] *= recordDecay;
        r.passMiddle[p] *= recordDecay;
    }
    r.tonal *= recordDecay;
    r.raw *= recordDecay;
    r.passTonal *= recordDecay;
    r.passRaw *= recordDecay;

    if (! signal || m == nullptr)
        return; // silence lowers the average chroma of the beat

    float rawSum = 0.0f;
    for (int k = 0; k < numBands; ++k)
        rawSum += m[k];
    if (! (rawSum > 0.0f))
        return;

    float c[12], b[12], mid[12], tonalSum = 0.0f;
    frameChromaOf (m, c, b, mid, tonalSum);

    // First signal frame of a pass over a record with evidence: is it the same music?
    if (r.passCount == 0 && r.frames > 1.5f)
    {
        const float frameLength = lengthOf (c);
        if (frameLength > 0.0f)
        {
            float dot = 0.0f;
            for (int p = 0; p < 12; ++p)
                dot += r.chroma[p] * c[p];
            const float recordLength = lengthOf (r.chroma);
            if (! (recordLength > 0.0f) || 0.5f * recordLength * frameLength > dot)
            {
                emptyHalfOf (beat);
                const double lastUpdate = r.lastUpdate;
                r = BeatRecord();
                r.beat = beat;
                r.lastUpdate = lastUpdate;
                r.frames = 1.0f;
                r.passFrames = 1.0f;
                r.changed = true;
            }
        }
    }

    const int countBefore = r.passCount;
    for (int p = 0; p < 12; ++p)
    {
        r.bass[p] += b[p];
        r.chroma[p] += c[p];
        r.passChroma[p] += c[p];
        r.middle[p] += mid[p];
        r.passMiddle[p] += mid[p];
        if (countBefore < 3)
            r.firstChroma[p] += c[p];
    }
    r.tonal += tonalSum;
    r.passTonal += tonalSum;
    r.raw += rawSum;
    r.passRaw += rawSum;
    r.passCount = countBefore + 1;

    // Later change tests: a prominent class of the older evidence has gone weak.
    bool changedNow = false;
    if (r.passCount == 3 && r.hadData && r.prevPassCount >= 3)
    {
        changedNow = lostProminentClass (r.prevFirstChroma, r.firstChroma);
    }
    else if (r.hadData && countBefore == std::max (r.prevPassCount, 5) - 2)
    {
        float older[12];
        for (int p = 0; p < 12; ++p)
            older[p] = r.chroma[p] - r.passChroma[p];
        changedNow = lostProminentClass (older, r.passChroma);
    }

    if (changedNow)
    {
        emptyHalfOf (beat);
        for (int p = 0; p < 12; ++p)
        {
            r.chroma[p] = r.passChroma[p];
            r.middle[p] = r.passMiddle[p];
        }
        r.frames = r.passFrames;
        r.tonal = r.passTonal;
        r.raw = r.passRaw;
        r.hadData = false;
        r.changed = true;
    }

    if (r.passCount >= 3)
        r.usePass = false;

    for (int p = 0; p < 12; ++p)
        frameChroma[p] = c[p];
    keyTracker.update (c);

    const int64_t half = (int64_t) std::floor (time / 2.0);
    const Reading reading = readHalf (half, (int) (beat - 2 * half));
    if (reading.hasRoot())
        current = reading;
}

} // namespace listen
