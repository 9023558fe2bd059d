#pragma once

#include <juce_core/juce_core.h>

/** Every per-user place the plug-in reads or writes, in one spot. On Linux they follow
    the XDG conventions (the base directories and xdg-user-dirs' user-dirs.dirs), which
    JUCE 7 follows only in part: it has no download folder, reads user-dirs.dirs only from
    ~/.config and knows no runtime folder. None of these functions creates a folder. */
namespace userfolders
{
/** The company's settings root: $XDG_CONFIG_HOME/Duskvane (~/.config when the variable
    is unset or not an absolute path); ~/Library/Application Support/Duskvane on macOS. */
juce::File settingsRoot();

/** One product's folder in the settings root ("Tarovin", "Updates", a look's product). */
juce::File productFolder (const juce::String& product);

/** The music folder: $XDG_MUSIC_DIR, else the one user-dirs.dirs names, else ~/Music;
    the system's music folder elsewhere. */
juce::File music();

/** The download folder: $XDG_DOWNLOAD_DIR, else the one user-dirs.dirs names, else
    ~/Downloads; ~/Downloads elsewhere. */
juce::File downloads();

/** The user's runtime folder ($XDG_RUNTIME_DIR) when it is set to an absolute path of an
    existing folder; none otherwise (and always none off Linux). */
juce::File runtime();

/** The user's cache root: $XDG_CACHE_HOME, else ~/.cache; the system's cache folder elsewhere. */
juce::File cacheHome();

/** The home trash of the freedesktop.org trash convention: $XDG_DATA_HOME/Trash
    (~/.local/share/Trash when the variable is unset or not an absolute path). */
juce::File trash();

/** The folder a user-dirs.dirs text names for one key (like "XDG_MUSIC_DIR"): "$HOME/x"
    under the home folder, an absolute path as it stands, shell quoting undone; none for
    a missing key, a relative path or the home folder itself (which switches it off). */
juce::File fromUserDirsText (const juce::String& text, const juce::String& key);
} // namespace userfolders
