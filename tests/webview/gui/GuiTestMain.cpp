#include "EditorWindowRig.h"
#include "XvfbSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace
{
// Stands in for a host that crashes with its editor open; with stopHelper, the helper
// is stopped first, as a hung one would be. The helper's processes are written to the
// report file, not to a pipe: a helper that outlives its host would hold a pipe open.
int crashAfterReady (bool stopHelper, const juce::File& report)
{
    installLenientXErrorHandler();
    juce::ScopedJuceInitialiser_GUI juce;
    EditorWindowRig rig;
    if (! rig.waitForReady())
        return 1;

    const int helper = rig.browser()->getHelperProcessId();
    auto processes = guitest::childProcesses (helper);
    processes.push_back (helper);
    if (stopHelper
        && (kill (helper, SIGSTOP) != 0
            || ! guitest::pumpUntil ([&] { return guitest::processStopped (helper); }, 5000)))
        return 1;
    juce::String line;
    for (auto p : processes)
        line << p << " ";
    if (! report.replaceWithText (line))
        return 1;
    raise (SIGKILL);
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    // These run on the parent's display.
    if (argc > 2 && std::string (argv[1]) == "--crash-after-ready")
        return crashAfterReady (false, juce::File (argv[2]));
    if (argc > 2 && std::string (argv[1]) == "--crash-with-stopped-helper")
        return crashAfterReady (true, juce::File (argv[2]));

    ::testing::InitGoogleTest (&argc, argv);

    XvfbSession x;
    if (! x.isRunning())
    {
        std::fprintf (stderr, "window tests: %s\n", x.failure().c_str());
        return 1;
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
