#include "SettingsFiles.h"

#include "Common/StateJson.h"
#include "AtomicWrite.h"

namespace settings
{
namespace
{
// A UTF-8 character is at most four bytes: a file larger than this was not written here.
constexpr juce::int64 maxBytesFor (int maxChars) { return (juce::int64) maxChars * 4 + 16; }

juce::File userSettingsRoot()
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE reads XDG_CONFIG_HOME from user-dirs.dirs only; the environment variable wins.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    if (juce::File::isAbsolutePath (configHome))
        return juce::File (configHome);
    return juce::File ("~/.config");
#elif JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support");
#else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#endif
}

juce::File absoluteOrNone (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

#if JUCE_LINUX || JUCE_BSD
/** The folder a line like XDG_DOWNLOAD_DIR="$HOME/Downloads" names in user-dirs.dirs. */
juce::File fromUserDirs (const juce::String& key)
{
    const auto file = userSettingsRoot().getChildFile ("user-dirs.dirs");
    if (! file.existsAsFile() || file.getSize() > 65536)
        return {};

    juce::StringArray lines;
    file.readLines (lines);
    for (auto line : lines)
    {
        line = line.trim();
        if (! line.startsWith (key + "="))
            continue;
        const auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
        if (value.startsWith ("$HOME/"))
            return juce::File ("~").getChildFile (value.substring (6));
        if (value == "$HOME" || value == "$HOME/")
            return {}; // xdg-user-dirs sets a folder to the home folder to switch it off
        return absoluteOrNone (value);
    }
    return {};
}
#endif

/** The JSON value of a page text, parsed by the reader that is safe for any text
    (JUCE's own recurses once per nesting level). Void when it does not parse. */
juce::var parsePageJson (const juce::String& json) { return statejson::parse (json.toStdString()); }

bool isJsonObject (const juce::var& v) { return v.getDynamicObject() != nullptr; }
bool isJsonArray (const juce::var& v) { return v.isArray(); }

WriteResult writeTo (const juce::File& file, const juce::String& json)
{
    if (! file.getParentDirectory().createDirectory().wasOk())
        return WriteResult::failed;
    return storefiles::replaceWithText (file, json) ? WriteResult::written : WriteResult::failed;
}
} // namespace

juce::File dragDir()
{
#if JUCE_LINUX || JUCE_BSD
    // The runtime folder is the user's own (mode 0700) and emptied at log-out.
    const auto runtime = absoluteOrNone (juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {}));
    if (runtime != juce::File() && runtime.isDirectory())
        return runtime.getChildFile ("Tarovin");
    const auto cacheHome = absoluteOrNone (juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {}));
    return (cacheHome != juce::File() ? cacheHome : juce::File ("~/.cache"))
        .getChildFile ("Duskvane")
        .getChildFile ("Tarovin")
        .getChildFile ("Drag");
#else
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Tarovin");
#endif
}

juce::File supportDir() { return userSettingsRoot().getChildFile ("Duskvane").getChildFile ("Tarovin"); }
#if JUCE_LINUX || JUCE_BSD
namespace
{
/** A user folder as xdg-user-dirs names it: its environment variable, else its line in
    user-dirs.dirs, else the home folder's child of the usual name. */
juce::File xdgUserDir (const juce::String& key, const juce::String& usualName)
{
    if (const auto named = absoluteOrNone (juce::SystemStats::getEnvironmentVariable (key, {})); named != juce::File())
        return named;
    if (const auto listed = fromUserDirs (key); listed != juce::File())
        return listed;
    return juce::File ("~").getChildFile (usualName);
}
} // namespace
#endif

juce::File downloadsDir()
{
#if JUCE_LINUX || JUCE_BSD
    return xdgUserDir ("XDG_DOWNLOAD_DIR", "Downloads");
#else
    return juce::File ("~/Downloads");
#endif
}

juce::File musicDir()
{
#if JUCE_LINUX || JUCE_BSD
    // JUCE reads only ~/.config/user-dirs.dirs; this follows XDG_CONFIG_HOME like every other per-user file.
    return xdgUserDir ("XDG_MUSIC_DIR", "Music");
#else
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
#endif
}

juce::File presetsFile() { return supportDir().getChildFile ("Presets.json"); }
juce::File lastFile() { return supportDir().getChildFile ("LastSettings.json"); }

juce::String presetsText()
{
    return storefiles::readText (presetsFile(), maxBytesFor (maxPresetsChars)).value_or ("[]");
}

juce::String lastSettingsText()
{
    return storefiles::readText (lastFile(), maxBytesFor (maxLastSettingsChars)).value_or (juce::String());
}

WriteResult writePresets (const juce::String& json)
{
    if (json.length() > maxPresetsChars || ! isJsonArray (parsePageJson (json)))
        return WriteResult::refused;
    return writeTo (presetsFile(), json);
}

WriteResult writeLastSettings (const juce::String& json)
{
    if (json.length() > maxLastSettingsChars || ! isJsonObject (parsePageJson (json)))
        return WriteResult::refused;

    // The page sends this often while settings change; an unchanged text is not rewritten.
    // The file holds the text with "\r\n" line breaks, so that is what it is compared with.
    const auto file = lastFile();
    if (const auto current = storefiles::readText (file, maxBytesFor (maxLastSettingsChars)))
        if (*current == storefiles::withCrLf (json))
            return WriteResult::unchanged;

    return writeTo (file, json);
}
} // namespace settings
