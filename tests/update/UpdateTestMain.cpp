#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <csignal>

// Events reach the page side through the message loop; no display is needed.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // A test's pipe may lose its reader while its writer still feeds it.
    ::signal (SIGPIPE, SIG_IGN);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
