/*
 * Checks what the page's commands write to disk and what the page is told about it: settings
 * files, the Loved folder, dragged files and saved MIDI files. Most tests send a command through a
 * CommandRig and then compare the toast with the file really on disk; others call the settings and
 * saving functions directly. Failures are made for real, with a folder in the way, a file size
 * limit or a damaged text. Environment variables, process limits and the home folder are shared by
 * the whole test program, so each test has to put back what it changes before the next one runs.
 */
#include "CommandRig.h"
#include "Editor/SaveAndDrag.h"
#include "Stores/SettingsFiles.h"
#include "Stores/PrivateFolder.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Restores one environment variable as it was.
struct SetEnv
{
    // An empty value removes the variable instead of setting it to "", so a test can ask for "not
    // set". The old value is copied first, because the text getenv points to may change once the
    // variable is set. Only the pointer n is kept, so the name must outlive the object; the tests
    // pass literals.
    SetEnv (const char* n, const juce::String& value)
        : name (n)
    {
        if (const char* old = std::getenv (n))
            before = juce::String (old);
        if (value.isEmpty())
            ::unsetenv (n);
        else
            ::setenv (n, value.toRawUTF8(), 1);
    }
    ~SetEnv()
    {
        if (before)
            ::setenv (name, before->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }
    const char* name;
    // Empty when the variable did not exist, which is different from existing with an empty text.
    // The destructor needs to tell the two apart to remove the variable in the first case and set
    // it in the second.
    std::optional<juce::String> before;
};

/** Starts every test with neither settings file present. */
struct SettingsFilesTest : public ::testing::Test
{
    // The folder is shared by all tests in the program, so it is cleared both before and after
    // each one. The rig is a member and is therefore built before this runs.
    void SetUp() override { settings::supportDir().deleteRecursively(); }
    void TearDown() override { settings::supportDir().deleteRecursively(); }

    // Wraps json as a string value and lets JUCE do the escaping, so a test can pass any text
    // without writing it doubly escaped. The var takes over the new object and frees it. The last
    // argument puts the result on one line.
    static juce::String message (const char* type, const juce::String& json)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("type", type);
        o->setProperty ("json", json);
        return juce::JSON::toString (juce::var (o), true);
    }

    /** Marks the file as written long ago, so a rewrite shows in its time. */
    static void age (const juce::File& f) { f.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)); }
    // Works only after age has set the file to 1 January 2001 (JUCE counts months from 0). Any
    // write since then carries the present year.
    static bool rewrittenSinceAged (const juce::File& f) { return f.getLastModificationTime().getYear() > 2001; }

    /** An object text of exactly n characters. */
    static juce::String objectOfLength (int n)
    {
        // The frame around the x's is 8 characters long: six before them and two after. For n =
        // 99999 that leaves 99,991 x's. n must be at least 8.
        return "{\"a\":\"" + juce::String::repeatedString ("x", n - 8) + "\"}";
    }

    CommandRig rig;
};
} // namespace

TEST_F (SettingsFilesTest, FilesLiveInTheUsersConfigFolder)
{
    const auto config = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    EXPECT_EQ (settings::presetsFile().getFullPathName(), config + "/Duskvane/Tarovin/Presets.json");
    EXPECT_EQ (settings::lastFile().getFullPathName(), config + "/Duskvane/Tarovin/LastSettings.json");
}

TEST_F (SettingsFilesTest, LastSettingsWrittenOnlyForAnObjectWithinTheLimit)
{
    struct Case
    {
        const char* what;
        juce::String json;
        bool written;
    };
    // The accented case has 99,991 two-byte letters plus 8 others: 99,999 characters but 199,990
    // bytes, so it passes only if the limit counts characters. The nested case is just 25,000 + 1
    // + 5,000 = 30,001 characters long, so it is its depth and not its length that gets it
    // refused.
    const Case cases[] = {
        { "object", R"({"v":1,"on":true,"s":{"speed":2}})", true },
        { "99,999 characters", objectOfLength (99999), true },
        { "100,000 characters", objectOfLength (100000), false },
        { "99,999 characters, not all of them one byte",
          "{\"a\":\"" + juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 99991) + "\"}",
          true },
        { "array", "[1,2]", false },
        { "number", "5", false },
        { "empty", "", false },
        { "invalid", "{\"v\":", false },
        { "nested past any page state",
          juce::String::repeatedString ("{\"a\":", 5000) + "1" + juce::String::repeatedString ("}", 5000),
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Removes the file of the previous case. Otherwise a refused text would seem written
        // because an older file is still there.
        settings::lastFile().deleteFile();
        rig.command (message ("lastSettings", c.json).toRawUTF8());
        EXPECT_EQ (settings::lastFile().existsAsFile(), c.written);
        if (c.written)
            EXPECT_EQ (settings::lastFile().loadFileAsString(), c.json);
    }
    EXPECT_TRUE (rig.page->emitted.empty()); // never an answer, also not for a refusal
}

