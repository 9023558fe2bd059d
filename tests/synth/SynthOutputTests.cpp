/*
 * Renders notes through the synth and checks the samples that come out. Several tests run two
 * synths that differ in one detail, such as a release one sample later or a block cut into
 * segments, and require bit-identical output wherever that detail must not matter. Others compare
 * the delay lines, the tanh stage, the gain and the reset with limits or with values worked out by
 * hand. No synth is shared between tests, so their order does not matter.
 */
#include "SynthTestHelpers.h"

#include <gtest/gtest.h>

using namespace synthtest;
using arpsynth::Synth;

namespace
{
// Covers the half-open range from..to; an empty range gives 0.
double peak (const std::vector<float>& x, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = from; i < to; ++i)
        m = std::max (m, std::abs (x[i]));
    return m;
}
} // namespace

TEST (SynthOutput, AFreshSynthIsSilentExactlyUntilTheNoteStarts)
{
    for (int sound = 0; sound < arpsynth::numSounds; ++sound)
    {
        auto synth = makeSynth (sound);
        StereoBlock block (512);
        block.play (*synth);
        // play renders samples 0 to 299 before it hands over the note-on, so these must be exact
        // zeros, and sample 300 is the first one the voice adds to.
        block.play (*synth, { noteOnAt (300, 64) });

        for (int i = 0; i < 300; ++i)
        {
            ASSERT_EQ (block.left[(size_t) i], 0.0f) << "sound " << sound << " sample " << i;
            ASSERT_EQ (block.right[(size_t) i], 0.0f) << "sound " << sound << " sample " << i;
        }

        EXPECT_NE (block.left[300], 0.0f) << "sound " << sound;
        EXPECT_NE (block.right[300], 0.0f) << "sound " << sound;
    }
}

TEST (SynthOutput, ReleasesTakeEffectAtTheirSample)
{
    auto early = makeSynth (arpsynth::keys);
    auto late = makeSynth (arpsynth::keys);
    StereoBlock a (512), b (512);
    a.play (*early, { noteOnAt (0, 60) });
    b.play (*late, { noteOnAt (0, 60) });

    // Both notes are a full block old here. One release is in force from sample 200 and the other
    // from 201, so 200 is the first sample where only the early synth has begun to fade.
    a.play (*early, { noteOffAt (200, 60) });
    b.play (*late, { noteOffAt (201, 60) });

    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (a.left[(size_t) i], b.left[(size_t) i]) << i;

    EXPECT_NE (a.left[200], b.left[200]);
}

TEST (SynthOutput, SplittingABlockAtEventsChangesNothingElse)
{
    auto whole = makeSynth (arpsynth::pluck);
    auto split = makeSynth (arpsynth::pluck);
    whole->noteOn (60, 100);
    split->noteOn (60, 100);

    StereoBlock a (512), b (512);
    a.play (*whole);
    // Controller 7 releases nothing; the events only cut the block into segments of 7, 93, 1, 410
    // and 1 samples. A state that advanced per render call instead of per sample would break the
    // equality.
    b.play (*split,
            { { 7, { 0xb0, 7, 0 } }, { 100, { 0xb0, 7, 0 } }, { 101, { 0xb0, 7, 0 } }, { 511, { 0xb0, 7, 0 } } });

    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (a.left[(size_t) i], b.left[(size_t) i]) << i;
        ASSERT_EQ (a.right[(size_t) i], b.right[(size_t) i]) << i;
    }
}

TEST (SynthOutput, DelayLinesCrossCoupleAt23And31Milliseconds)
{
    // An impulse already in the buffer passes through the output stage on its own.
    auto synth = makeSynth (arpsynth::keys, 1.0f);
    // At 48 kHz these are 1104 and 1488 samples, which puts the echoes at 1104, 2592 and 3696.
    const int d1 = (int) (0.023 * testRate), d2 = (int) (0.031 * testRate);
    StereoBlock block (4096);
    block.left[0] = 0.01f;
    // Calls render directly, because StereoBlock::play clears the buffers first and would wipe out
    // the impulse.
    synth->render (block.left.data(), block.right.data(), block.size());

    const double in = 0.01 * 1.4;
    EXPECT_NEAR (block.left[0], std::tanh (in), 1e-7);
    EXPECT_NEAR (block.right[(size_t) d1], std::tanh (in * 0.22), 1e-7);              // left heard on the right
    EXPECT_NEAR (block.left[(size_t) (d1 + d2)], std::tanh (in * 0.35 * 0.22), 1e-7); // fed back to the left
    EXPECT_NEAR (block.right[(size_t) (2 * d1 + d2)], std::tanh (in * 0.35 * 0.35 * 0.22), 1e-7); // and round again

    int nonZero = 0;
    for (int i = 0; i < block.size(); ++i)
        nonZero += (block.left[(size_t) i] != 0.0f) + (block.right[(size_t) i] != 0.0f);
    // The next echo would fall at 2 * (1104 + 1488) = 5184, past the end of the 4096-sample block,
    // which leaves the direct impulse and three echoes.
    EXPECT_EQ (nonZero, 4);
}

