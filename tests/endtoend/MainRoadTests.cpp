// The first whole run of the main road: page → "sync" → processor → notes, with the
// real web view, the real page and the real processor of the instrument.

#include "EditorWindowRig.h"
#include "FakePlayHead.h"

#include <gtest/gtest.h>

namespace
{
/** Runs blocks as a playing host would, with the given input in the first one, and
    returns the loudest sample. */
float playBlocks (TarovinProcessor& proc, FakePlayHead& head, int blocks, std::initializer_list<int> notesOn)
{
    constexpr int size = 512;
    juce::AudioBuffer<float> audio (2, size);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        midi.clear();
        if (b == 0)
            for (int n : notesOn)
                midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0);
        proc.processBlock (audio, midi);
        peak = juce::jmax (peak, audio.getMagnitude (0, size), audio.getMagnitude (1, size));
        head.advance (size, 48000.0);
    }
    return peak;
}

juce::var syncSlots (TarovinProcessor& proc)
{
    // The "sync" the processor keeps, as its state stores it.
    juce::MemoryBlock state;
    proc.getStateInformation (state);
    const auto stored = juce::JSON::parse (juce::String::fromUTF8 ((const char*) state.getData()))["sync"].toString();
    return juce::JSON::parse (stored).getProperty ("slots", {});
}
} // namespace

TEST (MainRoad, PageSyncReachesTheProcessorAndAHeldChordPlays)
{
    EditorWindowRig rig;
    FakePlayHead head;
    head.bpm = 133.0;
    head.playing = true;
    rig.proc.setPlayHead (&head);
    rig.proc.setListen (0);
    rig.proc.prepareToPlay (48000.0, 512);

    ASSERT_TRUE (rig.waitForReady()) << "the page never sent \"ready\"";

    // The page answers "init" with its first "sync": eight slots of event rows.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return syncSlots (rig.proc).size() == 8; }, 10000))
        << "no \"sync\" with eight slots reached the processor";
    int rows = 0;
    const auto slots = syncSlots (rig.proc);
    for (const auto& slot : *slots.getArray())
        rows += slot.getProperty ("ev", {}).size() + slot.getProperty ("prog", {}).size();
    EXPECT_GT (rows, 0) << "the cards carried no events";
    EXPECT_GT (rig.proc.newestPlayData().serial, 0u) << "the page's sync was not published as a snapshot";

    // A held C major chord in a playing host now sounds through the built-in synth.
    const float peak = playBlocks (rig.proc, head, 200, { 60, 64, 67 });
    EXPECT_GT (peak, 0.001f) << "the held chord played nothing";
    EXPECT_EQ (rig.proc.running.load(), 1);

    // The status the audio thread published reaches the page through "tick".
    EXPECT_TRUE (guitest::pumpUntil (
        [&] { return rig.evaluate ("document.getElementById('bpm').value").toString() == "133"; }, 5000))
        << "the page never showed the host tempo from \"tick\"";
    rig.proc.setPlayHead (nullptr);
}
