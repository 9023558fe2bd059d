// The front end: mono mix, low-pass and decimation, the decimated ring, the frames
// and their 60 resonators, the free clock, and the signal detector.

#include "Listener.h"

#include <cmath>

namespace listen
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float signalPower = 0.0001f;
// Larger than any silenceLimit that prepare can set (6,000,000 samples at the highest rate), so
// silentSamples starting here reads as no signal until something is heard. The count also stops
// here.
constexpr int64_t longSilent = int64_t (1) << 40;
constexpr double lowestRate = 1000.0, highestRate = 4000000.0;

// NaN, infinite, zero and negative tempos become 120, while a positive but extreme one is only
// clamped: -5 gives 120, 5 gives 20 and 900 gives 400.
double sanitisedTempo (double bpm) noexcept
{
    if (! std::isfinite (bpm) || bpm <= 0.0)
        return 120.0;
    return bpm < 20.0 ? 20.0 : (bpm > 400.0 ? 400.0 : bpm);
}
} // namespace

Listener::Listener() noexcept { prepare (44100.0); }

double Listener::bandFrequency (int k) noexcept { return 440.0 * std::pow (2.0, (k - band440) / 12.0); }

void Listener::setTempo (double bpm) noexcept { tempo = sanitisedTempo (bpm); }

bool Listener::hasSignal() const noexcept { return power > signalPower || silentSamples < silenceLimit; }

// Derives the rate-dependent sizes, filter and tables from one sample rate, then clears the
// running state, since samples gathered at the old rate do not fit the new tables. Clearing also
// puts tempo back to 120 until it is set again.
void Listener::prepare (double newSampleRate) noexcept
{
    double sr = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 44100.0;
    sr = sr < lowestRate ? lowestRate : (sr > highestRate ? highestRate : sr);

    sampleRate = sr;
    // The nearest whole ratio to 12 kHz: 48000 gives 4 and exactly 12000 Hz, 44100 also gives 4
    // but 11025 Hz. Below 6000 Hz it would round to 0, hence the floor of 1 before it is used as a
    // divisor.
    decimation = (int32_t) std::lround (sr / targetRate);
    decimation = decimation < 1 ? 1 : decimation;
    decimatedRate = sr / decimation;
    silenceLimit = std::llround (1.5 * sr);

    // Windowed-sinc low-pass below the decimated rate's Nyquist, unit gain at 0 Hz.
    const double cutoff = 0.45 * decimatedRate / sr;
    double taps[lowPassTaps], sum = 0.0;
    for (int k = 0; k < lowPassTaps; ++k)
    {
        const int m = k - lowPassTaps / 2;
        // The sinc is 0/0 at the centre tap, so its limit 2 * cutoff is used there. cutoff is a
        // fraction of the input rate: 0.1125 at a decimation of 4.
        const double ideal = m == 0 ? 2.0 * cutoff : std::sin (2.0 * pi * cutoff * m) / (pi * m);
        taps[k] = ideal * (0.54 - 0.46 * std::cos (2.0 * pi * k / (lowPassTaps - 1)));
        sum += taps[k];
    }
    for (int k = 0; k < lowPassTaps; ++k)
        lowPass[k] = (float) (taps[k] / sum);

    for (int i = 0; i < ringSize; ++i)
        windowLong[i] = (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / (ringSize - 1)));
    for (int i = 0; i < shortSize; ++i)
        windowShort[i] = (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / (shortSize - 1)));
    for (int i = 0; i < onsetSize; ++i)
        onsetWindow[i] = (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / onsetSize));

    // Tuned to the actual decimated rate, not targetRate; otherwise at 44100 Hz each band would
    // land about 8 percent flat, more than a semitone.
    for (int k = 0; k < numBands; ++k)
        coefficients[k] = (float) (2.0 * std::cos (2.0 * pi * bandFrequency (k) / decimatedRate));

    // How much of a tone on a neighbouring band the long window lets into each band of the
    // lowest octave: the Hann kernel |sinc(d) / (1 - d^2)| at the neighbour's distance d in bins.
    const double binWidth = decimatedRate / ringSize;
    for (int k = 0; k < lowOctaveBands; ++k)
        for (int side = 0; side < 2; ++side)
        {
            const int j = k + (side == 0 ? -1 : 1);
            if (j < 0)
            {
                neighbourLeak[k][side] = 0.0f;
                continue;
            }
            const double d = std::abs (bandFrequency (j) - bandFrequency (k)) / binWidth;
            const double sinc = std::sin (pi * d) / (pi * d);
            const double rest = 1.0 - d * d;
            neighbourLeak[k][side] =
                (float) (std::abs (rest) < 1e-6 ? 0.5 : std::abs (sinc / rest)); // 0.5 is its limit at one bin
        }

    // Transform tables: twiddle e^(-2πi·j/256) and the bit-reversed order.
    for (int j = 0; j < onsetSize / 2; ++j)
    {
        twiddleRe[j] = (float) std::cos (2.0 * pi * j / onsetSize);
        twiddleIm[j] = (float) -std::sin (2.0 * pi * j / onsetSize);
    }
    for (int i = 0; i < onsetSize; ++i)
    {
        // Reverses the eight bits of i, so 1 maps to 128 and 3 to 192; transform256 relies on its
        // input being stored in this order.
        int r = 0;
        for (int bit = 0; bit < 8; ++bit)
            r |= ((i >> bit) & 1) << (7 - bit);
        bitReversed[i] = (uint8_t) r;
    }

    clearState();
}