TEST (SynthOutput, StaysWithinPlusMinusOneAtFullLoad)
{
    for (int sound = 0; sound < arpsynth::numSounds; ++sound)
    {
        auto synth = makeSynth (sound, 1.5f);
        StereoBlock block (512);

        for (int i = 0; i < arpsynth::numVoices; ++i)
            synth->noteOn (i == 0 ? 0 : (i == 1 ? 127 : 36 + 2 * i), 127);

        for (int b = 0; b < 100; ++b)
        {
            // All voices are held by now. In the first round the even notes from 60 to 70 restart
            // their own voice, while the odd ones find none free and have to steal.
            block.play (*synth, { noteOnAt (b % 512, 60 + b % 12, 127) });

            for (int i = 0; i < block.size(); ++i)
            {
                ASSERT_TRUE (std::abs (block.left[(size_t) i]) <= 1.0f) << sound << " " << b << " " << i;
                ASSERT_TRUE (std::abs (block.right[(size_t) i]) <= 1.0f) << sound << " " << b << " " << i;
            }
        }
    }
}

TEST (SynthOutput, GainIsClampedToZeroToOnePointFive)
{
    // NaN becomes 0, while infinity is treated as a value above the range and becomes 1.5.
    const struct
    {
        float requested, used;
    } cases[] = { { 2.0f, 1.5f }, { 1.5f, 1.5f }, { 0.3f, 0.3f }, { -1.0f, 0.0f }, { NAN, 0.0f }, { INFINITY, 1.5f } };

    for (const auto& c : cases)
    {
        auto synth = makeSynth();
        synth->setGain (c.requested);
        EXPECT_EQ (synth->getGain(), c.used) << c.requested;
    }

    auto over = makeSynth (arpsynth::bell, 2.0f);
    auto full = makeSynth (arpsynth::bell, 1.5f);
    over->noteOn (60, 100);
    full->noteOn (60, 100);
    const auto a = record (*over, 0.1), b = record (*full, 0.1);
    EXPECT_EQ (a.left, b.left);
}

TEST (SynthOutput, AtZeroGainOnlyTheDelayTailsRemain)
{
    auto fresh = makeSynth (arpsynth::keys, 0.0f);
    fresh->noteOn (60, 127);
    const auto silent = record (*fresh, 0.2);
    EXPECT_EQ (peak (silent.left, 0, silent.left.size()) + peak (silent.right, 0, silent.right.size()), 0.0);

    auto synth = makeSynth (arpsynth::keys, 1.0f);
    synth->noteOn (60, 127);
    record (*synth, 0.2);
    synth->setGain (0.0f);
    const auto tail = record (*synth, 0.3);

    const double first = peak (tail.left, 0, 4800);
    // The windows cover 0 to 100 ms and 200 to 300 ms. The 100 ms between them hold at least three
    // passes of 31 ms, so less than 0.35 cubed, about 4.3 percent, may remain.
    const double later = peak (tail.left, 9600, 14400);
    EXPECT_GT (first, 0.01);
    EXPECT_GT (later, 0.0);                        // the tail rings on...
    EXPECT_LT (later, first * std::pow (0.35, 3)); // ...losing 0.35 per pass of at most 31 ms
    EXPECT_TRUE (synth->getVoice (0).active);      // the voice still plays, unheard
}

TEST (SynthOutput, MonoIsTheAverageOfBothChannels)
{
    for (int scratchSize : { 100, 512, 2048 })
    {
        auto stereo = makeSynth (arpsynth::softPad);
        auto mono = makeSynth (arpsynth::softPad);
        for (int note : { 48, 55, 64, 71 })
        {
            stereo->noteOn (note, 100);
            mono->noteOn (note, 100);
        }

        StereoBlock block (512);
        // The fill of 123 exposes leftovers: if the work buffer were added to without being
        // cleared first, the averages below would be wrong.
        std::vector<float> monoOut (512), scratch ((size_t) scratchSize, 123.0f);

        for (int b = 0; b < 20; ++b)
        {
            block.play (*stereo);
            std::fill (monoOut.begin(), monoOut.end(), 0.0f);
            mono->renderMono (monoOut.data(), 512, scratch.data(), scratchSize);

            for (size_t i = 0; i < 512; ++i)
                ASSERT_EQ (monoOut[i], (block.left[i] + block.right[i]) * 0.5f) << scratchSize << " " << b << " " << i;
        }
    }
}

