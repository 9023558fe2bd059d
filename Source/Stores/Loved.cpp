#include "Loved.h"

namespace loved
{
juce::File folder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile ("Duskvane")
        .getChildFile ("Tarovin")
        .getChildFile ("Loved");
}

bool save (const juce::File&, const juce::String&, const juce::String&, const juce::String&, const juce::MemoryBlock&)
{
    // No store to write into yet: report the failure so the page tells the user.
    return false;
}

void remove (const juce::File&, const juce::String&) {}

juce::Array<juce::var> list (const juce::File&, int) { return {}; }

void openFolder (const juce::File& folder)
{
    if (folder.createDirectory().wasOk())
        folder.startAsProcess();
}
} // namespace loved
