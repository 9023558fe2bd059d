#include "PluginProcessor.h"
#include "Common/SizeLimits.h"
#include "Common/StateJson.h"
#include "Common/SyncClamp.h"

// The plug-in state: one JSON object on one line, UTF-8, followed by a zero byte.

void TarovinProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::String sync;
    {
        const std::lock_guard<PiRecursiveMutex> stringsGuard (stringsLock);
        sync = juce::String::fromUTF8 (syncJson.data(), (int) syncJson.size());
    }

    juce::DynamicObject::Ptr state = new juce::DynamicObject();
    state->setProperty ("version", edition::version);
    state->setProperty ("sync", sync);
    state->setProperty ("w", w.load());
    state->setProperty ("h", h.load());
    state->setProperty ("sound", sound.load());
    state->setProperty ("volume", (double) volume.load());
    state->setProperty ("listen", listen.load());
    state->setProperty ("everyBeat", everyBeat.load());
    state->setProperty ("scFix", scFixString());
    state->setProperty ("scSpot", spotFixString());

    const auto text = juce::JSON::toString (juce::var (state.get()), true);
    destData.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
}

void TarovinProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    using syncclamp::property;
    using syncclamp::toInt;

    const auto document = statejson::parse (statejson::zeroTerminatedText (data, sizeInBytes));

    // Even an unreadable document restarts playback cleanly.
    resetRequest.exchange (1);

    // JUCE counts arrays as objects too; only a real object is a state.
    if (document.getDynamicObject() == nullptr)
        return;

    w.exchange (toInt (property (document, "w", 1240), 900, 2400, 1240));
    h.exchange (toInt (property (document, "h", 800), 620, 1600, 800));
    sound.exchange (toInt (property (document, "sound", 0), 0, 4, 0));
    volume.exchange (syncclamp::toFloat (property (document, "volume", 0.8), 0.0f, 1.5f, 0.8f));

    // Both switches are integer fields: truncated first, so 0.5 is off as the page's
    // own command has it.
    listen.exchange (syncclamp::toInt32 (property (document, "listen", 1), 1) > 0 ? 1 : 0);
#if TAROVIN_INSTRUMENT
    applyLatencyRule();
#endif
    everyBeat.exchange (syncclamp::toInt32 (property (document, "everyBeat", 0), 0) > 0 ? 1 : 0);

    setScFix (property (document, "scFix", juce::String()).toString());
    setSpotFix (property (document, "scSpot", juce::String()).toString());

    // A stored "sync" that is not an object leaves the current snapshot playing.
    // Nor does one larger than any the plug-in keeps, which is not even parsed.
    const auto syncText = property (document, "sync", juce::String()).toString().toStdString();
    const auto sync = syncText.size() <= sizelimits::maxSyncBytes ? statejson::parse (syncText) : juce::var();
    if (sync.getDynamicObject() != nullptr)
        applySync (sync);

    syncCount.fetch_add (1);
}
