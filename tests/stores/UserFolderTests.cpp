// The per-user places, from the environment and xdg-user-dirs' file, with a private home.

#include "Stores/LooksStore.h"
#include "Stores/SettingsFiles.h"
#include "Stores/UserFolders.h"
#include "Update/UpdateState.h"

#include "StoreFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

namespace juce
{
// Failures name the folders rather than their bytes.
inline void PrintTo (const File& f, std::ostream* os) { *os << '"' << f.getFullPathName() << '"'; }
} // namespace juce

namespace
{
/** Sets or unsets environment variables for one case and puts the old values back. */
struct ScopedVariables
{
    // A null value removes the variable. The first call for a name also records what was there
    // before, so any number of calls can follow.
    void set (const char* name, const char* value)
    {
        // Only the first change of a name is saved. A test may set one variable several times, for
        // example to nothing, then "/srv/tunes", then nothing again; saving on each call would
        // make the destructor restore one of the test's own values.
        if (saved.count (name) == 0)
            saved[name] =
                std::getenv (name) != nullptr ? std::optional<std::string> (std::getenv (name)) : std::nullopt;
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }
    // Where a StoreFolder is declared before this object, this runs first, since locals are
    // destroyed in reverse order. The variables are then back at the values they had under that
    // folder before it goes away.
    ~ScopedVariables()
    {
        for (const auto& [name, value] : saved)
            if (value)
                ::setenv (name.c_str(), value->c_str(), 1);
            else
                ::unsetenv (name.c_str());
    }
    // Keyed by variable name. An empty optional means the variable did not exist, which the
    // destructor has to tell apart from one that was set to an empty string.
    std::map<std::string, std::optional<std::string>> saved;
};

// Passed to ScopedVariables::set() as the value that removes a variable.
constexpr const char* unset = nullptr;
} // namespace

