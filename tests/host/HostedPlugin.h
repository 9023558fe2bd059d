#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Where a built bundle is and how to load it: a VST3 bundle path, or an LV2 bundle
    folder plus the plug-in's URI. */
struct PluginLocation
{
    juce::String vst3Bundle;
    juce::String lv2Bundle, lv2Uri;

    bool isVst3() const { return vst3Bundle.isNotEmpty(); }
    juce::String formatName() const { return isVst3() ? "VST3" : "LV2"; }
};

/** Loads one instance through JUCE's hosting, as a user's host does. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormatManager& formats,
                                                       const PluginLocation& where,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error);

/** The VST3 bus type of the first audio input ("main" or "aux"); empty when the
    instance is not a VST3 or has no audio input. */
juce::String vst3FirstInputBusType (juce::AudioPluginInstance& instance);

/** The latency the VST3 plug-in itself reports right now (what a host reads when it
    sets up processing), or -1 when not a VST3. */
int vst3ReportedLatency (juce::AudioPluginInstance& instance);

/** Lets asynchronous host notifications (VST3 latency changes) arrive. */
void pumpMessages (int milliseconds);
