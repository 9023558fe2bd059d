#include "Synth/ArpSynth.h"
#include "Synth/Sine.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace arpsynth
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr int delayMask = delayLength - 1;

// Sample rates beyond this would overflow the delay-time arithmetic; no host runs that fast.
constexpr double highestSampleRate = 10'000'000.0;

// Envelope rates (1/s) per sound; the count says how many of env1..env7 the sound uses.
constexpr int envelopeCounts[numSounds] = { 3, 2, 0, 7, 2 };
constexpr double envelopeRates[numSounds][numPartials] = {
    { 4.0, 14.0, 0.9 }, { 9.0, 3.2 }, {}, { 1.5, 2.2, 2.9, 3.6, 4.3, 5.0, 5.7 }, { 2.5, 1.3 },
};

// Piano partials are slightly stretched, as in a real string.
constexpr double partialRatios[numPartials] = { 1.0003, 1.0012, 1.0027, 1.0048, 1.0075, 1.0108, 1.0147 };

// Partial k is heard at 1/k of its envelope.
constexpr double partialWeights[numPartials] = { 1.0, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 7 };

// Piano's amplitude stays at 0.9 while the key is down: its partials die away on
// their own envelopes, and the voice itself lasts until it is released or stolen.
constexpr double pianoLevel = 0.9;
constexpr double padLevel = 0.8;
constexpr double padAttackSeconds = 0.18;

constexpr float silentLevel = 0.0001f;
// The amplitude test waits out the attack's first moments, when the ramp is still near 0.
constexpr double shortestSelfEnd = 0.05;

constexpr double delayFeedback = 0.35;
constexpr float delayMix = 0.22f;
constexpr float inputBoost = 1.4f;
constexpr float safeLevel = 2.0f;

double releaseRateFor (int sound) noexcept { return sound == softPad ? 5.0 : 11.0; }

// Phase in cycles, kept in [0, 1). floor() rather than one subtraction, so that a
// step above one cycle (a very high note at a very low sample rate) cannot run away.
inline double wrapCycle (double phase) noexcept { return phase >= 1.0 ? phase - std::floor (phase) : phase; }

// Phase in radians, kept in [0, 2π) so the sines always get small arguments.
inline double wrapRadians (double phase) noexcept
{
    return phase >= twoPi ? phase - twoPi * std::floor (phase / twoPi) : phase;
}

// Advances a recursive sine oscillator by one step: two multiplications and an addition per output.
inline void rotate (double& sine, double& cosine, double stepSine, double stepCosine) noexcept
{
    const double s = sine;
    sine = s * stepCosine + cosine * stepSine;
    cosine = cosine * stepCosine - s * stepSine;
}

void setUpOscillator (Voice& v, int index, double step) noexcept
{
    v.partialSin[index] = 0.0;
    v.partialCos[index] = 1.0;
    v.stepSin[index] = std::sin (step);
    v.stepCos[index] = std::cos (step);
}

void setUpSound (Voice& v, double dt, double sampleRate) noexcept
{
    for (int k = 0; k < envelopeCounts[v.sound]; ++k)
    {
        v.decay[k] = std::exp (-envelopeRates[v.sound][k] * dt);
        v.env[k] = 1.0;
    }

    if (v.sound == softPad)
    {
        const double cutoff = std::clamp ((3.0 * v.frequency + 900.0) / sampleRate, 0.001, 0.45);
        v.padCoefficient = static_cast<float> (1.0 - std::exp (-twoPi * cutoff));
    }
    else if (v.sound == piano)
    {
        for (int k = 0; k < numPartials; ++k)
            setUpOscillator (v, k, twoPi * v.frequency * dt * (k + 1) * partialRatios[k]);
    }
    else if (v.sound == keys)
    {
        setUpOscillator (v, 0, twoPi * v.frequency * dt);
    }
    else if (v.sound == bell)
    {
        setUpOscillator (v, 0, 3.5 * twoPi * v.frequency * dt);
    }

    v.ready = true;
}