TEST_F (SettingsFilesTest, SameLastSettingsTwiceWritesOnce)
{
    const juce::String json = R"({"v":1,"on":true,"s":{}})";
    EXPECT_EQ (settings::writeLastSettings (json), settings::WriteResult::written);
    // The second write would leave the same text either way, so only the file's time can show
    // whether it was rewritten.
    age (settings::lastFile());
    EXPECT_EQ (settings::writeLastSettings (json), settings::WriteResult::unchanged);
    EXPECT_FALSE (rewrittenSinceAged (settings::lastFile()));

    // Stored with "\r\n" line breaks, and still recognised as the same text.
    const juce::String multiLine = "{\"v\":1,\n\"s\":{}}";
    EXPECT_EQ (settings::writeLastSettings (multiLine), settings::WriteResult::written);
    EXPECT_EQ (settings::lastFile().loadFileAsString(), "{\"v\":1,\r\n\"s\":{}}");
    // The file holds "\r\n" where the text has "\n", so a plain comparison of the two would differ
    // each time and the file would be rewritten at every call.
    EXPECT_EQ (settings::writeLastSettings (multiLine), settings::WriteResult::unchanged);
}

TEST_F (SettingsFilesTest, PresetsTakeOnlyAnArrayAndAlwaysRewrite)
{
    rig.command (message ("savePresets", "{}").toRawUTF8());
    EXPECT_FALSE (settings::presetsFile().exists());

    rig.command (R"({"type":"savePresets","json":"[{\"name\":\"Mine\"}]"})");
    EXPECT_EQ (settings::presetsFile().loadFileAsString(), R"([{"name":"Mine"}])");

    // Unlike the last settings, presets are written again even when the text is the same, and the
    // new file time proves it.
    age (settings::presetsFile());
    rig.command (R"({"type":"savePresets","json":"[{\"name\":\"Mine\"}]"})");
    EXPECT_TRUE (rewrittenSinceAged (settings::presetsFile()));

    // Without "json" the empty list is stored: the user's presets are emptied.
    rig.command (R"({"type":"savePresets"})");
    EXPECT_EQ (settings::presetsFile().loadFileAsString(), "[]");

    // Refused texts leave the file as it was.
    for (const juce::String json : { juce::String ("{\"a\":1}"),
                                     juce::String ("[1"),
                                     "[\"" + juce::String::repeatedString ("x", 8000000) + "\"]" })
        rig.command (message ("savePresets", json).toRawUTF8());
    // The three refused texts are an object, an array that is never closed, and an array of
    // 8,000,004 characters. The "[]" from the step before must still be there after all of them.
    EXPECT_EQ (settings::presetsFile().loadFileAsString(), "[]");
}

TEST_F (SettingsFilesTest, InitCarriesTheFilesAsStored)
{
    rig.command (R"({"type":"ready"})");
    EXPECT_EQ (rig.sent ("init").at (0)["presets"].toString(), "[]");
    EXPECT_EQ (rig.sent ("init").at (0)["last"].toString(), "");

    rig.command (R"({"type":"savePresets","json":"[1,2]"})");
    rig.command (R"({"type":"lastSettings","json":"{\"v\":1}"})");
    rig.page->emitted.clear();
    // "ready" may come more than once on the same editor. The answer has to reflect the files as
    // they are now, not as they were at the first "ready".
    rig.command (R"({"type":"ready"})");
    EXPECT_EQ (rig.sent ("init").at (0)["presets"].toString(), "[1,2]");
    EXPECT_EQ (rig.sent ("init").at (0)["last"].toString(), "{\"v\":1}");

    // A damaged file is sent as text, never read past its bytes; the page judges it.
    settings::presetsFile().replaceWithData ("[\"\xff\xfe\"]", 6);
    rig.page->emitted.clear();
    rig.command (R"({"type":"ready"})");
    // The two bytes 0xFF and 0xFE are not valid UTF-8. Each turns into one replacement character
    // (EF BF BD), while the brackets and quotes around them stay.
    EXPECT_EQ (rig.sent ("init").at (0)["presets"].toString(),
               juce::String::fromUTF8 ("[\"\xef\xbf\xbd\xef\xbf\xbd\"]"));
}

TEST_F (SettingsFilesTest, AFailedWriteKeepsTheOldFile)
{
    ASSERT_EQ (settings::writePresets ("[1]"), settings::WriteResult::written);

    // A file size limit makes the write stop part way, as a full disk would.
    struct rlimit old
    {
    };
    getrlimit (RLIMIT_FSIZE, &old);
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call returns an error instead, and that is what the code under test has
    // to handle.
    const auto oldHandler = signal (SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    // Only the soft limit is lowered, so it can be raised again without special rights. The new
    // text is 12 bytes long and stops after 4.
    tiny.rlim_cur = 4;
    setrlimit (RLIMIT_FSIZE, &tiny);

    const auto result = settings::writePresets ("[2222222222]");

    // Put back before any check, because the limit applies to every file this process writes, and
    // a failing check must not leave it in force for later tests.
    setrlimit (RLIMIT_FSIZE, &old);
    signal (SIGXFSZ, oldHandler);

    EXPECT_EQ (result, settings::WriteResult::failed);
    EXPECT_EQ (settings::presetsFile().loadFileAsString(), "[1]");
    // and no hidden temporary file is left behind
    EXPECT_EQ (settings::supportDir().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (SettingsFilesTest, FailedWritesAreReportedToThePage)
{
    // A folder where the file should be: no write can replace it, whoever runs the test.
    ASSERT_TRUE (settings::presetsFile().createDirectory().wasOk());
    // The commands below go through the editor, which turns a failed result into a toast. The two
    // files have separate texts, so the page can say which one was lost.
    ASSERT_TRUE (settings::lastFile().createDirectory().wasOk());

    rig.command (R"({"type":"savePresets","json":"[1]"})");
    ASSERT_EQ (rig.types(), juce::StringArray ("toast"));
    EXPECT_EQ (rig.sent ("toast")[0]["text"].toString(), "Couldn't save your presets.");

    // Last settings come every few seconds while they change: one toast per failing spell.
    const struct
    {
        const char* json;
        bool fileInTheWay;
        bool toast;
    } steps[] = {
        { R"({"v":1})", true, true },   { R"({"v":2})", true, false },
        { "[1]", true, false }, // refused, not a write: says nothing about the disk
        { R"({"v":3})", false, false }, { R"({"v":4})", true, true },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.json);
        // Clears either the folder or the file left by the previous step, so only fileInTheWay
        // decides whether this write can work.
        settings::lastFile().deleteRecursively();
        if (step.fileInTheWay)
            settings::lastFile().createDirectory();
        rig.page->emitted.clear();
        rig.command (message ("lastSettings", step.json).toRawUTF8());
        EXPECT_EQ (rig.types(), step.toast ? juce::StringArray ("toast") : juce::StringArray());
        if (step.toast)
            EXPECT_EQ (rig.sent ("toast")[0]["text"].toString(), "Couldn't save your last settings.");
    }

    // Writes that work say nothing.
    settings::presetsFile().deleteRecursively();
    rig.page->emitted.clear();
    rig.command (R"({"type":"savePresets","json":"[1]"})");
    EXPECT_TRUE (rig.page->emitted.empty());
    EXPECT_EQ (settings::presetsFile().loadFileAsString(), "[1]");
}

TEST_F (SettingsFilesTest, TemporariesLeftByAKilledWriteGoAtTheNextWrite)
{
    ASSERT_EQ (settings::writePresets ("[1]"), settings::WriteResult::written);
    const auto dir = settings::supportDir();
    // Makes a file as an interrupted write would leave it. Without old it keeps the present time
    // and looks like a write still under way.
    const auto leftOver = [&] (const char* name, bool old)
    {
        const auto f = dir.getChildFile (name);
        f.replaceWithText (juce::String::repeatedString ("x", 1000));
        if (old)
            age (f);
        return f;
    };
    // Both this name and the next belong to Presets.json, end in a hex number and are old. All of
    // that has to hold before the next presets write removes a file.
    const auto stale = leftOver (".Presets.json.tarovin-part-1f2e3d4c", true);
    const auto staleJuce = leftOver (".Presets_temp1a2b3c4d.json", true);
    const auto young = leftOver (".Presets.json.tarovin-part-99aa", false); // another instance's write
    const auto otherTarget = leftOver (".LastSettings.json.tarovin-part-77", true);
    // Begins like the "_temp" name above, but goes on with "late", which is no hex number.
    // Matching only the beginning of the name would delete a file of the user's.
    const auto usersOwn = leftOver (".Presets_template.json", true);

    ASSERT_EQ (settings::writePresets ("[2]"), settings::WriteResult::written);
    EXPECT_FALSE (stale.exists());
    EXPECT_FALSE (staleJuce.exists());
    EXPECT_TRUE (young.exists());
    // Old enough to go, but it belongs to LastSettings.json. A write clears up only after its own
    // target.
    EXPECT_TRUE (otherTarget.exists());
    EXPECT_TRUE (usersOwn.exists());
    EXPECT_EQ (settings::presetsFile().loadFileAsString(), "[2]");
}

// Shows the answers the page gets from the Loved commands: a save is met with a toast, while
// listing and removing both answer with an empty "loved" list.
TEST (LovedCommands, AnswerAsAnEmptyStoreThatCannotSave)
{
    CommandRig rig;
    rig.command (R"({"type":"lovedSave","id":"3fa0c1d2","name":"Glass Steps","json":"{\"g\":{}}","b64":"TVRoZA=="})");
    ASSERT_EQ (rig.types(), juce::StringArray ("toast"));
    EXPECT_EQ (rig.sent ("toast")[0]["text"].toString(), "Couldn't save to the Loved folder.");
    EXPECT_EQ (keysOf (rig.sent ("toast")[0]), juce::StringArray ({ "text", "type" }));

    // Removing without an "id" is answered like the others, so the page gets its list even when
    // the command is incomplete.
    for (const char* command :
         { R"({"type":"lovedList"})", R"({"type":"lovedRemove","id":"3fa0c1d2"})", R"({"type":"lovedRemove"})" })
    {
        SCOPED_TRACE (command);
        rig.page->emitted.clear();
        rig.command (command);
        ASSERT_EQ (rig.types(), juce::StringArray ("loved"));
        const auto items = rig.sent ("loved")[0]["items"];
        EXPECT_TRUE (items.isArray());
        EXPECT_EQ (items.size(), 0);
    }
}

TEST (DragCommand, WritesTheFileAndToastsWhenNoDragCanStart)
{
    // The editor is not on screen here, so neither drag can begin.
    CommandRig rig;
    rig.command (R"({"type":"drag","name":"Idea: 3/4?","b64":"TVRoZA=="})");
    ASSERT_EQ (rig.types(), juce::StringArray ("toast"));
    EXPECT_EQ (rig.sent ("toast")[0]["text"].toString(), saving::dragFailedText);

    // The colon, the slash and the question mark are dropped and the space is kept, which turns
    // "Idea: 3/4?" into "Idea 34". No extension is added here; a dragged file keeps the name the
    // page gave it.
    const auto file = saving::dragFolder().getChildFile ("Idea 34");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "MThd");
    file.deleteFile();
}

TEST (DragCommand, AnswersFromTheViewContinueOneChain)
{
    const auto file = saving::dragFolder().getChildFile ("Idea 3");
    const auto drag = R"({"type":"drag","name":"Idea 3","b64":"TVRoZA=="})";

    // The button was released before the page's message came: the view begins no drag,
    // the fallback cannot start either (no window on screen), so the page hears why.
    {
        CommandRig rig;
        rig.command (drag);
        // The view was asked first and given the full path of the written file. The toast comes
        // only after both the view and the fallback have failed.
        EXPECT_EQ (rig.page->dragged, juce::StringArray (file.getFullPathName()));
        ASSERT_EQ (rig.types(), juce::StringArray ("toast"));
        EXPECT_EQ (rig.sent ("toast")[0]["text"].toString(), saving::dragFailedText);
    }
    // The answer comes later: nothing is said until it does, and a drag that began says nothing.
    for (const bool began : { true, false })
    {
        SCOPED_TRACE (began);
        CommandRig rig;
        // With no answer set, the page double holds on to the callback, and answerDrag calls it
        // later. This stands for a view that reports only after the command has returned.
        rig.page->dragBegins.reset();
        rig.command (drag);
        EXPECT_EQ (rig.page->dragged.size(), 1);
        EXPECT_TRUE (rig.types().isEmpty());
        rig.page->answerDrag (began);
        EXPECT_EQ (rig.types(), began ? juce::StringArray() : juce::StringArray ("toast"));
    }
    // An answer that comes after the editor closed reaches nothing.
    {
        CommandRig rig;
        rig.page->dragBegins.reset();
        rig.command (drag);
        // Taken out of the page first, so that the test still owns the callback once the editor is
        // gone. Calling it then must not touch the closed editor.
        auto answer = std::move (rig.page->pendingDrag);
        rig.editor.reset();
        answer (false);
    }
    file.deleteFile();
}

TEST (DragCommand, TheDragFolderIsTheUsersOwn)
{
    const auto base = juce::File::createTempFile ("tarovin-drag");
    const auto run = base.getChildFile ("run");
    // createDirectory also makes the missing parent, so base exists from here on. "gone" and
    // "cache" inside it are never created, which the second case relies on.
    ASSERT_TRUE (run.createDirectory().wasOk());
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The runtime folder is used only if its path is absolute and it exists. After that comes the
    // cache folder from the environment, and last ".cache" in the home folder. The runtime folder
    // gets just "Tarovin" added, the cache folders get the longer path.
    const struct
    {
        const char* what;
        juce::String runtime, cache;
        juce::File folder;
    } cases[] = {
        { "the runtime folder", run.getFullPathName(), {}, run.getChildFile ("Tarovin") },
        { "a runtime folder that is not there",
          base.getChildFile ("gone").getFullPathName(),
          base.getChildFile ("cache").getFullPathName(),
          base.getChildFile ("cache/Duskvane/Tarovin/Drag") },
        { "a relative runtime folder", "run", {}, home.getChildFile (".cache/Duskvane/Tarovin/Drag") },
        { "neither", {}, {}, home.getChildFile (".cache/Duskvane/Tarovin/Drag") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // An empty text in the table unsets the variable. Both are restored at the end of each
        // round, so no case sees the values of the one before.
        SetEnv runtime ("XDG_RUNTIME_DIR", c.runtime), cache ("XDG_CACHE_HOME", c.cache);
        EXPECT_EQ (saving::dragFolder(), c.folder);
        // A fixed name in /tmp would be the same path for all users of the machine.
        EXPECT_NE (saving::dragFolder(), juce::File ("/tmp/Tarovin"));
    }
    base.deleteRecursively();
}

TEST (DragCommand, AFolderThatIsNotTheUsersOwnIsRefused)
{
    const auto base = juce::File::createTempFile ("tarovin-drag");
    const auto run = base.getChildFile ("run");
    ASSERT_TRUE (run.createDirectory().wasOk());
    SetEnv runtime ("XDG_RUNTIME_DIR", run.getFullPathName());
    const auto folder = saving::dragFolder();
    ASSERT_EQ (folder, run.getChildFile ("Tarovin"));
    const auto elsewhere = base.getChildFile ("elsewhere");

    const struct
    {
        const char* what;
        std::function<bool()> make; // false: this case cannot be made here
    } cases[] = {
        { "a link to a folder of ours",
          [&] { return elsewhere.createDirectory().wasOk() && elsewhere.createSymbolicLink (folder, true); } },
        { "a link to nowhere", [&] { return elsewhere.createSymbolicLink (folder, true); } },
        { "a plain file", [&] { return folder.replaceWithText ("x"); } },
        { "another user's folder",
          [&]
          {
              // Giving a folder away takes root. The user is checked first, so without root no
              // folder is made and the case leaves nothing behind.
              return ::geteuid() == 0 && folder.createDirectory().wasOk()
                     && ::chown (folder.getFullPathName().toRawUTF8(), 4242, 4242) == 0;
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (! c.make())
        {
            std::cout << "[ skipped case ] " << c.what << " needs root\n";
            continue;
        }
        CommandRig rig;
        rig.command (R"({"type":"drag","name":"Idea 3","b64":"TVRoZA=="})");
        ASSERT_EQ (rig.types(), juce::StringArray ("toast"));
        EXPECT_EQ (rig.sent ("toast")[0]["text"].toString(), saving::dragWriteFailedText);
        EXPECT_TRUE (rig.page->dragged.isEmpty());
        // For the linked folder this is where the file would land if the link were followed, so
        // checking the toast alone would not be enough.
        EXPECT_FALSE (elsewhere.getChildFile ("Idea 3").exists());
        EXPECT_FALSE (folder.getChildFile ("Idea 3").exists());
        ::unlink (folder.getFullPathName().toRawUTF8());
        // The unlink above already removed a link or a plain file, which leaves only the case with
        // a real folder. "elsewhere" is removed as well, and the second case needs that: its link
        // must point to nothing.
        folder.deleteRecursively();
        elsewhere.deleteRecursively();
    }

    // A folder of ours that others could enter is closed to them, and then used.
    ASSERT_EQ (::mkdir (folder.getFullPathName().toRawUTF8(), 0777), 0);
    ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
    // mkdir's mode is cut by the process umask, for example to 0755 with a umask of 022. The chmod
    // above makes the folder really open to others, so there is something to close.
    EXPECT_NE (saving::writeDragFile ("Idea 3", "TVRoZA=="), juce::File());
    struct stat info
    {
    };
    // lstat describes the entry itself and would not follow a link. Masking with 0777 leaves out
    // the file type bits and compares only the permissions.
    ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // A new folder is made private from the start.
    folder.deleteRecursively();
    EXPECT_NE (saving::writeDragFile ("Idea 3", "TVRoZA=="), juce::File());
    ASSERT_EQ (::lstat (folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    base.deleteRecursively();
}

TEST (DragCommand, AFailedWriteDragsNoOlderFile)
{
    // Has the same name as the file the command below writes. If the failed write were overlooked,
    // the path would still lead to a file, and the old content would be dragged.
    const auto older = saving::writeDragFile ("Idea 3", "T0xE"); // "OLD"
    ASSERT_EQ (older.loadFileAsString(), "OLD");

    // A file size limit makes the write stop part way, as a full disk would.
    struct rlimit old
    {
    };
    getrlimit (RLIMIT_FSIZE, &old);
    const auto oldHandler = signal (SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    // "MThd" needs 4 bytes, so the write stops after 2. Writing straight into the old file would
    // leave it damaged; the check for "OLD" below shows that it stays whole.
    tiny.rlim_cur = 2;
    setrlimit (RLIMIT_FSIZE, &tiny);

    CommandRig rig;
    rig.command (R"({"type":"drag","name":"Idea 3","b64":"TVRoZA=="})");

    setrlimit (RLIMIT_FSIZE, &old);
    signal (SIGXFSZ, oldHandler);

    ASSERT_EQ (rig.types(), juce::StringArray ("toast"));
    EXPECT_EQ (rig.sent ("toast")[0]["text"].toString(), saving::dragWriteFailedText);
    EXPECT_TRUE (rig.page->dragged.isEmpty());
    EXPECT_EQ (older.loadFileAsString(), "OLD");
    older.deleteFile();
}

TEST (DragCommand, EveryNameStaysInsideTheDragFolder)
{
    // The drag folder is shared with real drags: only this test's own files are removed.
    const struct
    {
        // Raw JSON and not plain text: it is pasted into the command as it stands. That allows
        // names that are a number, an object or an escaped zero character.
        const char* name;
        // The expected file name in UTF-8. One literal is split before "drag.mid" because the "d"
        // would otherwise be read as one more hex digit of \xbd. Names with nothing usable left
        // become "Tarovin.mid".
        const char* written;
    } cases[] = {
        { R"("../../tarovin-drag-escape.mid")", "tarovin-drag-escape.mid" },
        { R"("~")", "Tarovin.mid" },
        { R"("..")", "Tarovin.mid" },
        { R"("")", "Tarovin.mid" },
        { R"({"a":1})", "Tarovin.mid" },
        { "5", "Tarovin.mid" },
        { R"("tarovin\u0000drag.mid")",
          "tarovin\xef\xbf\xbd"
          "drag.mid" },
        { "\"tarovin\xff\xfe drag.mid\"", "tarovin\xef\xbf\xbd\xef\xbf\xbd drag.mid" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto expected = saving::dragFolder().getChildFile (juce::String::fromUTF8 (c.written));
        // A file left by an earlier run would make the check below pass without anything being
        // written.
        expected.deleteFile();
        CommandRig rig;
        rig.command (
            (juce::String (R"({"type":"drag","b64":"TVRoZA==","name":)") + juce::String::fromUTF8 (c.name) + "}")
                .toRawUTF8());
        ASSERT_EQ (rig.types(), juce::StringArray ("toast"));
        EXPECT_EQ (expected.loadFileAsString(), "MThd");
        expected.deleteFile();
    }
    // The places "../" and "../../" would lead to from the drag folder. The file is deleted even
    // when the check fails, so one bad run does not spoil the next.
    for (const auto& outside : { saving::dragFolder().getSiblingFile ("tarovin-drag-escape.mid"),
                                 saving::dragFolder().getParentDirectory().getSiblingFile ("tarovin-drag-escape.mid") })
    {
        EXPECT_FALSE (outside.exists());
        outside.deleteFile();
    }
}

TEST (Saving, TheDialogStartsInTheMusicFolderWithAPlainName)
{
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    const struct
    {
        juce::var name;
        juce::String start;
    } cases[] = {
        { "Idea 3", "Idea 3" },  { "../../../etc/passwd", "etcpasswd" }, { "~root", "root" },
        { "..", "Tarovin.mid" }, { juce::var (7), "Tarovin.mid" },
    };
    // Slashes and leading dots or tildes are dropped instead of being followed, so
    // "../../../etc/passwd" becomes the plain name "etcpasswd". A name that is not text, like the
    // 7, gives the default. The extension is not added yet; that happens when the file is written.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.toString());
        EXPECT_EQ (saving::saveMidiStart (c.name), music.getChildFile (c.start));
    }
}

TEST (Saving, OneFileGetsTheMidExtension)
{
    const auto dir = juce::File::createTempFile ("tarovin-save");
    dir.createDirectory();
    struct Case
    {
        const char* chosen;
        const char* toast;
    };
    // A missing extension is added, a different one is replaced, and ".MID" counts as right
    // whatever its case. A folder that does not exist is not created: the write fails, and the
    // toast names the file that was meant.
    for (const auto& c : { Case { "Idea 3", "Saved Idea 3.mid" },
                           Case { "take.MID", "Saved take.MID" },
                           Case { "take.txt", "Saved take.mid" },
                           Case { "missing/x", "Couldn't save x.mid" } })
    {
        SCOPED_TRACE (c.chosen);
        EXPECT_EQ (saving::writeMidi (dir.getChildFile (c.chosen), "TVRoZA=="), c.toast);
    }
    EXPECT_EQ (dir.getChildFile ("Idea 3.mid").loadFileAsString(), "MThd");

    // An empty file is still a file written, never a file deleted.
    EXPECT_EQ (saving::writeMidi (dir.getChildFile ("Idea 3.mid"), ""), "Saved Idea 3.mid");
    // juce::File::replaceWithData deletes the file when it is given zero bytes, so an empty
    // content needs care. Here a 4-byte file with this name already exists and must remain as an
    // empty one.
    EXPECT_TRUE (dir.getChildFile ("Idea 3.mid").existsAsFile());
    dir.deleteRecursively();
}

TEST (Saving, DamagedBase64WritesNothing)
{
    const auto dir = juce::File::createTempFile ("tarovin-save");
    dir.createDirectory();
    // In order: padding left out, a character outside the alphabet, padding in the middle, more
    // data after the padding, and a space. Decoding is strict, so none of them yields even the
    // part that could be read.
    for (const auto* bad : { "TVRoZA", "TVRo!A==", "TV=oZA==", "TVRoZA==TVRo", "TVRo ZA==" })
    {
        SCOPED_TRACE (bad);
        EXPECT_FALSE (saving::decodeBase64 (bad).has_value());
        EXPECT_EQ (saving::writeMidi (dir.getChildFile ("Idea 3"), bad), "Couldn't save Idea 3.mid");
        EXPECT_FALSE (dir.getChildFile ("Idea 3.mid").exists());
        // An empty File is how writeDragFile reports failure, so callers have to test for it
        // before they start a drag.
        EXPECT_EQ (saving::writeDragFile ("Bad.mid", bad), juce::File());
        EXPECT_FALSE (saving::dragFolder().getChildFile ("Bad.mid").exists());
    }
    ASSERT_TRUE (saving::decodeBase64 ("TVRoZA==").has_value());
    EXPECT_EQ (saving::decodeBase64 ("TVRoZA==")->toString(), "MThd");

    // Of three files one is damaged: the other two are saved and counted.
    juce::File sub;
    const auto files = juce::JSON::parse (
        R"([{"name":"a.mid","b64":"TVRoZA=="},{"name":"b.mid","b64":"TVRoZ"},{"name":"c.mid","b64":"UEs="}])");
    // "TVRoZ" has 5 characters, which is not a whole number of groups of four. The bad entry is
    // skipped without ending the loop, so c.mid after it is still saved.
    EXPECT_EQ (saving::writeMany (dir, "Set", files, sub), "2 files saved in Set");
    EXPECT_FALSE (sub.getChildFile ("b.mid").exists());
    dir.deleteRecursively();
}

TEST (Saving, ManyFilesCountOnlyThoseWritten)
{
    const auto dir = juce::File::createTempFile ("tarovin-save");
    dir.createDirectory();
    // A folder in the way of one file: it is not written over.
    dir.getChildFile ("Set 1").getChildFile ("b.mid").getChildFile ("keep").create();

    juce::File sub;
    const auto files = juce::JSON::parse (R"([{"name":"a.mid","b64":"TVRoZA=="},{"name":"b.mid"},{"b64":"UEs="}])");
    // The two are a.mid and the entry without a name. b.mid meets a folder that is not empty, so
    // it is neither written nor counted.
    EXPECT_EQ (saving::writeMany (dir, "Set 1", files, sub), "2 files saved in Set 1");
    EXPECT_EQ (sub, dir.getChildFile ("Set 1"));
    EXPECT_EQ (sub.getChildFile ("a.mid").loadFileAsString(), "MThd");
    EXPECT_EQ (sub.getChildFile ("file").loadFileAsString(), "PK"); // "name" defaults to "file"

    const auto toast = saving::writeMany (dir, "A/B", juce::var ("not a list"), sub);
    // Something that is not a list counts as no files, yet the sub-folder is still made and
    // returned in sub.
    EXPECT_EQ (toast, "0 files saved in AB");
    EXPECT_EQ (sub, dir.getChildFile ("AB")); // the folder name is made legal, never a path
    EXPECT_TRUE (sub.isDirectory());

    EXPECT_EQ (saving::writeMany (dir, "One", juce::JSON::parse (R"([{"name":"a.mid","b64":"TVRoZA=="}])"), sub),
               "1 file saved in One");
    dir.deleteRecursively();
}

TEST (Saving, ManyFilesNeverLeaveTheChosenFolder)
{
    // The chosen folder sits two levels below a private home, so an escape shows. Files
    // carry names of their own, and only what lies inside the chosen folder is removed
    // wholesale: a folder name that escaped must not take a real folder with it.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto outer = juce::File::createTempFile ("tarovin-save");
    const auto chosen = outer.getChildFile ("chosen");
    ASSERT_TRUE (chosen.createDirectory().wasOk());
    // Taken after the folders above were made, so any later difference comes from the saves
    // themselves.
    const auto homeBefore = home.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size();

    const struct
    {
        juce::var folder;
        const char* subFolder;
    } cases[] = {
        { "~", "Tarovin" },
        { "~root", "root" },
        { "..", "Tarovin" },
        { ".", "Tarovin" },
        { "", "Tarovin" },
        { "../..", "Tarovin" },
        { juce::var (12), "Tarovin" },
        { "/etc", "etc" },
        { "$(touch x) \"q\"", "$(touch x) q" },
    };
    const auto files = juce::JSON::parse (
        R"([{"name":"../tarovin-probe.mid","b64":"TVRoZA=="},{"name":"~","b64":"TVRoZA=="},{"name":{},"b64":"UEs="}])");
    // What the three entries become: the path loses its "../", "~" leaves nothing and falls back
    // to "file", and the object is no text and does the same. The second "file" is then numbered.
    // The list is needed only for the careful clean-up below.
    const juce::StringArray written { "tarovin-probe.mid", "file", "file (2)" };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.folder.toString());
        juce::File sub;
        const auto toast = saving::writeMany (chosen, c.folder, files, sub);
        EXPECT_EQ (sub, chosen.getChildFile (c.subFolder));
        EXPECT_EQ (toast, juce::String ("3 files saved in ") + c.subFolder);
        EXPECT_EQ (sub.getChildFile ("tarovin-probe.mid").loadFileAsString(), "MThd");
        EXPECT_EQ (sub.getChildFile ("file").loadFileAsString(), "MThd");
        EXPECT_EQ (sub.getChildFile ("file (2)").loadFileAsString(), "PK");
        if (sub.isAChildOf (chosen))
            sub.deleteRecursively();
        else
            for (const auto& name : written)
                sub.getChildFile (name).deleteFile();
    }
    EXPECT_EQ (chosen.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
    // The one entry is the chosen folder itself. A file that climbed one level would make this 2.
    EXPECT_EQ (outer.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ (home.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), homeBefore);
    outer.deleteRecursively();
}

TEST (Saving, FilesSharingANameAreNumberedNotWrittenOver)
{
    const auto dir = juce::File::createTempFile ("tarovin-save");
    dir.createDirectory();
    juce::File sub;
    const auto files = juce::JSON::parse (
        R"([{"name":"Idea.mid","b64":"MQ=="},{"name":"Idea.mid","b64":"Mg=="},{"name":"idea.mid","b64":"Mw=="},{"name":"Id/ea.mid","b64":"NA=="}])");
    // Names are compared after cleaning and without regard to case. "Id/ea.mid" becomes
    // "Idea.mid", and "idea.mid" would be the same file on a disk that ignores case. Each later
    // one takes the next free number and keeps its own spelling.
    EXPECT_EQ (saving::writeMany (dir, "Set", files, sub), "4 files saved in Set");
    EXPECT_EQ (sub.getChildFile ("Idea.mid").loadFileAsString(), "1");
    EXPECT_EQ (sub.getChildFile ("Idea (2).mid").loadFileAsString(), "2");
    EXPECT_EQ (sub.getChildFile ("idea (3).mid").loadFileAsString(), "3");
    EXPECT_EQ (sub.getChildFile ("Idea (4).mid").loadFileAsString(), "4");
    dir.deleteRecursively();
}

namespace
{
/** Dialogs that answer as the test says: the request is kept, the answer waits. */
struct ScriptedDialogs
{
    // Replaces both of the editor's dialog actions: choosing a file or folder, and showing a
    // folder. The functions handed over point back to this object, so it must stay where it is for
    // as long as the editor may open a dialog.
    explicit ScriptedDialogs (TarovinEditor& editor)
    {
        editor.setDialogs ({ [this] (const saving::ChooserRequest& r, std::function<void (const juce::File&)> chosen)
                             {
                                 requests.push_back (r);
                                 answer = std::move (chosen);
                             },
                             [this] (const juce::File& folder) { revealed.add (folder.getFullPathName()); } });
    }
    std::vector<saving::ChooserRequest> requests;
    // Holds the latest callback only, since a new request replaces it. Calling it with an empty
    // File means the user cancelled.
    std::function<void (const juce::File&)> answer;
    juce::StringArray revealed;
};
} // namespace

TEST (Saving, TheDialogsChooseOrCancelThroughTheEditor)
{
    const auto dir = juce::File::createTempFile ("tarovin-dialogs");
    ASSERT_TRUE (dir.createDirectory().wasOk());
    // The music folder xdg-user-dirs names, not JUCE's (which knows only ~/.config/user-dirs.dirs).
    const auto music = dir.getChildFile ("Tunes");
    const SetEnv musicFolder ("XDG_MUSIC_DIR", music.getFullPathName());
    // Makes sure the two folders differ. If they were equal, the checks on the start folder below
    // could not tell which one was used.
    ASSERT_NE (music, juce::File::getSpecialLocation (juce::File::userMusicDirectory));
    const auto one = R"({"type":"saveMidi","name":"Idea 3","b64":"TVRoZA=="})";
    const auto many =
        R"({"type":"saveMany","folder":"Set","files":[{"name":"a.mid","b64":"TVRoZA=="},{"name":"b.mid","b64":"TVRoZA=="}]})";

    // One file: the dialog is offered the page's name in the Music folder; keeping it saves Idea 3.mid.
    {
        CommandRig rig;
        ScriptedDialogs dialogs (*rig.editor);
        rig.command (one);
        ASSERT_EQ (dialogs.requests.size(), 1u);
        EXPECT_EQ (dialogs.requests[0].title, "Save MIDI");
        // "Tunes" is never created, so the start folder is offered from the variable alone,
        // without the folder having to exist.
        EXPECT_EQ (dialogs.requests[0].start, music.getChildFile ("Idea 3"));
        EXPECT_EQ (dialogs.requests[0].pattern, "*.mid");
        EXPECT_EQ (dialogs.requests[0].flags, 134);
        EXPECT_TRUE (rig.types().isEmpty()); // nothing before the choice
        // The test answers without an extension, as a dialog may, and the toast and the file both
        // show that ".mid" was added afterwards.
        dialogs.answer (dir.getChildFile ("Idea 3"));
        ASSERT_EQ (rig.types(), juce::StringArray ("toast"));
        EXPECT_EQ (rig.sent ("toast")[0]["text"].toString(), "Saved Idea 3.mid");
        EXPECT_EQ (dir.getChildFile ("Idea 3.mid").loadFileAsString(), "MThd");
    }
    // Several files: a folder is picked, the sub-folder is written, reported and shown.
    {
        CommandRig rig;
        ScriptedDialogs dialogs (*rig.editor);
        rig.command (many);
        ASSERT_EQ (dialogs.requests.size(), 1u);
        EXPECT_EQ (dialogs.requests[0].title, "Choose where to save Set");
        EXPECT_EQ (dialogs.requests[0].start, music);
        EXPECT_EQ (dialogs.requests[0].flags, 9);
        dialogs.answer (dir);
        EXPECT_EQ (rig.sent ("toast")[0]["text"].toString(), "2 files saved in Set");
        // The folder shown is the new "Set" inside the chosen one, not the folder the user picked.
        EXPECT_EQ (dialogs.revealed, juce::StringArray (dir.getChildFile ("Set").getFullPathName()));
        EXPECT_EQ (dir.getChildFile ("Set/b.mid").loadFileAsString(), "MThd");
    }
    // Cancelling either dialog writes nothing, says nothing and shows nothing; so does an
    // answer that comes after the window closed.
    dir.deleteRecursively();
    ASSERT_TRUE (dir.createDirectory().wasOk());
    for (const auto* command : { one, many })
    {
        SCOPED_TRACE (command);
        CommandRig rig;
        ScriptedDialogs dialogs (*rig.editor);
        rig.command (command);
        dialogs.answer (juce::File());
        EXPECT_TRUE (rig.types().isEmpty());
        EXPECT_TRUE (dialogs.revealed.isEmpty());

        // A cancelled dialog must not block the next one, so the same command is sent again and
        // has to produce a new answer to call.
        rig.command (command);
        // Moved out so that it can be called after the editor is destroyed. dialogs is still alive
        // then, so a folder shown by mistake would appear in revealed.
        auto late = std::move (dialogs.answer);
        rig.editor.reset();
        late (dir);
        // dir was emptied before the loop, so a single file or sub-folder from either command,
        // cancelled or late, would be seen here.
        EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_TRUE (dialogs.revealed.isEmpty());
    }
    dir.deleteRecursively();
}
