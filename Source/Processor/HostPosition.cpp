/*
 * Picks the position convention for a host: either sign of Ardour, JUCE's own detection or a
 * versioned folder in the executable's path, gives outputPosition, and everything else falls back
 * to inputPosition.
 */
#include "HostPosition.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace hostposition
{
namespace
{
/** Ardour's own folders carry its version: /usr/lib/ardour7, /opt/Ardour-8.1.0. */
bool inArdoursFolder (const juce::String& hostPath)
{
    auto folders = juce::StringArray::fromTokens (hostPath.toLowerCase(), "/", "");
    folders.remove (folders.size() - 1); // the executable itself
    // A digit or hyphen must follow the name: ardour7 matches, while plain ardour or
    // ardour_sessions does not.
    for (const auto& folder : folders)
        if (folder.startsWith ("ardour") && folder.length() > 6
            && (juce::CharacterFunctions::isDigit (folder[6]) || folder[6] == '-'))
            return true;
    return false;
}
} // namespace

Convention conventionOf (bool isArdour, const juce::String& hostPath)
{
    return isArdour || inArdoursFolder (hostPath) ? Convention::outputPosition : Convention::inputPosition;
}

Convention conventionOfThisHost()
{
    const juce::PluginHostType host;
    return conventionOf (host.isArdour(), juce::PluginHostType::getHostPath());
}
} // namespace hostposition