TEST (SynthOutput, MonoWithoutAWorkBufferStillPlaysWithinHalfScale)
{
    auto synth = makeSynth (arpsynth::pluck, 1.5f);
    for (int note = 40; note < 64; ++note)
        synth->noteOn (note, 127);

    std::vector<float> out (4800, 0.0f);
    synth->renderMono (out.data(), (int) out.size(), nullptr, 0);
    EXPECT_GT (peak (out, 0, out.size()), 0.1);
    EXPECT_LE (peak (out, 0, out.size()), 0.5);
}

TEST (SynthOverloadGuard, FlagsNonFiniteAndTooLoudSamples)
{
    const struct
    {
        float sample;
        bool overloaded;
    } cases[] = { { 0.0f, false }, { 1.99f, false }, { -2.0f, false },   { 2.01f, true },
                  { -2.5f, true }, { NAN, true },    { INFINITY, true }, { -INFINITY, true } };

    for (const auto& c : cases)
    {
        // One odd sample amid zeros shows that the whole block is scanned. The limit itself still
        // passes: -2 is accepted, 2.01 is not.
        float block[64] = {};
        block[37] = c.sample;
        EXPECT_EQ (Synth::exceedsSafeLevel (block, 64), c.overloaded) << c.sample;
    }
}

TEST (SynthOverloadGuard, ResetSilencesVoicesAndTails)
{
    auto synth = makeSynth (arpsynth::bell, 1.5f);
    synth->noteOn (60, 127);
    synth->noteOn (67, 127);
    // 0.1 s is longer than both delay times, so the delay lines hold sound that would be heard
    // after a reset that stopped only the voices.
    record (*synth, 0.1);

    synth->reset (48000.0);
    EXPECT_EQ (synth->getNumActiveVoices(), 0);
    const auto after = record (*synth, 0.1);
    EXPECT_EQ (peak (after.left, 0, after.left.size()) + peak (after.right, 0, after.right.size()), 0.0);
}

TEST (SynthOverloadGuard, UnusableSampleRatesFallBackTo44100)
{
    for (double rate : { 0.0, -48000.0, (double) NAN, (double) INFINITY })
    {
        auto synth = makeSynth();
        synth->reset (rate);
        EXPECT_EQ (synth->getSampleRate(), 44100.0) << rate;
    }

    auto synth = makeSynth();
    synth->reset (96000.0);
    EXPECT_EQ (synth->getSampleRate(), 96000.0);
    // 1e12 * 0.031 s gives 3.1e10 samples, more than a 32-bit int holds; at 1e7 the longer delay
    // is 310000.
    synth->reset (1.0e12); // would overflow the delay times
    EXPECT_EQ (synth->getSampleRate(), 1.0e7);
}

TEST (SynthOutput, SawtoothPhasesStayInOneCycleEvenAboveTheSampleRate)
{
    // Note 127 (12.5 kHz) at 8 kHz steps the phase by more than one cycle per sample.
    for (int sound : { arpsynth::pluck, arpsynth::softPad })
    {
        auto synth = makeSynth (sound);
        synth->reset (8000.0);
        // The step is about 12544 / 8000 = 1.57 cycles. A phase of 0.9 moves to 2.47, and taking
        // off a single cycle would still leave 1.47.
        synth->noteOn (127, 100);
        StereoBlock block (512);

        // 20 blocks last 1.28 s at this rate, less than the 2.88 s after which a held pluck ends
        // by itself, so the voice must still be active.
        for (int b = 0; b < 20; ++b)
        {
            block.play (*synth);
            const auto& voice = synth->getVoice (0);
            ASSERT_TRUE (voice.active);
            ASSERT_TRUE (voice.phase1 >= 0.0 && voice.phase1 < 1.0) << sound << " " << voice.phase1;
            ASSERT_TRUE (voice.phase2 >= 0.0 && voice.phase2 < 1.0) << sound << " " << voice.phase2;
            ASSERT_TRUE (std::abs (voice.filter2) < 2.0f) << sound;
        }
    }
}
