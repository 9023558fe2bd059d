/*
 * Launches a recording script in place of the system's opener and compares the arguments it
 * received with the one path or address that was meant. The fixture changes PATH, an environment
 * variable and the working folder for the whole process, so it has to exist before a launch and
 * stay alive until the script's output is read. Names full of shell syntax show whether a shell
 * ever interpreted the text, since that would leave a file behind.
 */
#include "Stores/Launcher.h"
#include "Stores/Loved.h"
#include "Update/OpenForUser.h"

#include "StoreFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** A stand-in opener, first on PATH: it writes down how many arguments it was given and
    each of them on a line of its own, then ends. Any shell that read a path as a
    command would leave "pwned" in the working folder. */
struct FakeOpener
{
    FakeOpener()
    {
        bin.createDirectory();
        const auto script = bin.getChildFile (launcher::opener());
        // The script writes to a ".part" file and renames it at the end, so a reader that waits
        // for the final name never sees half the output. The "\n" line ending is passed because
        // JUCE's default of "\r\n" would put a carriage return into the "#!/bin/sh" line.
        script.replaceWithText (
            "#!/bin/sh\n"
            "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$FAKE_OPENER_OUT.part\"\n"
            "mv \"$FAKE_OPENER_OUT.part\" \"$FAKE_OPENER_OUT\"\n",
            false,
            false,
            "\n");
        ::chmod (script.getFullPathName().toRawUTF8(), 0755);

        // The old PATH stays behind the script's folder because the script itself needs mv.
        oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        ::setenv ("FAKE_OPENER_OUT", out.getFullPathName().toRawUTF8(), 1);
        oldCwd = juce::File::getCurrentWorkingDirectory();
        work.createDirectory();
        work.setAsCurrentWorkingDirectory();
    }

    ~FakeOpener()
    {
        // The working folder is restored first, since the home member deletes the temporary tree
        // right after this body ends.
        oldCwd.setAsCurrentWorkingDirectory();
        ::setenv ("PATH", oldPath.toRawUTF8(), 1);
        ::unsetenv ("FAKE_OPENER_OUT");
    }

    /** What the opener wrote down, once it has (it runs on its own). */
    juce::StringArray seen() const
    {
        // Waits at most 500 times 20 ms, about ten seconds. If the file never appears, the result
        // is an empty array and the caller's comparison fails.
        for (int i = 0; i < 500 && ! out.existsAsFile(); ++i)
            juce::Thread::sleep (20);
        juce::StringArray lines;
        lines.addLines (out.loadFileAsString());
        lines.removeEmptyStrings (false);
        return lines;
    }

    // Declared first because the folders below are built from its root, and so destroyed last.
    StoreFolder home;
    juce::File bin = home.root.getChildFile ("bin");
    juce::File work = home.root.getChildFile ("work");
    juce::File out = home.root.getChildFile ("opened.txt");
    juce::File oldCwd;
    juce::String oldPath;
};

/** What the opener writes down for one path given as one argument. */
juce::StringArray oneArgument (const juce::File& f)
{
    juce::StringArray lines;
    lines.add ("1");
    lines.add (f.getFullPathName());
    return lines;
}

const char* const hostileNames[] = { "$(touch pwned)", "a\"; touch pwned; \"b", "it's 'quoted'",
                                     "`touch pwned`",  "-n option-like",        "two  spaces & ; | > pwned" };
} // namespace

TEST (Launcher, EveryPathReachesTheOpenerAsOneArgumentAndNothingRuns)
{
    for (const char* name : hostileNames)
    {
        SCOPED_TRACE (name);
        // A new fixture for each name, because an output file left from the last round would end
        // the wait in seen() at once.
        FakeOpener fake;
        const auto folder = fake.home.root.getChildFile (name);
        ASSERT_TRUE (folder.createDirectory().wasOk());

        const auto pid = launcher::start (launcher::opener(), { folder.getFullPathName() });
        ASSERT_GT (pid, 0);
        int status = 0;
        // The process must still be there to be waited for, so start has to return the pid of a
        // direct child that it has not reaped. The script ends with mv, so exit status 0 also
        // means its output is in place.
        ASSERT_EQ (waitpid (pid, &status, 0), pid);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

        EXPECT_EQ (fake.seen(), oneArgument (folder));
        EXPECT_FALSE (fake.work.getChildFile ("pwned").exists());
        EXPECT_FALSE (folder.getChildFile ("pwned").exists());
    }
}

TEST (Launcher, AddressesGoAsOneArgumentAndOptionLikeTextNever)
{
    FakeOpener fake;
    const juce::String address = "https://example.org/a b?q='$(touch pwned)'&r=\"1\"";
    // The update service's opener is this launcher.
    ASSERT_TRUE (duskvane::launch::openForUser (address));
    juce::StringArray expected;
    expected.add ("1");
    expected.add (address);
    EXPECT_EQ (fake.seen(), expected);
    EXPECT_FALSE (fake.work.getChildFile ("pwned").exists());

    // The opener would take these for its own options.
    EXPECT_FALSE (launcher::openForUser (juce::String ("--version")));
    EXPECT_FALSE (launcher::openForUser (juce::String ("-h")));
    EXPECT_FALSE (launcher::openForUser (juce::String()));
}

TEST (Launcher, AMissingOpenerIsReportedNotRun)
{
    // A failed launch has to show in start's own result, both for a name looked up on PATH and for
    // an absolute path.
    EXPECT_EQ (launcher::start ("tarovin-no-such-program", { "/tmp" }), -1);
    EXPECT_EQ (launcher::start ("/nonexistent/opener", { "/tmp" }), -1);
    EXPECT_FALSE (launcher::openForUser (juce::File()));
}

TEST (Launcher, TheLovedFolderOpensThroughIt)
{
    FakeOpener fake;
    const auto folder = fake.home.root.getChildFile ("$(touch pwned) \"Loved\"");
    // The folder does not exist yet; openFolder has to create it before handing it to the opener.
    loved::openFolder (folder);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (fake.seen(), oneArgument (folder));
    EXPECT_FALSE (fake.work.getChildFile ("pwned").exists());
}

TEST (Launcher, RevealShowsTheFolderThatHoldsAFile)
{
    FakeOpener fake;
    const auto folder = fake.home.root.getChildFile ("it's here");
    const auto file = folder.getChildFile ("Idea 1.mid");
    ASSERT_TRUE (file.create().wasOk());
    ASSERT_TRUE (launcher::reveal (file));
    EXPECT_EQ (fake.seen(), oneArgument (folder));
}
