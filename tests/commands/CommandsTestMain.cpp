#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// The settings files and the music folder live under the user's home and config
// folders: point both at a fresh private folder so no test touches the real ones.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto home = juce::File::createTempFile ("tarovin-commands-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        // The editor is a component: the message manager must exist, but no display is needed.
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
