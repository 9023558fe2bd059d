/*
 * Carries a few processor values through the host's saved state as JSON on one line, and takes w
 * and h back from it within fixed bounds.
 */
#include "PluginProcessor.h"

// Minimal state for the shell; the full state document replaces this file.
void TarovinProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::DynamicObject::Ptr state = new juce::DynamicObject();
    state->setProperty ("version", edition::version);
    state->setProperty ("w", w.load());
    state->setProperty ("h", h.load());
    state->setProperty ("listen", listen.load());
    const auto text = juce::JSON::toString (juce::var (state.get()), true);
    // The + 1 stores the terminating null too.
    destData.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
}

void TarovinProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;
    const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (data), sizeInBytes));
    if (! parsed.isObject())
        return;
    // A stored 5000 becomes 2400; a missing w becomes 1240.
    w.store (juce::jlimit (900, 2400, (int) parsed.getProperty ("w", 1240)));
    h.store (juce::jlimit (620, 1600, (int) parsed.getProperty ("h", 800)));
    // Reached only when the data parsed as an object; rejected data changes nothing.
    syncCount.fetch_add (1);
}
