#include "SynthTestHelpers.h"

#include <gtest/gtest.h>

using namespace synthtest;

namespace
{
// A voice ends when its level falls below 0.0001: after ln(10000) / rate seconds.
const double untilSilent = std::log (10000.0);

struct SoundTimes
{
    int sound;
    const char* name;
    double heldEnd;    // seconds until it ends by itself while held, -1 for never
    double releaseEnd; // seconds from the release to its end
};

const SoundTimes soundTimes[] = {
    { arpsynth::keys, "Keys", untilSilent / 0.9, untilSilent / 11.0 },
    { arpsynth::pluck, "Pluck", untilSilent / 3.2, untilSilent / 11.0 },
    { arpsynth::softPad, "Soft Pad", -1.0, untilSilent / 5.0 },
    { arpsynth::piano, "Piano", -1.0, untilSilent / 11.0 },
    { arpsynth::bell, "Bell", untilSilent / 1.3, untilSilent / 11.0 },
};

constexpr double tolerance = 0.001; // seconds
} // namespace

TEST (SynthEnvelopes, HeldNotesEndWhenTheirAmplitudeHasDiedAway)
{
    for (const auto& s : soundTimes)
    {
        auto synth = makeSynth (s.sound);
        synth->noteOn (60, 100);
        const double ended = secondsUntilVoiceEnds (*synth, 0, 60.0);

        if (s.heldEnd < 0.0)
            EXPECT_EQ (ended, -1.0) << s.name << " sustains while held";
        else
            EXPECT_NEAR (ended, s.heldEnd, tolerance) << s.name;
    }
}

TEST (SynthEnvelopes, ReleasedNotesFadeOutAtTheReleaseRate)
{
    for (const auto& s : soundTimes)
    {
        for (double heldFor : { 0.5, 0.02 }) // also released during the attack
        {
            auto synth = makeSynth (s.sound);
            StereoBlock block ((int) std::lround (heldFor * testRate));
            block.play (*synth, { noteOnAt (0, 60) });
            synth->noteOff (60);

            const double ended = secondsUntilVoiceEnds (*synth, 0, 10.0);
            EXPECT_NEAR (ended, heldFor + s.releaseEnd, tolerance) << s.name << " held " << heldFor;
        }
    }
}

TEST (SynthEnvelopes, SoftPadHeldForAMinuteKeepsItsLevel)
{
    auto synth = makeSynth (arpsynth::softPad);
    synth->noteOn (57, 100);

    // The two detuned sawtooths beat at 0.007 x 220 Hz: compare whole beat periods.
    const double beats = 3.0 / (0.007 * 220.0);
    const auto out = record (*synth, 60.0);
    const auto window = (size_t) std::lround (beats * testRate);
    const double early = rms (out.left, 24000, 24000 + window);
    const double late = rms (out.left, out.left.size() - window, out.left.size());

    EXPECT_GT (early, 0.01);
    EXPECT_NEAR (late, early, early * 0.01);
    EXPECT_TRUE (synth->getVoice (0).active);
}

TEST (SynthEnvelopes, KeysHeldForAMinuteEndsByItself)
{
    auto synth = makeSynth (arpsynth::keys);
    synth->noteOn (60, 100);
    EXPECT_GT (secondsUntilVoiceEnds (*synth, 0, 60.0), 0.0);
    EXPECT_EQ (synth->getNumActiveVoices(), 0);
}

TEST (SynthEnvelopes, PianoHeldDecaysToSilenceButKeepsItsVoiceUntilReleased)
{
    // Its partials die away while the key is down, but its amplitude stays 0.9,
    // so the voice only ends on release (or when it is stolen).
    auto synth = makeSynth (arpsynth::piano);
    synth->noteOn (60, 100);

    const auto start = record (*synth, 0.5);
    StereoBlock block (48000);
    for (int second = 0; second < 30; ++second)
        block.play (*synth);

    EXPECT_TRUE (synth->getVoice (0).active);
    EXPECT_LT (rms (block.left, 0, 48000), rms (start.left, 0, 24000) * 1e-6);
}
