#pragma once

#include "OutgoingQueue.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

namespace webview
{
/** The helper executable as a child process: started with posix_spawn (no shell),
    joined by two pipes, each with a thread of its own. Received frames reach the
    listener on the message thread, in the order the helper wrote them.

    Sending only queues the frame: a writer thread feeds the pipe, so a helper that
    stops reading never holds up the caller. The writer also pings the helper when it
    has said nothing for a second; a helper that neither answers nor takes input for
    silenceLimitMs (a stopped or hung process) is killed, which the listener then
    hears as helperEnded.

    The helper exits when its input pipe closes, so stopping (or this process dying)
    ends it; stop() also reaps it and, should it hang, kills it. */
class HelperProcess : private juce::Thread, private juce::AsyncUpdater
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        /** One frame body (kind byte and payload), on the message thread. */
        virtual void helperFrameReceived (const std::string& body) = 0;
        /** The helper closed its end: it exited or crashed. */
        virtual void helperEnded() = 0;
    };

    explicit HelperProcess (Listener&);
    ~HelperProcess() override;

    /** Spawns the helper with the pipe arguments followed by extraArguments. */
    bool start (const juce::File& executable, const juce::StringArray& extraArguments);

    /** Queues one finished frame for the helper; false when no helper takes frames.
        A frame with a replace key may be replaced or dropped (see OutgoingQueue). */
    bool send (std::string frame, std::string replaceKey = {});

    /** Closes the pipes, waits briefly for the helper to exit, kills it if it does not. */
    void stop();

    bool isRunning() const { return pid > 0; }
    pid_t getProcessId() const { return pid; }

    /** A helper that has answered once and then neither answers nor reads for this long is hung. */
    static constexpr int silenceLimitMs = 5000;
    /** The allowance for starting up (a toolkit and a web engine on a busy machine). */
    static constexpr int startLimitMs = 30000;
    /** Replaceable frames are dropped while more than this waits. */
    static constexpr size_t replaceableLimitBytes = 1 << 20;

private:
    void run() override;
    void handleAsyncUpdate() override;
    void closeFd (int& fd);

    void writeFrames();
    bool writeWhole (const std::string& frame);
    bool killedForSilence();
    void noteLifeSign();

    Listener& listener;
    pid_t pid = -1;
    int toHelper = -1;
    int fromHelper = -1;

    juce::CriticalSection queueLock;
    std::deque<std::string> received;
    bool ended = false;

    std::thread writer;
    std::mutex outgoingLock;
    std::condition_variable outgoingChanged;
    OutgoingQueue outgoing { replaceableLimitBytes };
    bool writerShouldExit = false;
    bool writerFailed = false;

    // Milliseconds on the steady clock; written by both pipe threads.
    std::atomic<int64_t> lastLifeSignMs { 0 };
    std::atomic<bool> answeredOnce { false };
    std::atomic<bool> killedAsHung { false };
    int64_t lastPingMs = 0; // writer thread only

    JUCE_DECLARE_NON_COPYABLE (HelperProcess)
};
} // namespace webview
