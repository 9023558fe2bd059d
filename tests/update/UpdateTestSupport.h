/*
 * Helpers for tests that run the message loop, change the environment, need files on disk or stand
 * in for a download. A test can pass on the function from FetchLatch, learn from waitArrived()
 * that a job is inside it, look at the state in between, and let the job finish with release(),
 * for example with a text from feedText(). ScopedEnvironment and TempFolder undo their changes in
 * their destructors.
 */
#pragma once

#include "Update/UpdateInfo.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace updatetest
{
inline const duskvane::PluginInfo tarovin { "tarovin", "Tarovin", "1.1.2" };

/** Runs the message loop until the condition holds or the time is up. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The condition is tested before the clock, so one that already holds returns true without
    // running the loop. Call this on the message thread; the condition is tested again after each
    // slice of 5 ms.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** Sets environment variables for one test and puts the old values back after it. */
class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        // Newest first, because a name changed twice is saved twice: after A became B and then C
        // the list holds A, B, and going backwards ends at A.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        {
            if (it->second.has_value())
                ::setenv (it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv (it->first.c_str());
        }
    }

    void set (const char* name, const juce::String& value)
    {
        remember (name);
        ::setenv (name, value.toRawUTF8(), 1);
    }

    void unset (const char* name)
    {
        remember (name);
        ::unsetenv (name);
    }

private:
    void remember (const char* name)
    {
        // Copied at once, since a later setenv may invalidate the pointer. nullopt marks a name
        // that was not set, which differs from one set to an empty text.
        const char* old = ::getenv (name);
        saved.emplace_back (name, old != nullptr ? std::optional<std::string> (old) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

/** A feed text offering one version of Tarovin. */
inline juce::String feedText (const juce::String& version,
                              const juce::String& url = "https://duskvane.invalid/x.pkg",
                              const juce::String& sha = juce::String::repeatedString ("ab", 32),
                              const juce::String& extra = {})
{
    // The extra text goes in unescaped after bytes, so it has to bring its own leading comma, as
    // in , "x": 1.
    return "{\"tarovin\": {\"version\": " + juce::JSON::toString (version) + ", \"notes\": \"Better.\""
           + ", \"pkg\": {\"url\": " + juce::JSON::toString (url) + ", \"sha256\": " + juce::JSON::toString (sha)
           + ", \"bytes\": 1234}" + extra + "}, \"other\": {\"version\": \"9.9\"}}";
}

/** A fetch that holds the check job until the test lets it go. */
struct FetchLatch
{
    // Guards arrived, open and reply, which the fetching thread and the test's thread share.
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    bool open = false;
    juce::String reply;

    // The function keeps a pointer to this latch, so the latch has to outlive every call.
    std::function<juce::String (const juce::URL&)> fetch()
    {
        return [this] (const juce::URL&)
        {
            std::unique_lock<std::mutex> lock (mutex);
            ++arrived;
            changed.notify_all();
            // Waiting gives up the mutex, so release() can get in. There is no time limit: without
            // a release() this thread stays here. Nothing sets open back to false, so fetches
            // after the release return at once.
            changed.wait (lock, [this] { return open; });
            return reply;
        };
    }

    bool waitArrived (int count, int timeoutMs = 30000)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return arrived >= count; });
    }

    void release (const juce::String& text)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        reply = text;
        open = true;
        changed.notify_all();
    }

    int count()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return arrived;
    }
};

/** A private folder for each test, removed afterwards. */
struct TempFolder
{
    TempFolder()
        : folder (juce::File::createTempFile ("duskvane-update-test"))
    {
        // createTempFile only picks an unused name; nothing is on disk before this.
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder;
};
} // namespace updatetest
