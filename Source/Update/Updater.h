#pragma once

#include "UpdaterCore.h"

#include <functional>
#include <memory>

namespace duskvane
{
/** Asks the maker's feed whether a newer version exists, remembers the answer and
    hands every result to the page as an event, on the message thread. Checks and
    installs run as jobs on the shared update pool; the message thread never waits for
    the network. Destroying it returns at once: running jobs find `alive` false and
    whatever they still deliver is dropped. */
class Updater
{
public:
    using Core = UpdaterCore;

    explicit Updater (PluginInfo info);
    ~Updater();

    /** Receives every event for the page, on the message thread. */
    std::function<void (const juce::var& event)> onEvent;
    /** Proves a downloaded package is the maker's; `why` says what failed. */
    std::function<bool (const juce::File& package, juce::String& why)> verifyInstaller;
    /** Hands a verified package to the system. */
    std::function<bool (const juce::File& package)> openInstaller;
    /** Fetches the feed text; empty when there is no answer. */
    std::function<juce::String (const juce::URL& feed)> fetchText;
    /** Opens a web address in the user's browser (http and https only). */
    std::function<bool (const juce::String& address)> openInBrowser;
    juce::File downloadDir;
    juce::int64 checkIntervalMs = 72000000;
    PluginInfo plugin;
    std::shared_ptr<Core> core;

    /** Starts a check unless one runs or an install runs. A manual check (quiet false)
        is always answered, unless an install runs. */
    void runCheck (bool quiet);

    /** Remembers the last answer's version as the one not to offer again. */
    void skip();

    /** Downloads, proves and opens the offered package on the pool, unless there is
        nothing newer to install, it needs a newer system, it cannot come from here (then
        its page opens) or a check or another install runs. */
    void install();

    /** The SHA-256 of a regular file's bytes as 64 lower-case hex digits; empty when
        it cannot be read. */
    static juce::String sha256Of (const juce::File& file);

    /** Hands an event to the message thread; it reaches onEvent only while the
        Updater still exists. */
    static void deliver (Updater* updater, const std::shared_ptr<Core>& core, juce::var event);

    static void runOnPool (std::function<void()> job);

    /** Runs a job of this core on the pool, letting the pool's shutdown cancel the
        core's stream. */
    static void startJob (const std::shared_ptr<Core>& core, std::function<void()> job);

    static juce::var errorEvent (const juce::String& stage, const juce::String& message);

    /** Opens an address for reading: file:// as a local file, http(s) as a GET with
        the given connection time-out and headers. Redirects are followed here, at most
        three, and only to http(s), never from https down to http. A web stream that
        answers 200 stays registered in core.stream; the caller clears it when done.
        `status` is the last HTTP status seen (0 when none arrived). */
    static std::unique_ptr<juce::InputStream>
    openStream (Core& core, const juce::URL& url, int timeoutMs, const juce::String& extraHeaders, int& status);

    /** Reads a stream as UTF-8 text, at most maxChars characters; it stops reading
        just past them instead of taking in a body of any size. */
    static juce::String readText (juce::InputStream& in, int maxChars);

    /** The page event for a check's result: the answer ("auto" = not manual; a
        manual one shows a skipped version again), the "check" error for a manual
        check without an answer, void for a quiet one. */
    static juce::var answerEvent (const UpdateInfo& info, bool manual, const PluginInfo& plugin);

private:
    static void checkJob (Updater* updater,
                          std::shared_ptr<Core> core,
                          std::function<juce::String (const juce::URL&)> fetch,
                          PluginInfo plugin);

    JUCE_DECLARE_NON_COPYABLE (Updater)
};
} // namespace duskvane