// Each row gives one variable one value and names the folder expected from it. Unset, empty and
// relative values lead to the default under the home folder. "~/conf" counts as relative, because
// no shell has expanded the tilde. The runtime folder has no default and gives an empty File
// instead.
TEST (UserFolders, EachPlaceFollowsItsVariableOnlyWhenItIsAnAbsolutePath)
{
    StoreFolder home;
    const auto root = home.root;
    const auto runtimeFolder = root.getChildFile ("run");
    // The runtime folder has to exist to be accepted, so it is created here. "elsewhere" is never
    // created, and its runtime row therefore expects an empty File, while the settings, music,
    // download, cache and trash rows accept it all the same.
    ASSERT_TRUE (runtimeFolder.createDirectory().wasOk());
    const auto elsewhere = root.getChildFile ("elsewhere").getFullPathName();
    const auto runtimePath = runtimeFolder.getFullPathName();

    const struct
    {
        const char* place;
        const char* variable;
        std::function<juce::File()> folder;
        // Unset and empty are separate cases here: std::nullopt removes the variable, while ""
        // leaves it set with no text.
        std::optional<juce::String> value; // the variable's value; none for unset
        juce::File expected;
    } cases[] = {
        { "settings root",
          "XDG_CONFIG_HOME",
          userfolders::settingsRoot,
          elsewhere,
          juce::File (elsewhere + "/Duskvane") },
        { "settings root",
          "XDG_CONFIG_HOME",
          userfolders::settingsRoot,
          std::nullopt,
          root.getChildFile (".config/Duskvane") },
        { "settings root", "XDG_CONFIG_HOME", userfolders::settingsRoot, "", root.getChildFile (".config/Duskvane") },
        { "settings root",
          "XDG_CONFIG_HOME",
          userfolders::settingsRoot,
          "conf",
          root.getChildFile (".config/Duskvane") },
        { "settings root",
          "XDG_CONFIG_HOME",
          userfolders::settingsRoot,
          "~/conf",
          root.getChildFile (".config/Duskvane") },
        { "music", "XDG_MUSIC_DIR", userfolders::music, elsewhere, juce::File (elsewhere) },
        { "music", "XDG_MUSIC_DIR", userfolders::music, std::nullopt, root.getChildFile ("Music") },
        { "music", "XDG_MUSIC_DIR", userfolders::music, "", root.getChildFile ("Music") },
        { "music", "XDG_MUSIC_DIR", userfolders::music, "Tunes", root.getChildFile ("Music") },
        { "downloads", "XDG_DOWNLOAD_DIR", userfolders::downloads, elsewhere, juce::File (elsewhere) },
        { "downloads", "XDG_DOWNLOAD_DIR", userfolders::downloads, std::nullopt, root.getChildFile ("Downloads") },
        { "downloads", "XDG_DOWNLOAD_DIR", userfolders::downloads, "", root.getChildFile ("Downloads") },
        { "downloads", "XDG_DOWNLOAD_DIR", userfolders::downloads, "dl", root.getChildFile ("Downloads") },
        { "runtime", "XDG_RUNTIME_DIR", userfolders::runtime, runtimePath, runtimeFolder },
        { "runtime", "XDG_RUNTIME_DIR", userfolders::runtime, std::nullopt, juce::File() },
        { "runtime", "XDG_RUNTIME_DIR", userfolders::runtime, "", juce::File() },
        { "runtime", "XDG_RUNTIME_DIR", userfolders::runtime, "run", juce::File() },
        { "runtime", "XDG_RUNTIME_DIR", userfolders::runtime, elsewhere, juce::File() }, // not there
        { "cache", "XDG_CACHE_HOME", userfolders::cacheHome, elsewhere, juce::File (elsewhere) },
        { "cache", "XDG_CACHE_HOME", userfolders::cacheHome, std::nullopt, root.getChildFile (".cache") },
        { "cache", "XDG_CACHE_HOME", userfolders::cacheHome, "cache", root.getChildFile (".cache") },
        { "trash", "XDG_DATA_HOME", userfolders::trash, elsewhere, juce::File (elsewhere + "/Trash") },
        { "trash", "XDG_DATA_HOME", userfolders::trash, std::nullopt, root.getChildFile (".local/share/Trash") },
        { "trash", "XDG_DATA_HOME", userfolders::trash, "", root.getChildFile (".local/share/Trash") },
        { "trash", "XDG_DATA_HOME", userfolders::trash, "data", root.getChildFile (".local/share/Trash") },
    };
    for (const auto& c : cases)
    {
        // Rows share their place names, so the trace adds the variable and its value to tell a
        // failing row from its neighbours.
        SCOPED_TRACE (juce::String (c.place) + " with " + c.variable + "="
                      + (c.value ? "\"" + *c.value + "\"" : juce::String ("(unset)")));
        // Made anew for each row, so the variables are restored before the next row starts and no
        // value carries over.
        ScopedVariables env;
        // No user-dirs.dirs anywhere: the music and download folders come from the variable or the home folder.
        env.set ("XDG_CONFIG_HOME", juce::String (c.variable) == "XDG_CONFIG_HOME" ? unset : elsewhere.toRawUTF8());
        // Must come after the XDG_CONFIG_HOME line above. In the settings rows both lines set the
        // same variable, and the row's own value has to be the one that stays.
        env.set (c.variable, c.value ? c.value->toRawUTF8() : unset);
        EXPECT_EQ (c.folder(), c.expected);
    }
}

