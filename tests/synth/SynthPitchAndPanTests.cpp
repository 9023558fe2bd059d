/*
 * Checks pitch and stereo position twice over: first as numbers from the static functions or the
 * voice state, then as measured in rendered audio. The recordings use a low gain, since the output
 * stage saturates and would otherwise distort the measured levels and spectrum.
 */
#include "SynthTestHelpers.h"

#include <gtest/gtest.h>

using namespace synthtest;
using arpsynth::Synth;

TEST (SynthPitch, NotesFollowEqualTemperamentFromA440)
{
    EXPECT_NEAR (Synth::frequencyForNote (69), 440.0, 1e-9);
    EXPECT_NEAR (Synth::frequencyForNote (57), 220.0, 1e-9);
    EXPECT_NEAR (Synth::frequencyForNote (81), 880.0, 1e-9);
    EXPECT_NEAR (Synth::frequencyForNote (60), 261.6256, 1e-4);

    auto synth = makeSynth (arpsynth::keys);
    synth->noteOn (69, 100);
    EXPECT_NEAR (synth->getVoice (0).frequency, 440.0, 1e-9);
}

TEST (SynthPitch, KeysNote69SoundsAt440Hz)
{
    auto synth = makeSynth (arpsynth::keys, 0.1f); // low gain keeps the saturation nearly linear
    synth->noteOn (69, 100);
    const auto out = record (*synth, 1.0);

    EXPECT_NEAR (peakFrequency (out.left, 437.0, 443.0, 0.01), 440.0, 0.05);
}

// The expected partials fit 440 * n * (1 + 0.0003 * n * n), which gives 440.132 Hz for n = 1 and
// 881.056 Hz for n = 2.
TEST (SynthPitch, PianoSecondPartialIsStretchedTo881_056Hz)
{
    auto synth = makeSynth (arpsynth::piano, 0.1f);
    synth->noteOn (69, 100);
    const auto out = record (*synth, 1.0);

    // The oscillator's own step, read back as a frequency...
    const auto& voice = synth->getVoice (0);
    // Index 1 is the second partial. The sine and cosine of its rotation per sample give back the
    // angle, here about 0.1153 radians, and angle * rate / 2 pi is the frequency.
    const double step = std::atan2 (voice.stepSin[1], voice.stepCos[1]);
    EXPECT_NEAR (step * testRate / (2.0 * M_PI), 881.056, 1e-6);

    // ...and what is heard: the peak sits clearly above the unstretched 880 Hz.
    EXPECT_NEAR (peakFrequency (out.left, 878.0, 884.0, 0.01), 881.056, 0.05);
    EXPECT_NEAR (peakFrequency (out.left, 437.0, 443.0, 0.01), 440.132, 0.05);
}

TEST (SynthPan, EachNoteHasItsOwnFixedPlace)
{
    EXPECT_NEAR (Synth::panForNote (60), 0.4202, 1e-4); // slightly left
    EXPECT_NEAR (Synth::panForNote (61), 0.8073, 1e-4);

    for (int note = 0; note < 128; ++note)
    {
        EXPECT_GE (Synth::panForNote (note), 0.15f) << note;
        EXPECT_LE (Synth::panForNote (note), 0.85f) << note;
    }
}

TEST (SynthPan, ChannelBalanceFollowsThePan)
{
    for (int note : { 60, 61 })
    {
        auto synth = makeSynth (arpsynth::softPad, 0.05f);
        synth->noteOn (note, 100);
        EXPECT_FLOAT_EQ (synth->getVoice (0).pan, Synth::panForNote (note));

        // The first 20 ms, before the first delay tap (23 ms) returns.
        const auto out = record (*synth, 0.02);
        double left = 0.0, right = 0.0;

        for (int i = 0; i < out.size(); ++i)
        {
            left += std::abs (out.left[(size_t) i]);
            right += std::abs (out.right[(size_t) i]);
        }

        // Both channels carry the same waveform, weighted by 1 - pan and pan, so the right
        // channel's share of the summed magnitudes is the pan itself: about 0.42 for note 60.
        EXPECT_NEAR (right / (left + right), Synth::panForNote (note), 1e-3) << note;
    }
}
