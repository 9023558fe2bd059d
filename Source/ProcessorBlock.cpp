#include "PluginProcessor.h"

// Block processing. The instrument renders silence and sends no MIDI; the MIDI effect
// passes its input on untouched, until pattern playback is in place.

void TarovinProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
#if TAROVIN_INSTRUMENT
    midiMessages.clear();
#else
    juce::ignoreUnused (midiMessages);
#endif
}

void TarovinProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    processBlock (buffer, midiMessages);
}
