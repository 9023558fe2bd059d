#include "PluginProcessor.h"

#include "MidiWrite.h"

// End of every block: the note stream is tidied so that a repeated note-on is always
// preceded by a note-off and no note-off goes out for a note that is not on; then the
// instrument plays it on the built-in synthesizer, the MIDI effect hands it to the host.

#if TAROVIN_INSTRUMENT

void TarovinProcessor::finishBlock (juce::AudioBuffer<float>& buffer,
                                    juce::MidiBuffer& midiMessages,
                                    juce::MidiBuffer& generated) noexcept
{
    tidy.tidy (generated);

    if (! buffer.hasBeenCleared())
        buffer.clear();

    synth->setSound (sound.load (std::memory_order_relaxed));
    synth->setGain (volume.load (std::memory_order_relaxed));

    const int numSamples = buffer.getNumSamples();
    // The buffer also carries the side-chain channels; only the outputs are played into.
    const int outputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    int pos = 0;

    const auto renderUpTo = [&] (int n)
    {
        if (n <= pos)
            return;
        if (outputs >= 2)
            synth->render (buffer.getWritePointer (0, pos), buffer.getWritePointer (1, pos), n - pos);
        else if (outputs == 1)
            synth->renderMono (
                buffer.getWritePointer (0, pos), n - pos, sideChainMix.data(), (int) sideChainMix.size());
        pos = n;
    };

    // Rendering in segments between events makes every start and release sample-exact.
    for (const auto metadata : generated)
    {
        renderUpTo (juce::jlimit (0, numSamples, metadata.samplePosition));
        synth->handleMidi (metadata.data, metadata.numBytes);
    }
    renderUpTo (numSamples);

    // A runaway state must not persist: silence the block and start the synth afresh.
    for (int ch = 0; ch < outputs; ++ch)
    {
        if (arpsynth::Synth::exceedsSafeLevel (buffer.getReadPointer (ch), numSamples))
        {
            buffer.clear();
            synth->reset (sampleRate);
            break;
        }
    }
    voicesSounding.store (synth->getNumActiveVoices(), std::memory_order_relaxed);

    midiMessages.clear();
}

#else

void TarovinProcessor::finishBlock (juce::AudioBuffer<float>&,
                                    juce::MidiBuffer& midiMessages,
                                    juce::MidiBuffer& generated) noexcept
{
    tidy.tidy (generated);
    handToHost (midiMessages, generated);
}

void TarovinProcessor::handToHost (juce::MidiBuffer& midiMessages, const juce::MidiBuffer& generated) noexcept
{
    // The host's input has been read by now. Storage is swapped only with the reserve,
    // once per prepareToPlay: swapping with blockMidi would leave us the host's small
    // storage to grow on the audio thread. A host that hands a different buffer later
    // gets a copy, grown if it must be.
    if (reservedHostBuffer == nullptr)
    {
        midiMessages.data.swapWith (hostReserve.data);
        reservedHostBuffer = &midiMessages;
    }

    midiMessages.data.clearQuick();
    midiMessages.data.addArray (generated.data.getRawDataPointer(), generated.data.size());
}

#endif
