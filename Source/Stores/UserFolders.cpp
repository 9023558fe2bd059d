#include "UserFolders.h"

namespace userfolders
{
namespace
{
constexpr const char* company = "Duskvane";

/** The variable's value as a folder when it is an absolute path; the base-directory
    convention says a relative one (and JUCE's "~", which no shell leaves) is ignored. */
juce::File absoluteFromEnvironment (const char* name)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (name, {});
    return value.startsWithChar ('/') ? juce::File (value) : juce::File();
}

juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

#if JUCE_LINUX || JUCE_BSD
juce::File configHome()
{
    const auto named = absoluteFromEnvironment ("XDG_CONFIG_HOME");
    return named != juce::File() ? named : home().getChildFile (".config");
}

/** A user folder as xdg-user-dirs names it: its environment variable, else its line in
    user-dirs.dirs (which follows XDG_CONFIG_HOME, unlike JUCE's reading), else the home
    folder's child of the usual name. */
juce::File xdgUserDir (const char* key, const char* usualName)
{
    if (const auto named = absoluteFromEnvironment (key); named != juce::File())
        return named;
    const auto file = configHome().getChildFile ("user-dirs.dirs");
    // The file is a few lines; anything large is not one xdg-user-dirs wrote.
    if (file.existsAsFile() && file.getSize() <= 65536)
        if (const auto listed = fromUserDirsText (file.loadFileAsString(), key); listed != juce::File())
            return listed;
    return home().getChildFile (usualName);
}
#endif
} // namespace

juce::File fromUserDirsText (const juce::String& text, const juce::String& key)
{
    juce::File found;
    // The file is sourced by shells, so a later line for the same key wins.
    for (const auto& raw : juce::StringArray::fromLines (text))
    {
        auto line = raw.trimStart();
        if (! line.startsWith (key))
            continue;
        line = line.substring (key.length()).trimStart();
        if (! line.startsWithChar ('='))
            continue;
        line = line.substring (1).trimStart();
        if (! line.startsWithChar ('"'))
            continue;

        // Up to the closing quote; a backslash keeps the character after it.
        juce::String value;
        bool closed = false;
        for (auto p = line.getCharPointer() + 1; ! p.isEmpty(); ++p)
        {
            auto c = *p;
            if (c == '"')
            {
                closed = true;
                break;
            }
            if (c == '\\' && ! (p + 1).isEmpty())
                c = *++p;
            value += juce::String::charToString (c);
        }
        if (! closed)
            continue;

        if (value.startsWith ("$HOME"))
        {
            const auto rest = value.substring (5);
            // "$HOME" alone is how xdg-user-dirs switches a folder off.
            if (rest.isEmpty() || rest == "/" || ! rest.startsWithChar ('/'))
                found = juce::File();
            else
                found = home().getChildFile (rest.substring (1));
        }
        else
            found = value.startsWithChar ('/') ? juce::File (value) : juce::File();
    }
    return found;
}

juce::File settingsRoot()
{
#if JUCE_LINUX || JUCE_BSD
    return configHome().getChildFile (company);
#elif JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile (company);
#else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (company);
#endif
}

juce::File productFolder (const juce::String& product) { return settingsRoot().getChildFile (product); }

juce::File music()
{
#if JUCE_LINUX || JUCE_BSD
    return xdgUserDir ("XDG_MUSIC_DIR", "Music");
#else
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
#endif
}

juce::File downloads()
{
#if JUCE_LINUX || JUCE_BSD
    return xdgUserDir ("XDG_DOWNLOAD_DIR", "Downloads");
#else
    return home().getChildFile ("Downloads");
#endif
}

juce::File runtime()
{
#if JUCE_LINUX || JUCE_BSD
    const auto folder = absoluteFromEnvironment ("XDG_RUNTIME_DIR");
    return folder.isDirectory() ? folder : juce::File();
#else
    return {};
#endif
}

juce::File cacheHome()
{
#if JUCE_LINUX || JUCE_BSD
    const auto named = absoluteFromEnvironment ("XDG_CACHE_HOME");
    return named != juce::File() ? named : home().getChildFile (".cache");
#elif JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Caches");
#else
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
#endif
}

juce::File trash()
{
    const auto named = absoluteFromEnvironment ("XDG_DATA_HOME");
    return (named != juce::File() ? named : home().getChildFile (".local/share")).getChildFile ("Trash");
}
} // namespace userfolders