void Listener::clearState() noexcept
{
    for (auto& v : lowPassHistory)
        v = 0.0f;
    lowPassPos = 0;
    decimationPhase = 0;
    for (auto& v : decimated)
        v = 0.0f;
    decimatedPos = 0;
    hopPhase = 0;
    framePending = false;
    frameSignal = false;
    nextBand = 0;
    stepCalls = 0;
    frameTime = 0.0;
    frameTempo = 120.0;
    for (auto& v : magnitudes)
        v = 0.0f;

    for (auto& r : beats)
        r = BeatRecord();
    for (auto& r : halves)
        r = HalfRecord();
    peak = 0.0f;
    freeClock = 0.0;
    analysisClock = 0.0;
    current = Reading();
    keyTracker.reset();
    for (auto& v : frameChroma)
        v = 0.0f;
    analysedFrames = 0;

    power = 0.0f;
    silentSamples = longSilent;

    for (auto& v : onsetSamples)
        v = 0.0f;
    for (auto& v : spectrumPrev)
        v = 0.0f;
    for (auto& v : spectrumPrev2)
        v = 0.0f;
    onsetPos = 0;
    onsetPhase = 0;
    fluxMean = 0.0f;
    fluxPrev = 0.0f;
    fluxPrev2 = 0.0f;
    fluxPrevTime = -1.0;
    hopsSinceOnset = 1000;
    for (auto& v : histogram)
        v = 0.0f;
    for (auto& v : groove)
        v = 0.0f;
    onsetCount = 0;

    chunkHasTime = false;
    chunkTime = -1.0;
    tempo = 120.0;
    everyBeat = false;
}

