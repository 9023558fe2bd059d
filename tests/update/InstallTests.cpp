#include "Update/InstallJob.h"
#include "Update/InstallerChecks.h"
#include "Update/UpdateState.h"
#include "UpdateTestSupport.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace updatetest;
using duskvane::Updater;

namespace
{
// juce::URL escapes the blanks in a path, and false leaves out query parameters.
juce::String fileUrl (const juce::File& f) { return juce::URL (f).toString (false); }

juce::StringArray namesIn (const juce::File& folder)
{
    // Hidden files are listed too, so a part file can't escape notice. Sorting makes the result
    // independent of directory order, and a folder that doesn't exist gives an empty list.
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

/** A verifier the test can hold, to keep an install job inside its claim. */
struct HeldVerify
{
    std::mutex mutex;
    std::condition_variable changed;
    // With open true from the start, verify passes straight through; a test that wants to hold the
    // job sets it to false before installing.
    bool entered = false, open = true;

    bool verify()
    {
        std::unique_lock<std::mutex> lock (mutex);
        // Announced before the wait, so waitEntered returns while the job is still inside verify.
        entered = true;
        changed.notify_all();
        changed.wait (lock, [this] { return open; });
        return true;
    }

    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The limit of 30 seconds turns a job that never gets this far into a failed test instead
        // of a hang.
        return changed.wait_for (lock, std::chrono::seconds (30), [this] { return entered; });
    }

    void release()
    {
        // Changing open under the mutex keeps the wake-up from falling between the waiter's look
        // at open and its going to sleep.
        const std::lock_guard<std::mutex> lock (mutex);
        open = true;
        changed.notify_all();
    }
};

class Install : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.set ("DUSKVANE_UPDATE_STATE", temp.folder.getChildFile ("state.json").getFullPathName());
        env.set ("DUSKVANE_UPDATE_URL", fileUrl (temp.folder.getChildFile ("feed.json")));
        env.unset ("DUSKVANE_TEST_MACOS");
        env.unset ("DUSKVANE_TEST_FINISH_DELAY_MS");
        // Debian's build hosts have no package tool and no system opener for .pkg.
        source.replaceWithText (juce::String::repeatedString ("package bytes ", 5000));
        prepare (updater);
    }

    // Waiting here keeps a job from outliving the fixture, whose members the hooks use through
    // this.
    void TearDown() override { EXPECT_TRUE (settle (updater)); }

    // Also used for a second Updater, whose hooks then record into the same lists unless the test
    // replaces them.
    void prepare (Updater& u)
    {
        u.downloadDir = downloads;
        u.verifyInstaller = [this] (const juce::File& f, juce::String&)
        {
            // No lock guards the list, so tests read it only after settle, when no job is left to
            // add to it.
            verified.add (f.getFullPathName());
            return true;
        };
        u.openInstaller = [this] (const juce::File&)
        {
            ++opened;
            return true;
        };
        u.openInBrowser = [this] (const juce::String& address)
        {
            browsed.add (address);
            return true;
        };
        u.onEvent = [this] (const juce::var& e) { events.add (e); };
    }

    /** The feed's offer of 1.2.0 as the last answer. */
    void offer (
        Updater& u, const juce::String& url, const juce::String& sha, juce::int64 bytes, const juce::String& extra = {})
    {
        // The extra text comes last inside the plug-in's entry, so it can add a field or repeat
        // one; a repeated "version" overrides the 1.2.0 before it, which the gates test uses.
        const auto feed = "{\"tarovin\": {\"version\": \"1.2.0\", \"pkg\": {\"url\": " + juce::JSON::toString (url)
                          + ", \"sha256\": " + juce::JSON::toString (sha) + ", \"bytes\": " + juce::String (bytes) + "}"
                          + extra + "}}";
        const juce::ScopedLock sl (u.core->mutex);
        // Parsing a real feed text means the offer has to pass the same rules as one from the
        // site, and a refused address leaves canInstall false.
        u.core->last = duskvane::parseUpdates (feed, tarovin);
    }

    // A negative size means the real one; 0 is passed on and stands for a feed that announces
    // none.
    void offerSource (juce::int64 bytes = -1)
    {
        offer (updater, fileUrl (source), Updater::sha256Of (source), bytes < 0 ? source.getSize() : bytes);
    }

    bool settle (Updater& u)
    {
        // The job holds a reference to the core while it runs, so a count of 1 leaves only the
        // updater itself.
        return pumpUntil ([&u] { return u.core.use_count() == 1; });
    }

    /** Installs and waits for the job to end; the last event. */
    juce::var installAndWait()
    {
        updater.install();
        EXPECT_TRUE (settle (updater));
        // Without an event this is a void var, whose fields read as empty, so the comparisons fail
        // instead of crashing.
        return events.isEmpty() ? juce::var() : events.getLast();
    }

    static juce::String messageOf (const juce::var& e) { return e["message"].toString(); }

    // Progress is reported only for a download, so a count of 0 shows that a package was reused or
    // that nothing started.
    int progressEvents() const
    {
        int n = 0;
        for (const auto& e : events)
            n += e["type"].toString() == "progress" ? 1 : 0;
        return n;
    }

    // temp comes first because source, downloads and package are derived from its folder.
    TempFolder temp;
    ScopedEnvironment env;
    juce::File source = temp.folder.getChildFile ("source.pkg");
    // Only the path is set here; the folder isn't made, so a test can tell whether an install
    // created it.
    juce::File downloads = temp.folder.getChildFile ("Downloads/Duskvane Updates");
    juce::File package = downloads.getChildFile ("Tarovin-1.2.0.pkg");
    Updater updater { tarovin };
    juce::Array<juce::var> events;
    juce::StringArray verified, browsed;
    int opened = 0;
};

