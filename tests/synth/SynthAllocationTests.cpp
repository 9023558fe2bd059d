/*
 * Drives the synthesizer through its playing, rendering and reset calls for each sound inside one
 * AudioThreadGuard, then expects no heap requests, no locks and no overload.
 */
#include "AudioThreadGuard.h"
#include "SynthTestHelpers.h"

#include <gtest/gtest.h>

using namespace synthtest;

TEST (SynthAllocations, NothingTheAudioThreadCallsTouchesTheHeapOrALock)
{
    auto synth = makeSynth();
    // Buffers are made before counting starts; only the synthesizer's calls are counted.
    std::vector<float> left (512), right (512), scratch (128);
    // Raw MIDI: note 67 on and off on channel 2, then controller 123, all notes off, on channel 5.
    const uint8_t noteOn[] = { 0x91, 67, 100 }, noteOff[] = { 0x81, 67, 0 }, allOff[] = { 0xb4, 123, 0 };
    bool overloaded = false;
    size_t requests = 0, locks = 0;

    {
        AudioThreadGuard guard;

        for (int sound = 0; sound < arpsynth::numSounds; ++sound)
        {
            synth->setSound (sound);
            synth->setGain (1.2f);

            for (int note = 0; note < 30; ++note) // more notes than voices: stealing too
            {
                synth->noteOn (40 + note, 100);
                synth->render (left.data(), right.data(), 100);
            }

            synth->handleMidi (noteOn, 3);
            synth->render (left.data(), right.data(), 512);
            // The scratch buffer holds 128 floats for a 512-sample block, and the next call passes
            // none at all, so both cases are measured.
            synth->renderMono (left.data(), 512, scratch.data(), (int) scratch.size());
            synth->renderMono (left.data(), 512, nullptr, 0);
            synth->handleMidi (noteOff, 3);
            synth->noteOff (45);
            synth->render (left.data(), right.data(), 512);
            synth->handleMidi (allOff, 3);
            synth->render (left.data(), right.data(), 512);
            overloaded = overloaded || arpsynth::Synth::exceedsSafeLevel (left.data(), 512);
            synth->silenceAllVoices();
            synth->reset (44100.0);
        }

        // Copied out while the guard still exists; the expectations wait until it is gone, which
        // keeps the test framework's own work out of the counts.
        requests = guard.allocations();
        locks = guard.locks();
    }

    EXPECT_EQ (requests, 0u);
    EXPECT_EQ (locks, 0u);
    EXPECT_FALSE (overloaded);
}
