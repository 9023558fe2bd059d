#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** The per-user settings root moved into a private temporary folder for one test.
    HOME stays: the web view's own processes need the real one. Window tests use it so
    that what they change (looks, last settings) never reaches the user's own files. */
struct PrivateSettingsRoot
{
    PrivateSettingsRoot()
    {
        hadOld = std::getenv ("XDG_CONFIG_HOME") != nullptr;
        old = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
        root.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", root.getFullPathName().toRawUTF8(), 1);
    }
    ~PrivateSettingsRoot()
    {
        if (hadOld)
            ::setenv ("XDG_CONFIG_HOME", old.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
        root.deleteRecursively();
    }
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tarovin-looks-test", {}, false);
    juce::String old;
    bool hadOld = false;
};
