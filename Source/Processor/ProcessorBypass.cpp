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
    silenceActiveNotes();
    releaseThru (blockMidi, 0);
    if (pedalChannels != 0)
        pedalOff (blockMidi, 0);
    pedalDown = false;
    sustainedKeys.clear();
    latchedChord.clear();

    for (const auto metadata : midiMessages)
    {
        bool valid = false;
        const auto m = midiwrite::decode (metadata.data, metadata.numBytes, valid);
        auto& passed = bypassNotes[(size_t) m.channel];

        if (valid && m.kind == midiwrite::Decoded::noteOn)
        {
            heldKeys.add (m.data1);
            passed.add (m.data1);
        }
        else if (valid && m.kind == midiwrite::Decoded::noteOff)
        {
            heldKeys.remove (m.data1);
            passed.remove (m.data1);
        }
        else if (valid && m.kind == midiwrite::Decoded::controller && (m.data1 == 123 || m.data1 == 120))
        {
            // Only this channel's notes end at the receiver.
            passed.clear();
        }

        midiwrite::add (blockMidi, metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    capture.end();
    clockRunning = false;
    running.exchange (0);
    position.exchange (-1.0);

#if TAROVIN_INSTRUMENT
    synth->silenceAllVoices();
    if (! buffer.hasBeenCleared())
        buffer.clear();
    midiMessages.clear();
#else
    juce::ignoreUnused (buffer);
    tidyNotes (blockMidi);
    midiMessages.data.clearQuick();
    midiMessages.data.addArray (blockMidi.data.getRawDataPointer(), blockMidi.data.size());
#endif
}
