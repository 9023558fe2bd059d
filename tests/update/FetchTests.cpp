/*
 * Runs the updater's network side against a loopback HTTP server: plain fetches, redirects, the
 * size cut, checks, and downloads that are stopped or abandoned. Jobs run on other threads and
 * share the updater's core, so the helpers read its fields under core.mutex and the tests pump
 * messages until a condition holds. A job keeps its own reference to the core, which makes a use
 * count of 1 the sign that it has ended. Memory and thread figures come from /proc, so those tests
 * need Linux.
 */
#include "LoopbackServer.h"
#include "Update/Redirects.h"
#include "Update/SharedPool.h"
#include "Update/Updater.h"
#include "UpdateTestSupport.h"

#include <fstream>

using namespace updatetest;
using duskvane::Updater;

namespace
{
/** Peak resident memory of this process in kB, since the last reset. */
long peakKb()
{
    // The line looks like "VmHWM:   12345 kB": the text after the six-character label goes to
    // atol, which skips the blanks and stops at the unit.
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::atol (line.c_str() + 6);
    return -1;
}

// Writing 5 sets the kernel's peak back to the present resident size. The temporary stream is
// destroyed at the end of the statement, which flushes the write before the next reading.
void resetPeak() { std::ofstream ("/proc/self/clear_refs") << "5"; }

/** Names of this process's threads. */
juce::StringArray threadNames()
{
    // Linux keeps 15 characters of a thread's name. "Duskvane update" and "Duskvane cancel" have
    // exactly 15, so a longer name would no longer match in full.
    juce::StringArray names;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        names.add (task.getChildFile ("comm").loadFileAsString().trim());
    return names;
}

bool streamRegistered (Updater::Core& core)
{
    // The stream is set and cleared by a job on another thread, so it may only be looked at under
    // the lock.
    const juce::ScopedLock sl (core.mutex);
    return core.stream != nullptr;
}

bool isChecking (Updater::Core& core)
{
    const juce::ScopedLock sl (core.mutex);
    return core.checking;
}

class Fetch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server serves this folder, so the feed has to be there before a test asks for it.
        root.folder.getChildFile ("updates.json").replaceWithText (feedText ("1.2.0"));
        env.set ("DUSKVANE_UPDATE_STATE", root.folder.getChildFile ("state/state.json").getFullPathName());
        env.unset ("DUSKVANE_SITE_URL");
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs into a
        // dead server.
        ASSERT_TRUE (server.isRunning()) << "python3 is needed for the loopback server";
        updater.onEvent = [this] (const juce::var& e) { events.add (e); };
    }

    void TearDown() override
    {
        // No job of this test may still read the environment the next test changes.
        EXPECT_TRUE (pumpUntil ([this] { return updater.core.use_count() == 1; }));
    }

    juce::String fetch (const juce::String& path) { return updater.fetchText (juce::URL (server.url (path))); }

    // The order of these members matters: the server is built from root.folder, and as members are
    // destroyed in reverse, it is gone before the folder is.
    TempFolder root;
    ScopedEnvironment env;
    LoopbackServer server { root.folder };
    Updater updater { tarovin };
    juce::Array<juce::var> events;
};

TEST_F (Fetch, TheFeedComesOnlyFromAPlainAnswerOrAtMostThreeRedirects)
{
    // An empty string stands for every refusal. Three redirects still lead to the feed and a
    // fourth ends the fetch; a target of another scheme is not followed, while a relative one is
    // resolved against the server.
    const auto feed = feedText ("1.2.0");
    const struct
    {
        juce::String path, expected;
    } cases[] = {
        { "/updates.json", feed },
        { "/status/404", "" },
        { "/status/500", "" },
        { "/redir/1", feed },
        { "/redir/3", feed },
        { "/redir/4", "" },
        { "/redir-to?ftp://127.0.0.1/updates.json", "" },
        { "/redir-to?file:///etc/hostname", "" },
        { "/redir-to?updates.json", feed },
        { "/redir-to?" + server.url ("/updates.json"), feed },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fetch (c.path), c.expected) << c.path;
}

TEST_F (Fetch, TheRequestNamesThePluginAndAsksForNoCachedCopy)
{
    const auto headers = fetch ("/echo");
    EXPECT_TRUE (headers.contains ("User-Agent: Duskvane-Tarovin/1.1.2")) << headers;
    EXPECT_TRUE (headers.contains ("Cache-Control: no-cache")) << headers;
    // The plug-in's name has to replace curl's default agent, not stand beside it.
    EXPECT_FALSE (headers.contains ("curl/")) << headers;
}

