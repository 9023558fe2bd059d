#pragma once

#include "UpdaterCore.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace duskvane
{
/** The process-wide threads of the update service: two workers for checks and
    installs, however many plug-in windows are open, and one thread that cancels the
    streams of closed windows.

    It goes with JUCE's other shut-down objects, which happens before the plug-in's
    library is unloaded: it then drops queued jobs, cancels every stream still open and
    waits for every thread, so no thread of ours runs code that is about to vanish. */
class SharedPool : public juce::DeletedAtShutdown
{
public:
    JUCE_DECLARE_SINGLETON (SharedPool, false)

    SharedPool();
    ~SharedPool() override;

    static constexpr int numWorkers = 2;

    /** Runs a job on one of the two workers. */
    void addJob (std::function<void()> job);

    /** Runs short cancelling work on the pool's cancelling thread. */
    void addCancelWork (std::function<void()> work);

    /** Lets shutdown find this core's stream. */
    void track (const std::shared_ptr<UpdaterCore>& core);

    /** Worker thread names; Linux refuses names longer than 15 characters. */
    static juce::String workerName() { return juce::String ("Duskvane updates").substring (0, 15); }

private:
    class Worker;
    struct Queue
    {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool stopping = false;

        void push (std::function<void()> job);
        /** The next job, or nothing once stopping with the queue drained. */
        std::function<void()> pop (bool drainWhenStopping);
    };

    Queue jobs, cancels;
    std::vector<std::unique_ptr<Worker>> threads;

    std::mutex trackedLock;
    std::vector<std::weak_ptr<UpdaterCore>> tracked;
};
} // namespace duskvane
