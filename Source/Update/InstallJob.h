#pragma once

#include "Updater.h"

namespace duskvane
{
/** The claim names held by install jobs of this process, so two windows of one host
    never download the same package at once (a named lock between processes does not
    keep threads of one process apart). */
struct InProcessClaims
{
    static juce::StringArray& held();
    static juce::CriticalSection& lock();
};

/** Names one install job works with, derived from the plug-in's name and the version. */
struct PackageNames
{
    PackageNames (const PluginInfo& plugin, const UpdateInfo& info, const juce::File& downloadDir);

    juce::File package, part;
    juce::String claim;
};

/** Downloads the offered package, proves it is the announced one (size, digest) and
    the maker's (signature), then hands it to the system. Runs on the update pool. */
struct InstallJob
{
    std::shared_ptr<Updater::Core> core;
    Updater* updater = nullptr; // only for delivery
    UpdateInfo info;
    juce::File downloadDir;
    std::function<bool (const juce::File&, juce::String&)> verifyInstaller;
    std::function<bool (const juce::File&)> openInstaller;

    void run() const;
    void post (juce::var event) const;
    /** "Stopped. Nothing was installed." while the Updater exists; void after. */
    juce::var stoppedEvent() const;

    /** Most bytes a package may have. */
    static constexpr juce::int64 maxBytes = 419430400;
    static constexpr int progressIntervalMs = 120;

private:
    juce::var work (const PackageNames& names) const;
    /** The download into the part file, up to its move; void when it went well. */
    juce::var download (const PackageNames& names, bool& stopped) const;
    bool stopping() const { return core->cancel || ! core->alive; }
};
} // namespace duskvane