// Mixes the block to mono in chunks and runs every sample through processSample. When listening is
// off or nothing is connected, no audio is consumed and the filters and the reading stay as they
// were, but the status is still published.
void Listener::feed (const Block& block, const SharedFields& shared) noexcept
{
    everyBeat = block.everyBeat;

    const bool connected = block.connected && block.channels != nullptr && block.numChannels > 0;

    if (connected && block.listenOn && block.numSamples > 0)
    {
        tempo = sanitisedTempo (block.tempo);
        const bool timed = block.hasPosition && std::isfinite (block.positionBeats);
        const float channelScale = 1.0f / (float) block.numChannels;

        for (int offset = 0; offset < block.numSamples; offset += maxChunk)
        {
            const int length = block.numSamples - offset < maxChunk ? block.numSamples - offset : maxChunk;

            for (int i = 0; i < length; ++i)
                mix[i] = 0.0f;
            // A null channel adds nothing but still counts in channelScale, so a stereo block with
            // one null channel yields the other at half level.
            for (int ch = 0; ch < block.numChannels; ++ch)
                if (const float* in = block.channels[ch])
                    for (int i = 0; i < length; ++i)
                        mix[i] += in[offset + i];
            for (int i = 0; i < length; ++i)
            {
                const float x = mix[i] * channelScale;
                // A broken host buffer must not poison the filters for good.
                mix[i] = std::isfinite (x) ? x : 0.0f;
            }

            chunkHasTime = timed;
            // The beat of the chunk's first sample, from which takeFrame and onsetStep count on by
            // i. At 48000 Hz and 120 BPM the second chunk starts 1024 / 48000 * 2 = 0.0427 beats
            // after the block.
            chunkTime = timed ? block.positionBeats + (offset / sampleRate) * tempo / 60.0 : -1.0;

            for (int i = 0; i < length; ++i)
                processSample (mix[i], i);
        }
    }

    publish (shared, connected);
}

// Measures power on each full-rate sample, then filters and keeps one in every `decimation`. A
// kept sample enters the ring, advances a pending frame by one step, may complete a hop, and goes
// on to the onset detector.
void Listener::processSample (float x, int i) noexcept
{
    power += (x * x - power) * 0.0005f;
    if (power < 1e-30f)
        power = 0.0f; // no denormals even outside the block's guard
    if (power > signalPower)
        silentSamples = 0;
    else if (silentSamples <= longSilent - 1)
        ++silentSamples;

    // Each sample is written twice, 63 places apart, so the last 63 samples can be read as one run
    // without wrapping: after a write at 5 the run is 6 to 68, and 68 holds the new sample.
    lowPassHistory[lowPassPos] = x;
    lowPassHistory[lowPassPos + lowPassTaps] = x;
    lowPassPos = lowPassPos + 1 == lowPassTaps ? 0 : lowPassPos + 1;

    if (++decimationPhase < decimation)
        return;
    decimationPhase = 0;

    // Oldest sample first: the run starting at the next write position.
    const float* history = lowPassHistory + lowPassPos;
    float partial[8] = {};
    int k = 0;
    for (; k + 8 <= lowPassTaps; k += 8)
        for (int l = 0; l < 8; ++l)
            partial[l] += history[k + l] * lowPass[k + l];
    float y = ((partial[0] + partial[1]) + (partial[2] + partial[3]))
              + ((partial[4] + partial[5]) + (partial[6] + partial[7]));
    for (; k < lowPassTaps; ++k)
        y += history[k] * lowPass[k];

    decimated[decimatedPos] = y;
    decimatedPos = (decimatedPos + 1) & (ringSize - 1);

    if (framePending)
        stepFrame();

    if (hopPhase++ == hopSize - 1)
    {
        takeFrame (i);
        hopPhase = 0;
    }

    onsetStep (y, i);
}

