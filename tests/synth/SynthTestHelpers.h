#pragma once

#include "Synth/ArpSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace synthtest
{

constexpr double testRate = 48000.0;

inline std::unique_ptr<arpsynth::Synth> makeSynth (int sound = 0, float gain = 0.8f)
{
    auto synth = std::make_unique<arpsynth::Synth>();
    synth->reset (testRate);
    synth->setSound (sound);
    synth->setGain (gain);
    return synth;
}

/** One MIDI event of a block, at its sample position. */
struct TimedMidi
{
    int position;
    uint8_t bytes[3];
};

inline TimedMidi noteOnAt (int position, int note, int velocity = 100)
{
    return { position, { 0x90, static_cast<uint8_t> (note), static_cast<uint8_t> (velocity) } };
}

inline TimedMidi noteOffAt (int position, int note) { return { position, { 0x80, static_cast<uint8_t> (note), 0 } }; }

/** A stereo block the way the processor fills it: cleared, then rendered in
    segments split at the events' positions. */
struct StereoBlock
{
    std::vector<float> left, right;

    explicit StereoBlock (int numSamples)
        : left ((size_t) numSamples)
        , right ((size_t) numSamples)
    {
    }

    int size() const { return (int) left.size(); }

    void play (arpsynth::Synth& synth, std::initializer_list<TimedMidi> events = {})
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        int pos = 0;

        for (const auto& event : events)
        {
            const int at = std::clamp (event.position, 0, size());

            if (at > pos)
            {
                synth.render (left.data() + pos, right.data() + pos, at - pos);
                pos = at;
            }

            synth.handleMidi (event.bytes, 3);
        }

        if (size() > pos)
            synth.render (left.data() + pos, right.data() + pos, size() - pos);
    }
};

/** Renders seconds of audio into one long stereo recording. */
inline StereoBlock record (arpsynth::Synth& synth, double seconds)
{
    StereoBlock out ((int) std::lround (seconds * testRate));
    out.play (synth);
    return out;
}

/** Renders in small steps until the voice at index ends; returns the time it
    sounded for, or -1 when it still sounds after maxSeconds. */
inline double secondsUntilVoiceEnds (arpsynth::Synth& synth, int index, double maxSeconds)
{
    constexpr int step = 8;
    float left[step], right[step];
    const long maxSamples = std::lround (maxSeconds * testRate);

    for (long done = 0; done < maxSamples; done += step)
    {
        std::fill (left, left + step, 0.0f);
        std::fill (right, right + step, 0.0f);
        synth.render (left, right, step);

        if (! synth.getVoice (index).active)
            return synth.getVoice (index).time;
    }

    return -1.0;
}

/** Frequency of the strongest spectral peak between low and high Hz (Hann window). */
inline double peakFrequency (const std::vector<float>& x, double low, double high, double step)
{
    const double n = (double) x.size();
    std::vector<double> windowed (x.size());

    for (size_t i = 0; i < x.size(); ++i)
        windowed[i] = (0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / n)) * x[i];

    double best = low, bestMagnitude = -1.0;

    for (double f = low; f <= high; f += step)
    {
        // e^(-iwn) by rotation: one sine and cosine per frequency, not per sample.
        const double w = 2.0 * M_PI * f / testRate;
        const double stepRe = std::cos (w), stepIm = -std::sin (w);
        double rotRe = 1.0, rotIm = 0.0, re = 0.0, im = 0.0;

        for (double v : windowed)
        {
            re += v * rotRe;
            im += v * rotIm;
            const double nextRe = rotRe * stepRe - rotIm * stepIm;
            rotIm = rotRe * stepIm + rotIm * stepRe;
            rotRe = nextRe;
        }

        const double magnitude = re * re + im * im;

        if (magnitude > bestMagnitude)
        {
            bestMagnitude = magnitude;
            best = f;
        }
    }

    return best;
}

inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (to - from));
}

} // namespace synthtest
