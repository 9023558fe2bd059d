#pragma once

#include <juce_events/juce_events.h>

#include <deque>
#include <string>
#include <sys/types.h>

namespace webview
{
/** The helper executable as a child process: started with posix_spawn (no shell),
    joined by two pipes, read by a thread of its own. Received frames reach the
    listener on the message thread, in the order the helper wrote them.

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

    /** Writes one finished frame. False when the helper is gone or stopped taking input. */
    bool send (const std::string& frame);

    /** Closes the pipes, waits briefly for the helper to exit, kills it if it does not. */
    void stop();

    bool isRunning() const { return pid > 0; }
    pid_t getProcessId() const { return pid; }

private:
    void run() override;
    void handleAsyncUpdate() override;
    void closeFd (int& fd);

    Listener& listener;
    pid_t pid = -1;
    int toHelper = -1;
    int fromHelper = -1;

    juce::CriticalSection queueLock;
    std::deque<std::string> received;
    bool ended = false;

    JUCE_DECLARE_NON_COPYABLE (HelperProcess)
};
} // namespace webview