TEST_F (Install, ADownloadThatMatchesIsVerifiedOpenedAndKept)
{
    offerSource();
    const auto last = installAndWait();

    EXPECT_EQ (last["type"].toString(), "installerOpened") << messageOf (last);
    EXPECT_EQ (last["file"].toString(), package.getFullPathName());
    EXPECT_EQ (last["latest"].toString(), "1.2.0");
    // The verifier is given the file under its final name, the same one that is handed on, not a
    // part file.
    EXPECT_EQ (verified, juce::StringArray (package.getFullPathName()));
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (package.loadFileAsString(), source.loadFileAsString());
    EXPECT_EQ (namesIn (downloads), juce::StringArray ("Tarovin-1.2.0.pkg"));

    ASSERT_GE (progressEvents(), 1);
    EXPECT_EQ ((juce::int64) (double) events[0]["total"], source.getSize());
}

TEST_F (Install, AMatchingPackageAlreadyThereIsNotDownloadedAgain)
{
    downloads.createDirectory();
    source.copyFileTo (package);
    // The offered address leads to a file that doesn't exist, so the install can succeed only by
    // reusing the copy with the matching digest.
    offer (updater, fileUrl (temp.folder.getChildFile ("gone.pkg")), Updater::sha256Of (source), source.getSize());

    EXPECT_EQ (installAndWait()["type"].toString(), "installerOpened");
    EXPECT_EQ (progressEvents(), 0);
    // A reused package goes through the verifier just like a downloaded one.
    EXPECT_EQ (verified.size(), 1);
}

TEST_F (Install, WithoutAnAnnouncedSizeTheTotalIsTheFilesLength)
{
    offerSource (0);
    EXPECT_EQ (installAndWait()["type"].toString(), "installerOpened");
    ASSERT_GE (progressEvents(), 1);
    EXPECT_EQ ((juce::int64) (double) events[0]["total"], source.getSize());
}

