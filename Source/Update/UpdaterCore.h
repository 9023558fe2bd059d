#pragma once

#include "UpdateInfo.h"

#include <atomic>

namespace duskvane
{
/** What an Updater shares with the jobs it starts. It outlives the Updater while a job
    still holds it; `alive` tells the job whether anyone is left to hear its result. */
struct UpdaterCore
{
    explicit UpdaterCore (PluginInfo p)
        : plugin (std::move (p))
    {
    }

    const PluginInfo plugin;
    std::atomic<bool> alive { true };
    std::atomic<bool> cancel { false };

    /** Guards the five fields below; held only to copy or change them. */
    juce::CriticalSection mutex;
    UpdateInfo last;
    bool checking = false;
    bool installing = false;
    bool manualPending = false;
    /** The open network stream, so another thread can cancel a blocked read. */
    juce::WebInputStream* stream = nullptr;

    /** Cancels the registered stream, if any (a blocked read then returns soon). */
    void cancelStream()
    {
        const juce::ScopedLock sl (mutex);
        if (stream != nullptr)
            stream->cancel();
    }

    void clearStream()
    {
        const juce::ScopedLock sl (mutex);
        stream = nullptr;
    }
};
} // namespace duskvane