/*  Renders one voice of sound S for up to count samples. Returns how many samples
    it rendered: count, or fewer when the voice ended (the ending sample counts). */
template <int S>
int renderSound (Voice& v, float* left, float* right, int count, double dt, double sampleRate) noexcept
{
    const bool held = v.held;
    const double releaseFactor = v.releaseFactor;
    const double frequency = v.frequency;
    const float velocity = v.velocity;
    const double level = static_cast<double> (velocity * 0.75f + 0.25f) * 0.22;
    const float leftGain = 1.0f - v.pan;
    const float rightGain = v.pan;

    // Locals, so the state stays in registers while the buffers are written.
    double env[numPartials];
    std::copy (v.env, v.env + numPartials, env);
    double decay[numPartials];
    std::copy (v.decay, v.decay + numPartials, decay);
    double phase1 = v.phase1, phase2 = v.phase2, time = v.time;

    // Recursive sine oscillators: the piano's partials, and the sine that Keys and
    // Bell would otherwise compute a second time every sample (slot 0 of the arrays).
    constexpr int numOscillators = S == piano ? numPartials : 1;
    double partialSin[numOscillators], partialCos[numOscillators];
    double partialStepSin[numOscillators], partialStepCos[numOscillators];
    std::copy (v.partialSin, v.partialSin + numOscillators, partialSin);
    std::copy (v.partialCos, v.partialCos + numOscillators, partialCos);
    std::copy (v.stepSin, v.stepSin + numOscillators, partialStepSin);
    std::copy (v.stepCos, v.stepCos + numOscillators, partialStepCos);
    double& oscSin = partialSin[0];
    double& oscCos = partialCos[0];
    const double stepSin = partialStepSin[0], stepCos = partialStepCos[0];
    float release = v.release;
    float filter1 = v.filter1, filter2 = v.filter2;

    const double radianStep = twoPi * frequency * dt;
    const double cycleStep = frequency * dt;

    int j = 0;
    bool ended = false;

    for (; j < count; ++j)
    {
        for (int k = 0; k < envelopeCounts[S]; ++k)
            env[k] *= decay[k];

        time += dt;

        double e = 0.0, amp = 0.0, ramp = 0.0;

        if constexpr (S == keys)
        {
            phase1 = wrapRadians (phase1 + radianStep);
            rotate (oscSin, oscCos, stepSin, stepCos);
            const double s = oscSin, c = oscCos;                   // sin and cos of the phase
            const double sin4 = 4.0 * s * c * (1.0 - 2.0 * s * s); // sin(4θ) from them
            e = env[1] * 0.18 * sin4 + sine (phase1 + s * (env[0] * velocity * 1.6 + 0.25));
            amp = env[2];
            ramp = time * 400.0;
        }
        else if constexpr (S == pluck)
        {
            phase1 = wrapCycle (phase1 + cycleStep);
            const double saw = 2.0 * phase1 - 1.0;
            const double cutoff = std::clamp ((velocity * 14.0 * env[0] + 2.0) * frequency / sampleRate, 0.001, 0.45);
            const double g = 1.0 - std::exp (-twoPi * cutoff);
            filter1 = static_cast<float> (filter1 + (saw - filter1) * g);
            filter2 = static_cast<float> (filter2 + (filter1 - filter2) * g);
            e = filter2 * 1.4;
            amp = env[1];
            ramp = time * 600.0;
        }
        else if constexpr (S == softPad)
        {
            phase1 = wrapCycle (phase1 + 0.997 * cycleStep);
            phase2 = wrapCycle (phase2 + 1.004 * cycleStep);
            const double s = phase1 + phase2 - 1.0; // the average of the two sawtooths
            filter1 = static_cast<float> (filter1 + (s - filter1) * v.padCoefficient);
            filter2 = static_cast<float> (filter2 + (filter1 - filter2) * v.padCoefficient);
            e = filter2 * 1.2;
            amp = padLevel;
            ramp = time / padAttackSeconds;
        }
        else if constexpr (S == piano)
        {
            for (int k = 0; k < numPartials; ++k)
            {
                rotate (partialSin[k], partialCos[k], partialStepSin[k], partialStepCos[k]);
                e += env[k] * partialSin[k] * partialWeights[k];
            }
            amp = pianoLevel;
            ramp = time * 800.0;
        }
        else // bell
        {
            phase1 = wrapRadians (phase1 + radianStep);
            rotate (oscSin, oscCos, stepSin, stepCos); // the modulator, at 3.5 times the carrier
            e = sine (phase1 + oscSin * velocity * 2.2 * env[0]);
            amp = env[1];
            ramp = time * 500.0;
        }

        if (! held)
            release = static_cast<float> (release * releaseFactor);

        const double a = std::min (ramp, 1.0) * amp;

        if (release < silentLevel || (S != softPad && a < silentLevel && time > shortestSelfEnd))
        {
            ended = true;
            ++j;
            break;
        }

        const double out = a * e * release * level;
        left[j] += static_cast<float> (leftGain * out);
        right[j] += static_cast<float> (rightGain * out);
    }

    std::copy (env, env + numPartials, v.env);
    std::copy (partialSin, partialSin + numOscillators, v.partialSin);
    std::copy (partialCos, partialCos + numOscillators, v.partialCos);
    v.phase1 = phase1;
    v.phase2 = phase2;
    v.time = time;
    v.release = release;
    v.filter1 = filter1;
    v.filter2 = filter2;

    if (ended)
        v.active = false;

    return j;
}
} // namespace