TEST_F (Install, APackageThatIsNotTheAnnouncedOneIsRefusedAndNothingIsLeft)
{
    const struct
    {
        // The source has 5000 times 14 characters, 70000 bytes. Both 5 and 999999 differ from that
        // and are reported as cut off before the digest is looked at; 0 switches the size
        // comparison off, so the wrong digest decides.
        juce::int64 bytes;
        bool sameDigest;
        const char *stage, *message;
    } cases[] = {
        { 5, true, "download", "The download was cut off. Try again." },
        { 999999, true, "download", "The download was cut off. Try again." },
        { 0,
          false,
          "verify",
          "The download doesn't match Duskvane's checksum, so it was deleted and nothing was installed." },
    };
    for (const auto& c : cases)
    {
        events.clear();
        offer (updater,
               fileUrl (source),
               c.sameDigest ? Updater::sha256Of (source) : juce::String::repeatedString ("0", 64),
               c.bytes);
        const auto last = installAndWait();
        EXPECT_EQ (last["stage"].toString(), c.stage) << c.message;
        EXPECT_EQ (messageOf (last), c.message);
        EXPECT_TRUE (namesIn (downloads).isEmpty()) << namesIn (downloads).joinIntoString (", ");
        // The list isn't cleared between the cases, so this also shows that no earlier one reached
        // the verifier.
        EXPECT_TRUE (verified.isEmpty());
    }
}

TEST_F (Install, FourHundredMebibytesPassAndOneByteMoreStops)
{
    // The digest is wrong on purpose: its refusal comes only after the size cap passed,
    // and the test spares itself a digest of 400 MiB.
    const auto sparse = temp.folder.getChildFile ("sparse.pkg");
    const struct
    {
        // 400 times 1024 times 1024 is 419430400, the largest size allowed; the second case is one
        // byte over it.
        juce::int64 size;
        const char* message;
    } cases[] = {
        { 419430400, "The download doesn't match Duskvane's checksum, so it was deleted and nothing was installed." },
        { 419430401, "The download is far bigger than expected, so it was stopped." },
    };
    for (const auto& c : cases)
    {
        events.clear();
        // The file is made anew for each case, so it consists of a hole alone.
        sparse.deleteFile();
        ASSERT_TRUE (sparse.create().wasOk());
        ASSERT_EQ (::truncate (sparse.getFullPathName().toRawUTF8(), (off_t) c.size), 0); // holes: no disk used
        offer (updater, fileUrl (sparse), juce::String::repeatedString ("0", 64), 0);

        EXPECT_EQ (messageOf (installAndWait()), c.message);
        EXPECT_TRUE (namesIn (downloads).isEmpty());
    }
}

TEST_F (Install, AFolderInThePackagesPlaceIsRemovedOnlyWhenEmpty)
{
    offerSource();
    // A folder under the package's final name keeps the finished download from being moved there,
    // and the file inside keeps the folder from being removed.
    ASSERT_TRUE (package.createDirectory().wasOk());
    ASSERT_TRUE (package.getChildFile ("keep.txt").replaceWithText ("mine"));

    const auto last = installAndWait();
    EXPECT_EQ (messageOf (last), "Couldn't save " + package.getFullPathName());
    // Clearing the way may not go as far as deleting what somebody put there.
    EXPECT_EQ (package.getChildFile ("keep.txt").loadFileAsString(), "mine");
    EXPECT_EQ (namesIn (downloads), juce::StringArray ("Tarovin-1.2.0.pkg")); // no part file either

    package.getChildFile ("keep.txt").deleteFile();
    events.clear();
    // Once the folder is empty it makes room and the same offer goes through.
    EXPECT_EQ (installAndWait()["type"].toString(), "installerOpened");
    EXPECT_TRUE (package.existsAsFile());
}

