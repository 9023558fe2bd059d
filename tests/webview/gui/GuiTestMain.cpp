#include "EditorWindowRig.h"
#include "XvfbSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace
{
// Stands in for a host that crashes with its editor open.
int crashAfterReady()
{
    installLenientXErrorHandler();
    juce::ScopedJuceInitialiser_GUI juce;
    EditorWindowRig rig;
    if (! rig.waitForReady())
        return 1;

    const int helper = rig.browser()->getHelperProcessId();
    auto processes = guitest::childProcesses (helper);
    processes.push_back (helper);
    std::printf ("helper-processes:");
    for (auto p : processes)
        std::printf (" %d", p);
    std::printf ("\n");
    std::fflush (stdout);
    raise (SIGKILL);
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 1 && std::string (argv[1]) == "--crash-after-ready")
        return crashAfterReady(); // runs on the parent's display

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