//==============================================================================
Synth::Synth() noexcept = default;

void Synth::reset (double newSampleRate) noexcept
{
    sampleRate =
        (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? std::min (newSampleRate, highestSampleRate) : 44100.0;

    for (auto& v : voices)
        v.active = false;

    delayIndex = 0;
    std::fill (delayLeft, delayLeft + delayLength, 0.0f);
    std::fill (delayRight, delayRight + delayLength, 0.0f);
}

void Synth::setSound (int newSound) noexcept { sound = std::clamp (newSound, 0, numSounds - 1); }

void Synth::setGain (float newGain) noexcept
{
    gain = newGain >= 0.0f ? std::min (newGain, 1.5f) : 0.0f; // NaN fails the test and lands on 0
}

float Synth::panForNote (int note) noexcept { return static_cast<float> (std::sin (note * 2.3) * 0.35 + 0.5); }

double Synth::frequencyForNote (int note) noexcept { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

Voice& Synth::chooseVoice (int note) noexcept
{
    for (auto& v : voices)
        if (v.active && v.note == note)
            return v;

    for (auto& v : voices)
        if (! v.active)
            return v;

    Voice* oldest = &voices[0];

    for (auto& v : voices)
        if (v.age > oldest->age)
            oldest = &v;

    return *oldest;
}

void Synth::noteOn (int note, int velocity) noexcept
{
    if (velocity <= 0)
    {
        noteOff (note);
        return;
    }

    note &= 0x7f;
    auto& v = chooseVoice (note);

    v = Voice {};
    v.release = 1.0f;
    v.active = true;
    v.held = true;
    v.note = note;
    v.velocity = static_cast<float> (std::min (velocity, 127)) / 127.0f;
    v.frequency = frequencyForNote (note);
    v.pan = panForNote (note);
    v.sound = sound;
}

void Synth::noteOff (int note) noexcept
{
    note &= 0x7f;

    for (auto& v : voices)
        if (v.active && v.held && v.note == note)
            v.held = false;
}

void Synth::releaseAllVoices() noexcept
{
    for (auto& v : voices)
        v.held = false;
}

void Synth::silenceAllVoices() noexcept
{
    for (auto& v : voices)
        v.active = false;
}

void Synth::handleMidi (const uint8_t* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 3)
        return;

    const int kind = data[0] & 0xf0;

    if (data[0] >= 0xf0)
        return;

    if (kind == 0x90)
        noteOn (data[1], data[2]); // velocity 0 becomes a note-off there
    else if (kind == 0x80)
        noteOff (data[1]);
    else if (kind == 0xb0 && (data[1] == 120 || data[1] == 123))
        releaseAllVoices();
}

const Voice& Synth::getVoice (int index) const noexcept { return voices[std::clamp (index, 0, numVoices - 1)]; }

int Synth::getNumActiveVoices() const noexcept
{
    return static_cast<int> (
        std::count_if (std::begin (voices), std::end (voices), [] (const Voice& v) { return v.active; }));
}

//==============================================================================
void Synth::renderVoice (Voice& v, float* left, float* right, int count, double dt) noexcept
{
    if (! v.ready)
        setUpSound (v, dt, sampleRate);

    v.releaseFactor = std::exp (-releaseRateFor (v.sound) * dt);

    int rendered = 0;

    switch (v.sound)
    {
        case keys:
            rendered = renderSound<keys> (v, left, right, count, dt, sampleRate);
            break;
        case pluck:
            rendered = renderSound<pluck> (v, left, right, count, dt, sampleRate);
            break;
        case softPad:
            rendered = renderSound<softPad> (v, left, right, count, dt, sampleRate);
            break;
        case piano:
            rendered = renderSound<piano> (v, left, right, count, dt, sampleRate);
            break;
        default:
            rendered = renderSound<bell> (v, left, right, count, dt, sampleRate);
            break;
    }

    // Saturates instead of wrapping after about 12 hours of one held voice.
    const int32_t room = std::numeric_limits<int32_t>::max() - v.age;
    v.age += std::min (rendered, room);
}

void Synth::runOutputStage (float* left, float* right, int count) noexcept
{
    const int d1 = static_cast<int> (0.023 * sampleRate) % delayLength;
    const int d2 = static_cast<int> (0.031 * sampleRate) % delayLength;
    const float inputGain = gain * inputBoost;

    for (int j = 0; j < count; ++j)
    {
        const float a = delayLeft[(delayIndex - d1 + delayLength) & delayMask];
        const float b = delayRight[(delayIndex - d2 + delayLength) & delayMask];

        // Both inputs are read before either output is written: left and right may be one buffer.
        const float inL = left[j] * inputGain;
        const float inR = right[j] * inputGain;

        delayLeft[delayIndex] = static_cast<float> (b * delayFeedback + inL);
        delayRight[delayIndex] = static_cast<float> (a * delayFeedback + inR);

        left[j] = std::tanh (b * delayMix + inL);
        right[j] = std::tanh (a * delayMix + inR);

        delayIndex = (delayIndex + 1) & delayMask;
    }
}

void Synth::render (float* left, float* right, int count) noexcept
{
    if (count < 1 || left == nullptr || right == nullptr)
        return;

    const double dt = 1.0 / sampleRate;

    for (auto& v : voices)
        if (v.active)
            renderVoice (v, left, right, count, dt);

    runOutputStage (left, right, count);
}

void Synth::renderMono (float* mono, int count, float* scratch, int scratchSize) noexcept
{
    if (count < 1 || mono == nullptr)
        return;

    if (scratch == nullptr || scratchSize < 1)
    {
        render (mono, mono, count);

        for (int j = 0; j < count; ++j)
            mono[j] *= 0.5f;

        return;
    }

    for (int start = 0; start < count; start += scratchSize)
    {
        const int n = std::min (scratchSize, count - start);
        float* channel = mono + start;

        std::fill (scratch, scratch + n, 0.0f);
        render (channel, scratch, n);

        for (int j = 0; j < n; ++j)
            channel[j] = (channel[j] + scratch[j]) * 0.5f;
    }
}

bool Synth::exceedsSafeLevel (const float* samples, int count) noexcept
{
    if (samples == nullptr)
        return false;

    for (int j = 0; j < count; ++j)
        if (! (std::abs (samples[j]) <= safeLevel)) // NaN fails the comparison too
            return true;

    return false;
}

} // namespace arpsynth