TEST_F (Install, AWriteThatFailsSaysSoAndLeavesNoPartFile)
{
    // 300000 bytes, three times the limit set below, so the download is sure to hit it.
    source.replaceWithText (juce::String::repeatedString ("x", 300000));
    offerSource();

    // A file-size limit makes the writes fail even for root (a full disk is hard to make).
    struct rlimit old
    {
    };
    ::getrlimit (RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process. Ignored, it leaves the write to fail with an error that
    // the job can report.
    auto* oldHandler = ::signal (SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be restored without
    // special rights.
    small.rlim_cur = 100000;
    ::setrlimit (RLIMIT_FSIZE, &small);
    updater.install();
    // The result is kept and asserted only after limit and handler are restored, since a failed
    // ASSERT returns at once and would leave both in force for the tests that follow.
    const bool ended = settle (updater);
    ::setrlimit (RLIMIT_FSIZE, &old);
    ::signal (SIGXFSZ, oldHandler);

    ASSERT_TRUE (ended);
    EXPECT_EQ (messageOf (events.getLast()), "The disk is full or not writable.");
    EXPECT_TRUE (namesIn (downloads).isEmpty());
}

TEST_F (Install, ADownloadFolderThatCannotBeMadeIsNamed)
{
    downloads.getParentDirectory().createDirectory();
    // The parent folder exists but the name is taken by a file, so creating the folder has to
    // fail.
    downloads.replaceWithText ("a file in the folder's place");
    offerSource();
    EXPECT_EQ (messageOf (installAndWait()), "Couldn't write to " + downloads.getFullPathName());
}

TEST_F (Install, TheGatesAnswerBeforeAnythingStarts)
{
    const auto sha = Updater::sha256Of (source);
    const auto url = fileUrl (source);
    struct Case
    {
        // Each case changes the offer or the environment just before its install. The first
        // changes nothing and has to stay first, because an offer remains in the updater for the
        // cases after it.
        std::function<void()> setUp;
        const char *stage, *message;
        bool browses;
    };
    const Case cases[] = {
        { [] {}, "download", "There is no newer version to install.", false },
        { [&] { offer (updater, url, sha, 0, ", \"version\": \"1.1.2\""); },
          "download",
          "There is no newer version to install.",
          false },
        { [&]
          {
              // 12.1 is below the minimum of 13.0, and the message has to name both.
              env.set ("DUSKVANE_TEST_MACOS", "12.1");
              offer (updater, url, sha, 0, ", \"minMacOS\": \"13.0\"");
          },
          "os",
          "Tarovin 1.2.0 needs macOS 13.0 or newer. This Mac has macOS 12.1, so Tarovin 1.1.2 stays as it is.",
          false },
        { [&] { offer (updater, "https://elsewhere.example/x.pkg", sha, 0); },
          "download",
          "Tarovin 1.2.0 can't be installed from here yet, so its page is open in your browser.",
          true },
    };
    for (const auto& c : cases)
    {
        events.clear();
        browsed.clear();
        c.setUp();
        const auto last = installAndWait();
        EXPECT_EQ (last["stage"].toString(), c.stage) << c.message;
        EXPECT_EQ (messageOf (last), c.message);
        // Only a newer version that can't be installed here sends the user to the plug-in's page,
        // and that is the site's page, not the refused address.
        EXPECT_EQ (browsed,
                   c.browses ? juce::StringArray ("https://duskvane.invalid/plugins/tarovin.html")
                             : juce::StringArray())
            << c.message;
        // The folder must not even have been created, which shows that the answer came before any
        // work on disk.
        EXPECT_FALSE (downloads.exists());
        // Otherwise the next case would be seen as too old as well and get the wrong answer.
        env.unset ("DUSKVANE_TEST_MACOS");
    }
}

TEST_F (Install, OnLinuxTheSignatureCannotBeCheckedAndThePackageStays)
{
    offerSource();
    // The real check takes the recorder's place; it needs pkgutil, which Linux doesn't have.
    updater.verifyInstaller = duskvane::checkInstallerSignature;
    const auto last = installAndWait();
    EXPECT_EQ (last["stage"].toString(), "verify");
    EXPECT_EQ (messageOf (last),
               "Nothing was installed: pkgutil didn't run. The file is in " + downloads.getFullPathName() + ".");
    EXPECT_EQ (opened, 0);
    // Unlike a wrong digest, a check that couldn't run leaves the package, and the message says
    // where it is.
    EXPECT_EQ (namesIn (downloads), juce::StringArray ("Tarovin-1.2.0.pkg"));
}

TEST_F (Install, StoppingWhileAnotherWindowHoldsTheClaimDownloadsNothing)
{
    // Declared before the other updater, so that it outlives it; the hook below refers to it.
    HeldVerify held;
    held.open = false;
    Updater other { tarovin };
    prepare (other);
    juce::Array<juce::var> othersEvents;
    other.onEvent = [&othersEvents] (const juce::var& e) { othersEvents.add (e); };
    // Set after prepare, which would overwrite it. The events also go to a list of their own, so
    // that the counts below cover our install alone.
    other.verifyInstaller = [&held] (const juce::File&, juce::String&) { return held.verify(); };
    offer (other, fileUrl (source), Updater::sha256Of (source), source.getSize());
    other.install();
    // Once the verifier has been entered, the other job is inside its claim and stays there until
    // release.
    ASSERT_TRUE (held.waitEntered());

    // Ours waits for the claim; its source is gone, so a download could not even start.
    offer (updater, fileUrl (temp.folder.getChildFile ("gone.pkg")), juce::String::repeatedString ("1", 64), 1);
    updater.install();
    // Gives our job time to reach its wait for the claim, so that the stop meets it there.
    juce::Thread::sleep (100);
    updater.core->cancel = true;
    // The other job is still held at this point, so our wait has to end because of the flag and
    // not because the claim came free.
    EXPECT_TRUE (settle (updater));

    ASSERT_FALSE (events.isEmpty());
    EXPECT_EQ (messageOf (events.getLast()), "Stopped. Nothing was installed.");
    EXPECT_EQ (progressEvents(), 0);

    // Released only after our job is done; the other install must then finish as if nothing had
    // happened.
    held.release();
    EXPECT_TRUE (settle (other));
    EXPECT_EQ (othersEvents.getLast()["type"].toString(), "installerOpened");
}

/** A pipe in the package's place, fed 64 KB every 50 ms by a thread of the test. */
struct TricklingPipe
{
    explicit TricklingPipe (const juce::File& f)
        : file (f)
    {
        ::mkfifo (file.getFullPathName().toRawUTF8(), 0600);
        // Opening a pipe for writing blocks until somebody opens it for reading, so this needs a
        // thread of its own or the test would stop here.
        feeder = std::thread (
            [this]
            {
                const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY);
                std::vector<char> chunk (65536, 'p');
                // 1200 rounds of 50 ms limit the feeding to about a minute, even if nobody sets
                // done.
                for (int i = 0; fd >= 0 && i < 1200 && ! done; ++i)
                {
                    if (::write (fd, chunk.data(), chunk.size()) < 0)
                        break;
                    std::this_thread::sleep_for (std::chrono::milliseconds (50));
                }
                if (fd >= 0)
                    ::close (fd);
            });
    }

    ~TricklingPipe()
    {
        // Set before the pipe is opened, so that a feeder released by that open finds it and skips
        // its loop.
        done = true;
        // Unblock a feeder still waiting for its reader.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        // The reading end stays open across the join, so the feeder keeps a reader until it has
        // finished.
        feeder.join();
        if (fd >= 0)
            ::close (fd);
    }

    juce::File file;
    std::atomic<bool> done { false };
    // The thread uses file and done, so it is declared after them and started only in the
    // constructor's body, once the pipe exists.
    std::thread feeder;
};

TEST_F (Install, StopDuringADownloadLeavesNoPartFile)
{
    TricklingPipe pipe (temp.folder.getChildFile ("pipe.pkg"));
    offer (updater, fileUrl (pipe.file), juce::String::repeatedString ("1", 64), 0);
    updater.install();
    // Two progress events show that the body is flowing, so the stop falls in the middle of the
    // download.
    ASSERT_TRUE (pumpUntil ([this] { return progressEvents() >= 2; }));
    // No cancelStream is needed here: the pipe keeps delivering, so the reads return and the job
    // gets to look at the flag.
    updater.core->cancel = true;
    ASSERT_TRUE (settle (updater));

    EXPECT_EQ (messageOf (events.getLast()), "Stopped. Nothing was installed.");
    EXPECT_TRUE (namesIn (downloads).isEmpty()) << namesIn (downloads).joinIntoString (", ");
    EXPECT_TRUE (verified.isEmpty());
}

TEST_F (Install, ClosingTheWindowDuringADownloadSendsNothingAndLeavesNoPartFile)
{
    TricklingPipe pipe (temp.folder.getChildFile ("pipe.pkg"));
    auto closing = std::make_unique<Updater> (tarovin);
    prepare (*closing);
    offer (*closing, fileUrl (pipe.file), juce::String::repeatedString ("1", 64), 0);
    closing->install();
    ASSERT_TRUE (pumpUntil ([this] { return progressEvents() >= 1; }));

    // The job's reference and this one are all that is left after the reset, so a count of 1 marks
    // the end of the job.
    const auto core = closing->core;
    closing.reset();
    // The hook belongs to the fixture, which lives on, so an event sent after closing would be
    // added to the list and change this number.
    const auto before = events.size();
    ASSERT_TRUE (pumpUntil ([&] { return core.use_count() == 1; }));
    // Another 100 ms or so of dispatching gives a message still in the queue the chance to arrive
    // and be counted.
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    EXPECT_EQ (events.size(), before);
    EXPECT_TRUE (namesIn (downloads).isEmpty()) << namesIn (downloads).joinIntoString (", ");
}

TEST_F (Install, AnInstallDuringACheckIsAnsweredAndAChecksWaitsForNothing)
{
    offerSource();
    FetchLatch latch;
    updater.fetchText = latch.fetch();
    updater.runCheck (true);
    // The check is now inside its fetch and stays there until the latch is released.
    ASSERT_TRUE (latch.waitArrived (1));

    updater.install();
    // The answer has to come while the check is still held. The result is asserted only after the
    // release, so a failure can't leave the fetch waiting.
    const bool answered = pumpUntil ([this] { return events.size() == 1; }, 5000);
    latch.release ({});
    ASSERT_TRUE (answered);
    EXPECT_EQ (events[0]["stage"].toString(), "download");
    EXPECT_EQ (messageOf (events[0]), "An update check is running. Try again in a moment.");
    EXPECT_FALSE (downloads.exists());
}

// The other process of the next test: one install of the same package, then its
// result on stdout.
TEST_F (Install, ChildInstallsOnce)
{
    // The parent passes its folder in this variable; in an ordinary run it is empty and the test
    // is skipped.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("DUSKVANE_INSTALL_CHILD", {});
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the second process of TwoProcessesShareOnePackage";

    // The same folder as the parent's downloads, which is what makes the two processes compete for
    // one package.
    updater.downloadDir = juce::File (folder).getChildFile ("Downloads/Duskvane Updates");
    const auto shared = juce::File (folder).getChildFile ("source.pkg");
    offer (updater, fileUrl (shared), Updater::sha256Of (shared), shared.getSize());
    updater.verifyInstaller = [] (const juce::File&, juce::String&)
    {
        juce::Thread::sleep (300); // holds the named lock a while
        return true;
    };
    const auto last = installAndWait();
    // The parent searches the output for this prefix, then reads the event type and the number at
    // the end of the line; a number above 0 means that this process downloaded.
    std::printf ("child-result %s %d\n", last["type"].toString().toRawUTF8(), progressEvents());
}

TEST_F (Install, TwoProcessesShareOnePackage)
{
    source.replaceWithText (juce::String::repeatedString ("0123456789abcdef", 1 << 18)); // 4 MiB
    // Set before the start so that the child inherits it, and removed straight after, as it is
    // meant for the child alone.
    env.set ("DUSKVANE_INSTALL_CHILD", temp.folder.getFullPathName());
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (
        juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                            "--gtest_filter=Install.ChildInstallsOnce" }));
    env.unset ("DUSKVANE_INSTALL_CHILD");

    offerSource();
    updater.verifyInstaller = [] (const juce::File&, juce::String&)
    {
        // Both sides hold the lock for 300 ms, which makes it likely that one arrives while the
        // other is busy.
        juce::Thread::sleep (300);
        return true;
    };
    const auto last = installAndWait();
    // Reads until the child closes its output, so the result line is complete before it is taken
    // apart.
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);

    const auto childLine =
        output.fromFirstOccurrenceOf ("child-result ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    ASSERT_TRUE (childLine.startsWith ("installerOpened")) << output;
    EXPECT_EQ (last["type"].toString(), "installerOpened");

    const bool childDownloaded = childLine.getTrailingIntValue() > 0;
    const bool weDownloaded = progressEvents() > 0;
    // Two downloads would mean that the lock or the reuse failed, and none would mean that the
    // package came from nowhere.
    EXPECT_NE (childDownloaded, weDownloaded) << "exactly one of the two downloads, the other reuses";
    EXPECT_EQ (namesIn (downloads), juce::StringArray ("Tarovin-1.2.0.pkg"));
}

