/*
 * Publishes a fresh PlayData through an atomic pointer and keeps the message as text, taking
 * handOverLock before stringsLock.
 */
#include "PluginProcessor.h"

// Minimal hand-over for the shell; the full sync parser replaces this file.
void TarovinProcessor::applySync (const juce::var& data)
{
    const std::lock_guard<PiRecursiveMutex> handOver (handOverLock);
    auto fresh = std::make_unique<PlayData>();
    // Moved, not freed: a reader may still hold the raw pointer it loaded from currentPlayData.
    // The stamp is in seconds.
    if (ownedPlayData != nullptr)
        retiredList.push_back ({ std::move (ownedPlayData), juce::Time::getMillisecondCounterHiRes() / 1000.0 });
    ownedPlayData = std::move (fresh);
    // Release order lets a reader that loads with acquire see the object fully built.
    currentPlayData.store (ownedPlayData.get(), std::memory_order_release);
    const std::lock_guard<PiRecursiveMutex> strings (stringsLock);
    uiJson = data["ui"].toString().toStdString();
    syncJson = juce::JSON::toString (data, true).toStdString();
}

void TarovinProcessor::setUiChord (const juce::Array<juce::var>&) {}
void TarovinProcessor::setScFix (const juce::String&) {}
void TarovinProcessor::setSpotFix (const juce::String&) {}
juce::String TarovinProcessor::scFixString() const { return {}; }
juce::String TarovinProcessor::spotFixString() const { return {}; }
juce::String TarovinProcessor::heardString() const { return {}; }
