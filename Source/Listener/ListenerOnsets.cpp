// Onsets and groove: a spectral-flux detector on the decimated side chain, and a
// histogram of its onsets over the 32 sixteenths of two bars.

#include "Listener.h"

#include <cmath>

namespace listen
{
namespace
{
constexpr int32_t hopsCap = 1000000000;
} // namespace

// Runs eight stages that double the block length from 2 to 256; the stage of length 8, for
// example, steps through the twiddle table by 32.
void Listener::transform256() noexcept
{
    // In-place radix-2 butterflies; the input was written in bit-reversed order.
    for (int len = 2; len <= onsetSize; len <<= 1)
    {
        const int halfLen = len / 2, stride = onsetSize / len;
        for (int start = 0; start < onsetSize; start += len)
        {
            for (int k = 0; k < halfLen; ++k)
            {
                const float wr = twiddleRe[k * stride], wi = twiddleIm[k * stride];
                const int a = start + k, b = a + halfLen;
                const float tr = fftRe[b] * wr - fftIm[b] * wi;
                const float ti = fftRe[b] * wi + fftIm[b] * wr;
                fftRe[b] = fftRe[a] - tr;
                fftIm[b] = fftIm[a] - ti;
                fftRe[a] += tr;
                fftIm[a] += ti;
            }
        }
    }
}

// Peaks are recognised one hop late: each call that completes a hop compares the previous flux
// with its two neighbours, so an onset is dated with fluxPrevTime.
void Listener::onsetStep (float y, int i) noexcept
{
    onsetSamples[onsetPos] = y;
    onsetPos = (onsetPos + 1) & (onsetSize - 1);
    if (onsetPhase++ != onsetHop - 1)
        return;
    onsetPhase = 0;

    // Musical time of the centre of the 256-sample frame.
    const double t =
        chunkHasTime ? chunkTime + (i / sampleRate - (onsetSize / 2) * decimation / sampleRate) * tempo / 60.0 : -1.0;

    for (int j = 0; j < onsetSize; ++j)
    {
        fftRe[bitReversed[j]] = onsetSamples[(onsetPos + j) & (onsetSize - 1)] * onsetWindow[j];
        fftIm[j] = 0.0f;
    }
    transform256();

    float spectrum[onsetBins];
    for (int k = 0; k < onsetBins; ++k)
        spectrum[k] = std::log1p (10.0f * std::sqrt (fftRe[k] * fftRe[k] + fftIm[k] * fftIm[k]));

    // The rise of each bin over the loudest of its five neighbours two frames ago.
    float flux = 0.0f;
    // The bounds leave room for k - 2 and k + 2. Taking the loudest neighbour keeps a partial that
    // drifts by up to two bins from counting as a rise.
    for (int k = 2; k <= onsetBins - 3; ++k)
    {
        float before = spectrumPrev2[k - 2];
        for (int n = k - 1; n <= k + 2; ++n)
            before = spectrumPrev2[n] > before ? spectrumPrev2[n] : before;
        const float rise = spectrum[k] - before;
        flux += rise > 0.0f ? rise : 0.0f;
    }

    for (int k = 0; k < onsetBins; ++k)
    {
        spectrumPrev2[k] = spectrumPrev[k];
        spectrumPrev[k] = spectrum[k];
    }

    fluxMean += (flux - fluxMean) * 0.01f;
    if (hopsSinceOnset < hopsCap)
        ++hopsSinceOnset;

    const bool peakBefore = fluxPrev > fluxPrev2 && fluxPrev >= flux && fluxPrev > 1.5f * fluxMean + 0.3f;
    // At 48000 Hz a hop is 256 input samples and 0.07 s is 3360, so the next onset needs at least
    // 14 hops.
    const bool spaced = (double) hopsSinceOnset * decimation * onsetHop > 0.07 * sampleRate;
    // Without a host position fluxPrevTime is -1, so no onset is counted and the groove stays as
    // it is.
    if (peakBefore && spaced && fluxPrevTime >= 0.0)
    {
        hopsSinceOnset = 0;
        if (onsetCount < 2147483647)
            ++onsetCount;

        // The decay is per onset, not per second; a slot's old weight halves after about 138
        // onsets.
        for (auto& h : histogram)
            h *= 0.995f;

        // Eight beats hold 32 slots: beat 9.25 gives 1.25 * 4 = slot 5. The modulo folds a late
        // 7.9, which rounds to 32, back to slot 0.
        const long slot = std::lround (std::fmod (fluxPrevTime, 8.0) * 4.0) % numGrooveSlots;
        const float weight = fluxPrev / (fluxMean > 0.001f ? fluxMean : 0.001f);
        histogram[slot] += weight < 3.0f ? weight : 3.0f;

        float highest = 0.0f;
        for (float h : histogram)
            highest = h > highest ? h : highest;
        for (int s = 0; s < numGrooveSlots; ++s)
            groove[s] = highest > 0.0f ? histogram[s] / highest : 0.0f;
    }

    fluxPrev2 = fluxPrev;
    fluxPrev = flux;
    fluxPrevTime = t;
}

} // namespace listen
