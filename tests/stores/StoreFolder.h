#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

/** A private temporary folder that stands in for the user's home while a test runs:
    HOME, XDG_DATA_HOME and XDG_CONFIG_HOME point into it, and only this folder is ever deleted. */
struct StoreFolder
{
    StoreFolder()
    {
        oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        oldData = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        hadData = std::getenv ("XDG_DATA_HOME") != nullptr;
        oldConfig = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
        hadConfig = std::getenv ("XDG_CONFIG_HOME") != nullptr;
        root.createDirectory();
        ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", root.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    }

    ~StoreFolder()
    {
        ::setenv ("HOME", oldHome.toRawUTF8(), 1);
        if (hadData)
            ::setenv ("XDG_DATA_HOME", oldData.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");
        if (hadConfig)
            ::setenv ("XDG_CONFIG_HOME", oldConfig.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
        root.deleteRecursively();
    }

    juce::File loved() const { return root.getChildFile ("Loved"); }
    juce::File trashFiles() const { return root.getChildFile ("data/Trash/files"); }
    juce::File trashInfo() const { return root.getChildFile ("data/Trash/info"); }

    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tarovin-store-test", {}, false);
    juce::String oldHome, oldData, oldConfig;
    bool hadData = false, hadConfig = false;
};
