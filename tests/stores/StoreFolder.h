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

    juce::File root = makeRoot();

    /** A folder of its own, made at once: ctest runs many of these tests side by side,
        and two that picked one free name would delete each other's files. */
    static juce::File makeRoot()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("tarovin-store-test-XXXXXX")
                           .getFullPathName()
                           .toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            return juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getNonexistentChildFile ("tarovin-store-test", {}, false);
        return juce::File (pattern);
    }
    juce::String oldHome, oldData, oldConfig;
    bool hadData = false, hadConfig = false;
};
