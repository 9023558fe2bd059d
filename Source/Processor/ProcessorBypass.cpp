#include "PluginProcessor.h"

#include "MidiWrite.h"

// While the host bypasses the plug-in: everything the plug-in started is ended, the
// input passes on untouched, and the held keys and the notes passed on stay tracked so
// that a chord held through the bypass is still held afterwards and every note passed
// on still gets its note-off.

void TarovinProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    blockMidi.clear();
    activeNotes.silence (blockMidi);
    input.bypassStarts (blockMidi, activeNotes.usedChannels());
    input.trackBypassed (midiMessages);

    // The input passes on untouched, from its raw bytes.
    for (const auto metadata : midiMessages)
        midiwrite::add (blockMidi, metadata.data, metadata.numBytes, metadata.samplePosition);

    capture.end();
    clockRunning = false;
    running.exchange (0);
    position.exchange (-1.0);

#if TAROVIN_INSTRUMENT
    // Every voice ends, so the stream the synth plays has no note on any more.
    synth->silenceAllVoices();
    voicesSounding.store (0, std::memory_order_relaxed);
    tidy.forgetAll();
    if (! buffer.hasBeenCleared())
        buffer.clear();
    midiMessages.clear();
#else
    juce::ignoreUnused (buffer);
    tidy.tidy (blockMidi);
    handToHost (midiMessages, blockMidi);
#endif
}