TEST (UserFolders, UserDirsLinesAreReadAsTheShellWouldReadThem)
{
    // Needed although no file is read: $HOME in the texts is expected to mean this folder's root.
    StoreFolder home;
    const auto root = home.root;
    const struct
    {
        const char* text;
        juce::File music;
    } cases[] = {
        { "XDG_MUSIC_DIR=\"$HOME/Musik\"", root.getChildFile ("Musik") },
        { "XDG_MUSIC_DIR=\"/data/Music\"", juce::File ("/data/Music") },
        { "  XDG_MUSIC_DIR = \"$HOME/Sp ace\"  # mine", root.getChildFile ("Sp ace") },
        { "XDG_MUSIC_DIR=\"$HOME/Say \\\"hi\\\" \\\\ \\$x\"", root.getChildFile ("Say \"hi\" \\ $x") },
        { "XDG_MUSIC_DIR=\"$HOME/Old\"\nXDG_MUSIC_DIR=\"$HOME/New\"", root.getChildFile ("New") },
        { "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_MUSIC_DIR=\"$HOME/M\"\nXDG_VIDEOS_DIR=\"$HOME/V\"",
          root.getChildFile ("M") },
        { "# XDG_MUSIC_DIR=\"/not/this\"", juce::File() },
        { "XDG_MUSIC_DIR_OLD=\"/not/this\"", juce::File() },
        { "XDG_MUSIC_DIR=\"$HOME\"", juce::File() },
        { "XDG_MUSIC_DIR=\"$HOME/\"", juce::File() },
        { "XDG_MUSIC_DIR=\"$HOMEx/M\"", juce::File() },
        { "XDG_MUSIC_DIR=\"relative/M\"", juce::File() },
        { "XDG_MUSIC_DIR=$HOME/M", juce::File() },
        { "XDG_MUSIC_DIR=\"$HOME/M", juce::File() },
        { "", juce::File() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (userfolders::fromUserDirsText (c.text, "XDG_MUSIC_DIR"), c.music);
    }
}

// The steps build on each other: no file, then a file, then a variable over the file, then a
// second file in another config home. Moving one changes what the later ones see.
TEST (UserFolders, TheFileIsTakenFromTheConfigHomeAndAMissingOneFallsBackToTheHomeFolder)
{
    StoreFolder home; // XDG_CONFIG_HOME is root/config
    ScopedVariables env;
    // Both variables would outrank the file, so they are removed before the file's own effect is
    // checked.
    env.set ("XDG_MUSIC_DIR", unset);
    env.set ("XDG_DOWNLOAD_DIR", unset);
    const auto root = home.root;
    const auto dirs = root.getChildFile ("config/user-dirs.dirs");
    ASSERT_TRUE (dirs.getParentDirectory().createDirectory().wasOk());

    EXPECT_EQ (userfolders::music(), root.getChildFile ("Music")) << "no file";
    EXPECT_EQ (userfolders::downloads(), root.getChildFile ("Downloads")) << "no file";

    ASSERT_TRUE (dirs.replaceWithText ("XDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\n"));
    // The same calls gave the default folders a moment ago. The answer has to change once the file
    // exists, so a result kept from the first call would fail here.
    EXPECT_EQ (userfolders::music(), root.getChildFile ("Musik"));
    EXPECT_EQ (userfolders::downloads(), root.getChildFile ("Herunterladen"));

    // The environment names the folder before the file does.
    env.set ("XDG_MUSIC_DIR", "/srv/tunes");
    EXPECT_EQ (userfolders::music(), juce::File ("/srv/tunes"));
    // Left set, the variable would hide both files in the steps below.
    env.set ("XDG_MUSIC_DIR", unset);

    // A file beside ~/.config is not read while XDG_CONFIG_HOME points elsewhere.
    ASSERT_TRUE (root.getChildFile (".config").createDirectory().wasOk());
    ASSERT_TRUE (root.getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_MUSIC_DIR=\"$HOME/Wrong\""));
    EXPECT_EQ (userfolders::music(), root.getChildFile ("Musik"));
    // With the variable gone the config home is ~/.config again, so the file written there is now
    // the one read and "Wrong" is the expected answer.
    env.set ("XDG_CONFIG_HOME", unset);
    EXPECT_EQ (userfolders::music(), root.getChildFile ("Wrong"));
}

// Pins the paths of several stores at once, so a store that built its path from another root would
// show up here.
TEST (UserFolders, EveryProductFolderLiesInTheOneSettingsRoot)
{
    StoreFolder home;
    ScopedVariables env;
    // A value already present in the environment the tests run in must not decide the state file's
    // path checked at the end.
    env.set ("DUSKVANE_UPDATE_STATE", unset);
    const auto root = home.root.getChildFile ("config/Duskvane");
    EXPECT_EQ (userfolders::settingsRoot(), root);
    EXPECT_EQ (settings::supportDir(), root.getChildFile ("Tarovin"));
    // Only the folder is pinned here; the presets file's own name is left open.
    EXPECT_EQ (settings::presetsFile().getParentDirectory(), root.getChildFile ("Tarovin"));
    // The name passed in becomes the folder, and the file inside is Look.settings for both names
    // tried.
    EXPECT_EQ (duskvane::looks::Store::file ("Tarovin"), root.getChildFile ("Tarovin/Look.settings"));
    EXPECT_EQ (duskvane::looks::Store::file ("Shared"), root.getChildFile ("Shared/Look.settings"));
    EXPECT_EQ (duskvane::UpdateState::file(), root.getChildFile ("Updates/state.json"));
}