TEST_F (Fetch, AHugeBodyIsCutWithoutReadingItAll)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer's shadow memory swamps the figure";
#endif
    fetch ("/updates.json"); // the first request sets up curl's own memory
    // The reset comes after the warm-up request, so neither curl's setup nor an earlier test's
    // peak counts in the figure.
    resetPeak();
    const auto before = peakKb();
    const auto text = fetch ("/huge");
    const auto grown = peakKb() - before;

    EXPECT_EQ (text.length(), duskvane::maxFeedChars);
    // The limit is 10 MiB, far below the body's 200 MB, so collecting the whole body before
    // cutting it would fail here.
    EXPECT_LT (grown, 10 * 1024) << "peak memory grew by " << grown << " kB for a 200 MB body";
}

TEST_F (Fetch, AManualCheckOverHttpAnswersWithTheFeed)
{
    env.set ("DUSKVANE_UPDATE_URL", server.url ("/redir/2"));
    updater.runCheck (false);
    ASSERT_TRUE (pumpUntil ([this] { return events.size() == 1; }));
    EXPECT_EQ (events[0]["type"].toString(), "info");
    EXPECT_EQ (events[0]["latest"].toString(), "1.2.0");
    EXPECT_FALSE ((bool) events[0]["auto"]);

    // The address changes only after the first answer has arrived, when that check has no more use
    // for it.
    env.set ("DUSKVANE_UPDATE_URL", server.url ("/status/500"));
    updater.runCheck (false);
    ASSERT_TRUE (pumpUntil ([this] { return events.size() == 2; }));
    EXPECT_EQ (events[1]["type"].toString(), "error");
    EXPECT_EQ (events[1]["stage"].toString(), "check");
    EXPECT_EQ (events[1]["message"].toString(), "The Duskvane site didn't answer. Tarovin keeps working as it is.");
}

TEST_F (Fetch, ClosingTheWindowDuringAFetchDeliversNothingAndReturnsAtOnce)
{
    env.set ("DUSKVANE_UPDATE_URL", server.url ("/slow"));
    auto closing = std::make_unique<Updater> (tarovin);
    int delivered = 0;
    closing->onEvent = [&delivered] (const juce::var&) { ++delivered; };
    // This copy keeps the core observable after the window is gone. It also means that a count of
    // 1 further down stands for this copy alone.
    const auto core = closing->core;

    closing->runCheck (false);
    // Closing before the stream is registered would not test a fetch that is already blocked.
    ASSERT_TRUE (pumpUntil ([&] { return streamRegistered (*core); }));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    closing.reset();
    // The destructor may not wait for the blocked read; the job winds up later, on its own thread.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 50.0);

    EXPECT_TRUE (pumpUntil ([&] { return ! isChecking (*core) && core.use_count() == 1; }));
    EXPECT_EQ (delivered, 0);
}

TEST_F (Fetch, UnloadingDuringAFetchLeavesNoThreadOfOurs)
{
    env.set ("DUSKVANE_UPDATE_URL", server.url ("/slow"));
    updater.runCheck (true);
    ASSERT_TRUE (pumpUntil ([this] { return streamRegistered (*updater.core); }));
    // Both threads must be seen alive first, or their absence afterwards would prove nothing.
    EXPECT_TRUE (threadNames().contains ("Duskvane update"));
    EXPECT_TRUE (threadNames().contains ("Duskvane cancel"));

    // What the framework does when the plug-in's library is about to go.
    duskvane::SharedPool::deleteInstance();

    // No messages are pumped in between, so deleteInstance itself has to end the threads and the
    // job before it returns.
    const auto names = threadNames();
    EXPECT_FALSE (names.contains ("Duskvane update")) << names.joinIntoString (", ").toStdString();
    EXPECT_FALSE (names.contains ("Duskvane cancel"));
    EXPECT_FALSE (isChecking (*updater.core));
    EXPECT_FALSE (streamRegistered (*updater.core));
}

/** An offer whose package comes from the loopback server (the feed's rules admit only
    the maker's https host, so the offer is made here). */