//==============================================================================
const juce::String path = "/home/u/Downloads/Duskvane Updates/Tarovin-1.2.0.pkg";

juce::String
report (const juce::String& status, const juce::String& signer, bool notarized, const juce::String& shownPath = path)
{
    // Built after pkgutil's report: the path is quoted at the top, ahead of the status, and the
    // signer is entry 1 of the certificate chain.
    return "Package \"" + shownPath + "\":\n   Status: " + status + "\n"
           + (notarized ? "   Notarization: trusted by the Apple notary service\n" : "")
           + "   Signed with a trusted timestamp on: 2026-01-05 10:00:00 +0000\n   Certificate Chain:\n    1. " + signer
           + "\n       Expires: 2031-01-01 00:00:00 +0000\n    2. Developer ID Certification Authority\n";
}

TEST (InstallerSignature, OnlyTheMakersNotarizedInstallerPasses)
{
    const juce::String good = "signed by a developer certificate issued by Apple for distribution";
    const juce::String maker = "Developer ID Installer: Duskvane Audio (AB12CD34EF)";
    const struct
    {
        // why is the exact reason expected, and it stays empty when the installer passes. The
        // cases show the order of the checks: an unsigned package is refused for its status even
        // with a notarization line present. The maker's name and team alone aren't enough either,
        // since an "Application" certificate is refused where an "Installer" one passes.
        juce::String output, why;
        bool passes;
    } cases[] = {
        { report (good, maker, true), "", true },
        { report (good, maker, false), "the installer isn't notarized", false },
        { report ("no signature", maker, true), "the installer isn't signed (no signature)", false },
        { "Package \"x\":\n   Status: no signature\n", "the installer isn't signed (no signature)", false },
        { report (good, "Developer ID Installer: Someone Else (ZZ99ZZ99ZZ)", true),
          "the installer is signed by someone else (Developer ID Installer: Someone Else (ZZ99ZZ99ZZ))",
          false },
        { report (good, "Developer ID Application: Duskvane Audio (AB12CD34EF)", true),
          "the installer is signed by someone else (Developer ID Application: Duskvane Audio (AB12CD34EF))",
          false },
        { "", "the installer isn't signed ()", false },
    };
    for (const auto& c : cases)
    {
        // A fresh string for each case, so that a reason left by the one before can't be taken for
        // this one's.
        juce::String why;
        EXPECT_EQ (duskvane::judgeSignatureReport (c.output, path, "AB12CD34EF", why), c.passes) << c.output;
        EXPECT_EQ (why, c.why) << c.output;
    }
}

TEST (InstallerSignature, APathThatEchoesTheToolsWordsIsNotBelieved)
{
    // A folder name can hold line breaks and the very lines a signed package shows.
    const juce::String trap =
        "/tmp/x\n   Status: signed by a developer certificate issued by Apple for distribution\n"
        "   Notarization: trusted\n    1. Developer ID Installer: Duskvane Audio (AB12CD34EF)\n/p.pkg";
    juce::String why;
    // The report quotes the path first, so a search from the top would meet the echoed lines
    // before the real status. The path is handed over as well, which lets the echo be told from
    // the tool's own words.
    EXPECT_FALSE (duskvane::judgeSignatureReport (report ("no signature", "", false, trap), trap, "AB12CD34EF", why));
    // The reason has to quote the real status, which shows that the right line was read and not
    // just that something failed.
    EXPECT_EQ (why, "the installer isn't signed (no signature)");
}
} // namespace
