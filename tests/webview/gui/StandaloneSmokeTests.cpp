// The built standalone Tarovin Instrument, started as a user would: its window opens,
// the helper beside it shows the page, and closing the window ends every helper process.

#include "GuiSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/wait.h>

TEST (StandaloneSmoke, WindowShowsThePageAndClosingEndsTheHelper)
{
    const auto* path = std::getenv ("TAROVIN_STANDALONE");
    if (path == nullptr)
        GTEST_SKIP() << "TAROVIN_STANDALONE names no standalone app";
    const juce::File app (juce::String::fromUTF8 (path));
    ASSERT_TRUE (app.existsAsFile()) << app.getFullPathName();

    // A home of its own, so the app's settings file goes nowhere that matters; and the
    // helper must be found beside the app, not through the tests' override.
    juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());
    const juce::String oldHome = juce::String::fromUTF8 (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "");
    const juce::String oldHelper = juce::String::fromUTF8 (
        std::getenv ("TAROVIN_WEBVIEW_HELPER") != nullptr ? std::getenv ("TAROVIN_WEBVIEW_HELPER") : "");
    setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
    unsetenv ("TAROVIN_WEBVIEW_HELPER");

    guitest::Spawned standalone (juce::StringArray (app.getFullPathName()));
    const bool started = standalone.pid() > 0;

    setenv ("HOME", oldHome.toRawUTF8(), 1);
    if (oldHelper.isNotEmpty())
        setenv ("TAROVIN_WEBVIEW_HELPER", oldHelper.toRawUTF8(), 1);
    ASSERT_TRUE (started);

    const int appPid = standalone.pid();
    unsigned long window = 0;
    int helper = -1;
    std::vector<int> webProcesses;
    bool pageProcess = false, drawn = false;

    // Everything is looked up afresh on each pass: the app may remake its editor (and
    // with it the helper) while it starts.
    guitest::pumpUntil (
        [&]
        {
            window = guitest::findTopLevelWindow ("Tarovin Instrument");
            helper = -1;
            for (auto child : guitest::childProcesses (appPid))
                if (guitest::executableOf (child).endsWith ("/tarovin-webview-helper"))
                    helper = child;
            webProcesses = helper > 0 ? guitest::childProcesses (helper) : std::vector<int>();
            pageProcess = std::any_of (webProcesses.begin(),
                                       webProcesses.end(),
                                       [] (int p) { return guitest::executableOf (p).endsWith ("/WebKitWebProcess"); });

            // Until the page draws, the editor's area is one flat colour; the page's text
            // and controls bring many. The app's own bars at the top are left out.
            const auto bounds = guitest::windowScreenBounds (window);
            drawn =
                window != 0 && guitest::distinctColoursOnScreen (bounds.withTrimmedTop (bounds.getHeight() / 4)) > 8;
            return drawn && pageProcess;
        },
        30000);

    EXPECT_NE (window, 0u) << "no window";
    ASSERT_GT (helper, 0) << "no helper started";
    EXPECT_EQ (guitest::executableOf (helper), app.getSiblingFile ("tarovin-webview-helper").getFullPathName());
    EXPECT_TRUE (pageProcess) << "no page process";
    EXPECT_TRUE (drawn) << "the window stays blank";

    guitest::askWindowToClose (window);
    const bool exited = standalone.waitForExit (15000);
    if (! exited)
        standalone.kill();
    EXPECT_TRUE (exited) << "the app did not quit when its window closed";

    auto all = webProcesses;
    all.push_back (helper);
    EXPECT_TRUE (guitest::allGone (all, 5000)) << "a helper process outlived the app";
}