void offerFrom (Updater& updater, const juce::String& url, const juce::String& sha, juce::int64 bytes)
{
    duskvane::UpdateInfo info;
    info.ok = info.newer = info.canInstall = true;
    info.current = "1.1.2";
    info.latest = "1.2.0";
    info.url = url;
    info.sha256 = sha;
    info.bytes = bytes;
    const juce::ScopedLock sl (updater.core->mutex);
    updater.core->last = info;
}

TEST_F (Fetch, APackageDownloadsOverHttpAndAStalledOneStopsWhenAsked)
{
    const auto downloads = root.folder.getChildFile ("Downloads");
    const auto package = root.folder.getChildFile ("pkg.bin");
    package.replaceWithText (juce::String::repeatedString ("0123456789", 50000));
    updater.downloadDir = downloads;
    // Verifier and opener both say yes, so the outcome depends on the download alone.
    updater.verifyInstaller = [] (const juce::File&, juce::String&) { return true; };
    updater.openInstaller = [] (const juce::File&) { return true; };
    const auto sha = Updater::sha256Of (package);
    const auto settled = [this] { return pumpUntil ([this] { return updater.core.use_count() == 1; }); };

    offerFrom (updater, server.url ("/status/404"), sha, 0);
    updater.install();
    ASSERT_TRUE (settled());
    EXPECT_EQ (events.getLast()["message"].toString(),
               "The download didn't start (404). Try again, or get it from the plugin's page.");

    offerFrom (updater, server.url ("/files/pkg.bin"), sha, 0);
    updater.install();
    ASSERT_TRUE (settled());
    EXPECT_EQ (events.getLast()["type"].toString(), "installerOpened");
    // Event 0 is the 404 error, so event 1 is the first one of this install. The offer gives 0
    // bytes, which leaves the total to the server.
    EXPECT_EQ ((juce::int64) (double) events[1]["total"], package.getSize()); // the server's announced length

    // Stop while the server sends nothing more: the blocked read is cancelled.
    events.clear();
    offerFrom (updater, server.url ("/slow"), juce::String::repeatedString ("1", 64), 0);
    updater.install();
    ASSERT_TRUE (pumpUntil ([this] { return streamRegistered (*updater.core); }));
    // The flag goes up before the read is broken off, so that the woken job finds a stop and not a
    // network failure.
    updater.core->cancel = true;
    updater.core->cancelStream();
    ASSERT_TRUE (settled());
    EXPECT_EQ (events.getLast()["message"].toString(), "Stopped. Nothing was installed.");
    // The one file left is the package of the install before; the stopped one adds no part file.
    EXPECT_EQ (downloads.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "only the package";
}

TEST (Redirects, OnlyToTheWebAndNeverDownFromHttps)
{
    const struct
    {
        // An empty expectation means the redirect is refused. A relative location replaces the
        // last path segment and drops the query, "//host" takes over the scheme of from, and a
        // location with a line break is refused because it could add a header line to a request.
        const char *from, *location, *expected;
    } cases[] = {
        { "https://a.test/x/y.json", "https://b.test/z", "https://b.test/z" },
        { "https://a.test/x/y.json", "http://a.test/z", "" },
        { "https://a.test/x/y.json", "HTTP://a.test/z", "" },
        { "http://a.test/x/y.json", "https://a.test/z", "https://a.test/z" },
        { "http://a.test/x/y.json", "http://b.test/z", "http://b.test/z" },
        { "https://a.test:8443/x/y.json", "/z?q", "https://a.test:8443/z?q" },
        { "https://a.test/x/y.json?q=1", "z.json", "https://a.test/x/z.json" },
        { "https://a.test", "z.json", "https://a.test/z.json" },
        { "https://a.test/x", "//b.test/z", "https://b.test/z" },
        { "http://a.test/x", "//b.test/z", "http://b.test/z" },
        { "https://a.test/x", "ftp://a.test/z", "" },
        { "https://a.test/x", "file:///etc/passwd", "" },
        { "https://a.test/x", "javascript:alert(1)", "" },
        { "https://a.test/x", "", "" },
        { "https://a.test/x", "https://a.test/\r\nX-Evil: 1", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (duskvane::redirectTarget (c.from, c.location), juce::String (c.expected))
            << c.from << " -> " << c.location;

    EXPECT_TRUE (duskvane::isRedirectStatus (302));
    // 304 means "not modified" and names no new place to go.
    EXPECT_FALSE (duskvane::isRedirectStatus (304));
}
} // namespace
