/*
 * Checks how UpdateState reads and writes its JSON file and how the download, music and loved
 * folders are found. The StateFile fixture points the environment at a path inside a new temporary
 * folder, and its tests then save, load or damage that one file. One of them runs this executable
 * a second time, with SavesFiveHundredTimes as the rival writer. The UserFolders tests set a
 * variable and rewrite user-dirs.dirs for each row of a table and compare the folder that results.
 */
#include "Stores/Loved.h"
#include "Stores/SettingsFiles.h"
#include "Stores/UserFolders.h"
#include "Update/UpdateState.h"
#include "UpdateTestSupport.h"

#include <csignal>
#include <sys/resource.h>

using namespace updatetest;
using duskvane::UpdateState;

namespace
{
juce::var objectWith (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The var counts references to the object, so the raw pointer needs no delete.
    auto* o = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        o->setProperty (name, value);
    return juce::var (o);
}

class StateFile : public ::testing::Test
{
protected:
    void SetUp() override { env.set ("DUSKVANE_UPDATE_STATE", file.getFullPathName()); }

    // The order of these members matters: file is built from temp, and env is destroyed first, so
    // the old environment is back before the folder is deleted.
    TempFolder temp;
    juce::File file = temp.folder.getChildFile ("deep/er/state.json");
    ScopedEnvironment env;
};

TEST_F (StateFile, LivesInTheSettingsFolderUnlessTheEnvironmentSaysOtherwise)
{
    EXPECT_EQ (UpdateState::file(), file);

    // With the variable gone, the path is built under XDG_CONFIG_HOME, here the temporary folder,
    // so the result does not depend on the machine.
    env.unset ("DUSKVANE_UPDATE_STATE");
    env.set ("XDG_CONFIG_HOME", temp.folder.getFullPathName());
    EXPECT_EQ (UpdateState::file(), temp.folder.getChildFile ("Duskvane/Updates/state.json"));

    env.set ("DUSKVANE_UPDATE_STATE", "relative/state.json"); // not a full path: not taken
    EXPECT_EQ (UpdateState::file(), temp.folder.getChildFile ("Duskvane/Updates/state.json"));
}

TEST_F (StateFile, SavingKeepsTheOtherMembersAndCreatesTheFolders)
{
    EXPECT_TRUE (UpdateState::load ("tarovin").isVoid());

    // The second save for tarovin has to replace 5.0 with 7.0 and leave the member called other
    // alone.
    UpdateState::save ("other", objectWith ({ { "skip", "2.0" } }));
    UpdateState::save ("tarovin", objectWith ({ { "checkedAt", 5.0 } }));
    UpdateState::save ("tarovin", objectWith ({ { "checkedAt", 7.0 } }));

    EXPECT_EQ ((int) UpdateState::load ("tarovin")["checkedAt"], 7);
    EXPECT_EQ (UpdateState::load ("other")["skip"].toString(), "2.0");

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')); // every line ends CR LF
    // The one entry is state.json: a save must leave no temporary or lock file beside it.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (StateFile, WhateverTheFileHeldIsReplacedByAnObject)
{
    // An array, a number, plain text, an object cut short, and an object behind two bytes that
    // cannot occur in UTF-8. Each has to load as void, and the save that follows has to start from
    // an empty object, so the "a" of the last row is not carried over and one property is counted.
    const char* held[] = { "[1]", "3", "not json", "{\"tarovin\": ", "\xff\xfe{\"a\":1}" };
    for (auto* h : held)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (h);
        EXPECT_TRUE (UpdateState::load ("tarovin").isVoid()) << h;

        UpdateState::save ("tarovin", objectWith ({ { "skip", "1.2" } }));
        const auto root = juce::JSON::parse (file.loadFileAsString());
        // ASSERT rather than EXPECT, because the next line dereferences this pointer.
        ASSERT_NE (root.getDynamicObject(), nullptr) << h;
        EXPECT_EQ (root.getDynamicObject()->getProperties().size(), 1) << h;
        EXPECT_EQ (UpdateState::load ("tarovin")["skip"].toString(), "1.2") << h;
    }
}

TEST_F (StateFile, AFailedWriteKeepsTheOldFile)
{
    UpdateState::save ("tarovin", objectWith ({ { "skip", "1.2" } }));
    const auto before = file.loadFileAsString();

    // A file-size limit makes the write fail even for root (read-only folders do not).
    struct rlimit old
    {
    };
    ::getrlimit (RLIMIT_FSIZE, &old);
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write returns an error instead.
    auto* oldHandler = ::signal (SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit drops, so it can be raised again without privileges. The 1000 nines
    // saved below cannot fit in 64 bytes; the first save was made before the limit applied.
    small.rlim_cur = 64;
    ::setrlimit (RLIMIT_FSIZE, &small);
    UpdateState::save ("tarovin", objectWith ({ { "skip", juce::String::repeatedString ("9", 1000) } }));
    ::setrlimit (RLIMIT_FSIZE, &old);
    ::signal (SIGXFSZ, oldHandler);

    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

// The other process of the next test: it saves its own member 500 times.
TEST (StateFileChild, SavesFiveHundredTimes)
{
    // An ordinary run of the suite skips this; the parent test sets the variable before it starts
    // the child.
    if (::getenv ("DUSKVANE_STATE_CHILD") == nullptr)
        GTEST_SKIP() << "runs only as the second process of TwoProcessesSavingAtOnceKeepTheFileWhole";
    for (int i = 0; i < 500; ++i)
        UpdateState::save ("child", objectWith ({ { "n", i } }));
}

TEST_F (StateFile, TwoProcessesSavingAtOnceKeepTheFileWhole)
{
    UpdateState::save ("parent", objectWith ({ { "n", -1 } }));

    // The child inherits this together with the state path from SetUp, so both processes write the
    // same file.
    env.set ("DUSKVANE_STATE_CHILD", "1");
    juce::ChildProcess child;
    // Flags of 0 collect no output, so the child cannot stall on a full pipe that nobody reads.
    ASSERT_TRUE (child.start (
        juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                            "--gtest_filter=StateFileChild.SavesFiveHundredTimes" },
        0));

    int unreadable = 0;
    for (int i = 0; i < 500; ++i)
    {
        UpdateState::save ("parent", objectWith ({ { "n", i } }));

        // Read as another host would: straight from the file, no lock of ours.
        juce::FileInputStream in (file);
        juce::MemoryOutputStream bytes;
        char buffer[4096];
        // A file that failed to open leaves bytes empty, which does not parse as an object and so
        // counts as unreadable too.
        for (int n; in.openedOk() && (n = in.read (buffer, sizeof (buffer))) > 0;)
            bytes.write (buffer, (size_t) n);
        if (juce::JSON::parse (bytes.toString()).getDynamicObject() == nullptr)
            ++unreadable;
    }
    child.waitForProcessToFinish (60000);
    // A skipped child would also exit with 0; the check for its member below shows that it did
    // save.
    EXPECT_EQ (child.getExitCode(), 0u);
    EXPECT_EQ (unreadable, 0);
    EXPECT_TRUE (UpdateState::load ("child").isObject()); // between processes the last writer wins
    EXPECT_TRUE (UpdateState::load ("parent").isObject());
}
} // namespace

namespace
{
TEST (UserFolders, DownloadsComeFromTheEnvironmentThenUserDirsThenTheHomeFolder)
{
    TempFolder temp;
    ScopedEnvironment env;
    env.set ("XDG_CONFIG_HOME", temp.folder.getFullPathName());
    const auto dirs = temp.folder.getChildFile ("user-dirs.dirs");
    const auto home = juce::File ("~");
    // A null line means no user-dirs.dirs at all. The variable counts only as a full path:
    // relative/dl gives way to /data/Downloads from the file. A commented line, a line for another
    // folder or a bare $HOME leads to Downloads in the home folder.
    const struct
    {
        const char* variable;
        const char* line;
        juce::File expected;
    } cases[] = {
        { "/srv/dl", "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"", juce::File ("/srv/dl") },
        { "", "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"", home.getChildFile ("Dl") },
        { "relative/dl", "XDG_DOWNLOAD_DIR=\"/data/Downloads\"", juce::File ("/data/Downloads") },
        { "", "# XDG_DOWNLOAD_DIR=\"/not/this\"\nXDG_MUSIC_DIR=\"$HOME/Music\"", home.getChildFile ("Downloads") },
        { "", "XDG_DOWNLOAD_DIR=\"$HOME\"", home.getChildFile ("Downloads") },
        { "", nullptr, home.getChildFile ("Downloads") },
    };
    for (const auto& c : cases)
    {
        env.set ("XDG_DOWNLOAD_DIR", c.variable);
        // Delete first, so that a row with a null line does not see the file of the row before.
        dirs.deleteFile();
        if (c.line != nullptr)
            dirs.replaceWithText (c.line);
        EXPECT_EQ (userfolders::downloads(), c.expected) << c.variable << " / " << (c.line ? c.line : "no file");
    }
}

TEST (UserFolders, TheLovedFolderIsInTheMusicFolderTheEnvironmentOrUserDirsName)
{
    TempFolder temp;
    ScopedEnvironment env;
    env.set ("XDG_CONFIG_HOME", temp.folder.getFullPathName());
    const auto dirs = temp.folder.getChildFile ("user-dirs.dirs");
    const auto home = juce::File ("~");
    // Music follows the same order: variable, then file, then Music in the home folder. In the
    // second row the download line comes first and has to be passed over to reach $HOME/Musik.
    const struct
    {
        const char* variable;
        const char* line;
        juce::File music;
    } cases[] = {
        { "/srv/tunes", "XDG_MUSIC_DIR=\"$HOME/Musik\"", juce::File ("/srv/tunes") },
        { "", "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"", home.getChildFile ("Musik") },
        { "", "XDG_MUSIC_DIR=\"/data/Music\"", juce::File ("/data/Music") },
        { "", "XDG_MUSIC_DIR=\"$HOME\"", home.getChildFile ("Music") },
        { "", nullptr, home.getChildFile ("Music") },
    };
    for (const auto& c : cases)
    {
        env.set ("XDG_MUSIC_DIR", c.variable);
        dirs.deleteFile();
        if (c.line != nullptr)
            dirs.replaceWithText (c.line);
        EXPECT_EQ (userfolders::music(), c.music) << c.variable << " / " << (c.line ? c.line : "no file");
        // The loved folder has to follow the same choice: /srv/tunes gives
        // /srv/tunes/Duskvane/Tarovin/Loved.
        EXPECT_EQ (loved::folder(), c.music.getChildFile ("Duskvane/Tarovin/Loved"));
    }
}
} // namespace