void Listener::takeFrame (int i) noexcept
{
    // With a host position, half the window is subtracted from the current sample's time: at 48000
    // Hz that is 2048 / 12000 s, or 0.34 beats at 120 BPM. A frame centred before beat 0 therefore
    // gets a negative time and its bands are not measured.
    double time;
    if (chunkHasTime)
    {
        // The centre of the 4096-sample window.
        time = chunkTime + (i / sampleRate - (ringSize / 2) / decimatedRate) * tempo / 60.0;
    }
    else
    {
        freeClock += 2.0 * hopSize / decimatedRate;
        time = freeClock + freeClockOffset;
    }

    // Must run before the fields below are overwritten, because the older frame is analysed with
    // its own time and tempo.
    if (framePending)
        finishPendingFrame();

    frameTime = time;
    frameTempo = tempo;
    frameSignal = power > signalPower;
    nextBand = 0;
    stepCalls = 0;
    framePending = true;

    if (time < 0.0 || ! frameSignal)
    {
        // Silent frames still count: they lower the beat's average chroma.
        framePending = false;
        analyseFrame (time, frameSignal, magnitudes);
        return;
    }

    // decimatedPos points at the oldest sample, so the copy runs in time order. It is a copy
    // because the ring keeps being overwritten while stepFrame works through the bands.
    for (int j = 0; j < ringSize; ++j)
        frameLong[j] = decimated[(decimatedPos + j) & (ringSize - 1)] * windowLong[j];
    // The offset of 1536 is (4096 - 1024) / 2, which gives both windows the same centre and the
    // frame a single time.
    for (int j = 0; j < shortSize; ++j)
        frameShort[j] = decimated[(decimatedPos + shortStart + j) & (ringSize - 1)] * windowShort[j];
}

void Listener::finishPendingFrame() noexcept
{
    if (frameSignal && frameTime >= 0.0)
    {
        while (framePending)
        {
            // An odd count skips the idle call in stepFrame, so each pass advances one band until
            // framePending clears.
            stepCalls = 1;
            stepFrame();
        }
    }
    else
    {
        framePending = false;
        analyseAtFrameTempo();
    }
}

namespace
{
/** Goertzel resonators for `bandGroupSize` bands over the same input, run side by side so
    the recursions overlap; each band's arithmetic, (x + c·s1) − s2 in single precision, is
    exactly that of a resonator on its own. */
#if defined(__GNUC__)
typedef float Lanes __attribute__ ((vector_size (16)));
constexpr int laneCount = 4;
static_assert (bandGroupSize % laneCount == 0, "a group fills whole vectors");

template <int vectorsPerGroup>
void measureBands (const float* input, int n, const float* coefficients, float* magnitudesOut) noexcept
{
    Lanes s1[vectorsPerGroup], s2[vectorsPerGroup], c[vectorsPerGroup];
    for (int v = 0; v < vectorsPerGroup; ++v)
    {
        s1[v] = Lanes {};
        s2[v] = Lanes {};
        for (int l = 0; l < laneCount; ++l)
            c[v][l] = coefficients[v * laneCount + l];
    }

    for (int j = 0; j < n; ++j)
    {
        const Lanes x = Lanes {} + input[j];
        for (int v = 0; v < vectorsPerGroup; ++v)
        {
            const Lanes s = x + c[v] * s1[v] - s2[v];
            s2[v] = s1[v];
            s1[v] = s;
        }
    }

    // Without a window, a steady sine of amplitude 1 on the band gives n / 2, so this scale makes
    // long and short results comparable; the Hann window, averaging one half, brings it to about
    // 0.5.
    const float scale = (float) n / 2.0f;
    for (int v = 0; v < vectorsPerGroup; ++v)
        for (int l = 0; l < laneCount; ++l)
        {
            const float a = s1[v][l], b = s2[v][l], k = c[v][l];
            // Squared magnitude from the last two states. Rounding can push it slightly below
            // zero, where the square root would give NaN.
            const float energy = a * a + b * b - k * a * b;
            magnitudesOut[v * laneCount + l] = std::sqrt (energy > 0.0f ? energy : 0.0f) / scale;
        }
}

/** Two groups at once when both read the same window: twice the recursions in flight. */
void measureBandGroups (const float* input, int n, const float* coefficients, float* magnitudesOut, int groups) noexcept
{
    if (groups == 2)
        measureBands<2 * bandGroupSize / laneCount> (input, n, coefficients, magnitudesOut);
    else
        measureBands<bandGroupSize / laneCount> (input, n, coefficients, magnitudesOut);
}
#else
void measureBandGroups (const float* input, int n, const float* coefficients, float* magnitudesOut, int groups) noexcept
{
    const int count = groups * bandGroupSize;
    float s1[2 * bandGroupSize] = {}, s2[2 * bandGroupSize] = {};
    for (int j = 0; j < n; ++j)
        for (int l = 0; l < count; ++l)
        {
            const float s = input[j] + coefficients[l] * s1[l] - s2[l];
            s2[l] = s1[l];
            s1[l] = s;
        }

    const float scale = (float) n / 2.0f;
    for (int l = 0; l < count; ++l)
    {
        const float energy = s1[l] * s1[l] + s2[l] * s2[l] - coefficients[l] * s1[l] * s2[l];
        magnitudesOut[l] = std::sqrt (energy > 0.0f ? energy : 0.0f) / scale;
    }
}
#endif
} // namespace

