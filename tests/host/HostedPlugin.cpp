/*
 * Loads a plug-in through JUCE's hosting and reads two facts straight from the VST3 interfaces
 * behind an instance. loadPlugin finds the format by name, turns the location into an identifier
 * and creates the instance, and reports a failure as null with a reason in error. The two VST3
 * queries check the format name before they cast the instance's platform pointer, because the cast
 * is valid for that format only.
 */
#include "HostedPlugin.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormatManager& formats,
                                                       const PluginLocation& where,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error)
{
    // Stays null when the wanted format is not among those added to the manager.
    juce::AudioPluginFormat* format = nullptr;
    for (auto* f : formats.getFormats())
        if (f->getName() == where.formatName())
            format = f;

    if (format == nullptr)
    {
        error = "no " + where.formatName() + " hosting in this build";
        return {};
    }

    juce::String identifier = where.vst3Bundle;
    if (! where.isVst3())
    {
        // LV2 plug-ins are found by URI once their bundle's folder has been scanned.
        format->searchPathsForPlugins (
            juce::FileSearchPath (juce::File (where.lv2Bundle).getParentDirectory().getFullPathName()), false, false);
        // The bundle path serves only the scan; from here on the URI identifies the plug-in.
        identifier = where.lv2Uri;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);
    if (found.isEmpty())
    {
        error = "no plug-in found at " + identifier;
        return {};
    }

    // Only the first type found is created. The descriptions belong to found and are freed on
    // return, while the instance passes to the caller.
    return formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
}

juce::String vst3FirstInputBusType (juce::AudioPluginInstance& instance)
{
    if (instance.getPluginDescription().pluginFormatName != "VST3")
        return {};

    // The component is borrowed from the instance, so it is not released here.
    auto* component = static_cast<Steinberg::Vst::IComponent*> (instance.getPlatformSpecificData());
    if (component == nullptr || component->getBusCount (Steinberg::Vst::kAudio, Steinberg::Vst::kInput) == 0)
        return {};

    Steinberg::Vst::BusInfo info {};
    if (component->getBusInfo (Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, info) != Steinberg::kResultOk)
        return "unknown";

    return info.busType == Steinberg::Vst::kAux ? "aux" : "main";
}

// Blocks the caller for the given time and has to run on the message thread.
void pumpMessages (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

int vst3ReportedLatency (juce::AudioPluginInstance& instance)
{
    if (instance.getPluginDescription().pluginFormatName != "VST3")
        return -1;

    auto* component = static_cast<Steinberg::Vst::IComponent*> (instance.getPlatformSpecificData());
    if (component == nullptr)
        return -1;

    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    // A successful queryInterface adds a reference, which the release below gives back once the
    // latency has been read.
    if (component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor) != Steinberg::kResultOk
        || processor == nullptr)
        return -1;

    const auto latency = (int) processor->getLatencySamples();
    processor->release();
    return latency;
}
