#pragma once

// What the benchmarks' host tells a hosted plug-in about its transport, and how it
// writes Tarovin's own state into the document JUCE's LV2 hosting keeps it in.

#include <juce_audio_processors/juce_audio_processors.h>

/** A playing host at a steady tempo in 4/4: position in samples, beats, bars and the
    last bar line, all moved on block by block. */
class SteadyTransport : public juce::AudioPlayHead
{
public:
    double bpm = 120.0, rate = 48000.0;
    int64_t samples = 0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const double beats = (double) samples / rate * bpm / 60.0;
        info.setBpm (bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / rate);
        info.setPpqPosition (beats);
        info.setPpqPositionOfLastBarStart (4.0 * std::floor (beats / 4.0));
        info.setBarCount ((int64_t) std::floor (beats / 4.0));
        info.setIsPlaying (playing);
        return info;
    }

    void advance (int numSamples) { samples += numSamples; }
};

/** An LV2 host keeps a plug-in's state in a preset document; JUCE stores Tarovin's own
    state bytes there as Base64 under "StateString". This swaps in new bytes (our state
    JSON) and restores the document. */
inline bool setTarovinState (juce::AudioPluginInstance& plugin, const juce::String& json)
{
    juce::MemoryBlock ourBytes (json.toRawUTF8(), json.getNumBytesAsUTF8() + 1);

    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    auto document = hostState.toString();
    const juce::String marker = "StateString> \"";
    const int from = document.indexOf (marker);
    const int to = from < 0 ? -1 : document.indexOf (from + marker.length(), "\"");
    if (to < 0)
        return false;

    document = document.substring (0, from + marker.length()) + ourBytes.toBase64Encoding() + document.substring (to);
    plugin.setStateInformation (document.toRawUTF8(), (int) document.getNumBytesAsUTF8() + 1);
    return true;
}