// Spreads a frame over later samples: every second call takes one band slot, so 60 bands need 120
// calls, well within the 512 decimated samples of a hop.
void Listener::stepFrame() noexcept
{
    if (! framePending)
        return;

    if ((stepCalls++ & 1) == 0)
        return;

    // One band's time slot per measuring call. Bands are measured a group at a time in the
    // slot of the group's last band, so the frame completes on the same call as band by band;
    // the copies of the frame do not change meanwhile, so neither do the results.
    if (nextBand < numBands)
    {
        const int k = nextBand++;
        if ((k + 1) % bandGroupSize == 0)
        {
            const int first = k + 1 - bandGroupSize;
            const bool useLong = first < longBands;
            const int windowStart = useLong ? 0 : longBands;
            const int windowEnd = useLong ? longBands : numBands;
            // Pair a group with the next one of the same window; an unpaired last group goes alone.
            const int indexInWindow = (first - windowStart) / bandGroupSize;
            // Of the long groups, 0 waits for 12 and both are measured at k = 23; 24 has no
            // partner below 36 and goes alone at k = 35. The short groups 36 and 48 are measured
            // together at k = 59.
            const bool pairedWithNext = indexInWindow % 2 == 0 && first + 2 * bandGroupSize <= windowEnd;
            if (! pairedWithNext)
            {
                const bool pairedWithPrevious = indexInWindow % 2 == 1;
                const int from = pairedWithPrevious ? first - bandGroupSize : first;
                measureBandGroups (useLong ? frameLong : frameShort,
                                   useLong ? ringSize : shortSize,
                                   coefficients + from,
                                   magnitudes + from,
                                   pairedWithPrevious ? 2 : 1);
            }
        }
    }

    if (nextBand >= numBands)
    {
        framePending = false;
        analyseAtFrameTempo();
    }
}

void Listener::analyseAtFrameTempo() noexcept
{
    // The frame is decided at the tempo it was taken with.
    const double blockTempo = tempo;
    tempo = frameTempo;
    analyseFrame (frameTime, frameSignal, magnitudes);
    // takeFrame and onsetStep may still run on this same sample and turn samples into beats at the
    // block's tempo, so it is put back.
    tempo = blockTempo;
}

void Listener::publish (const SharedFields& s, bool connected) const noexcept
{
    // One missing pointer, even one not written here such as heard, stops all publishing.
    if (! s.complete())
        return;

    constexpr auto relaxed = std::memory_order_relaxed;
    s.scConnected->store (connected ? 1 : 0, relaxed);
    s.scSignal->store (connected && hasSignal() ? 1 : 0, relaxed);
    s.scRoot->store (current.root, relaxed);
    s.scQual->store (current.quality, relaxed);
    s.scConf->store (current.confidence, relaxed);
    s.scKeyRoot->store (keyTracker.keyRoot, relaxed);
    s.scKeyMinor->store (keyTracker.keyMinor ? 1 : 0, relaxed);
    s.scKeyConf->store (keyTracker.keyConf, relaxed);
    s.scOnsets->store (onsetCount, relaxed);
    for (int i = 0; i < numGrooveSlots; ++i)
        s.scGroove[i].store (groove[i], relaxed);
}

} // namespace listen
