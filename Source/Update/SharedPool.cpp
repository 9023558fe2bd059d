/*
 * Runs update jobs on shared threads and winds them down in a fixed order. Two queues of one type
 * feed them: the workers' queue, whose waiting jobs are dropped at shutdown, and the cancelling
 * queue, which is still drained. Each queue's mutex guards its deque and its stopping flag. Cores
 * are tracked weakly, so the destructor can reach the streams of running jobs without keeping
 * finished ones alive.
 */
#include "SharedPool.h"

namespace duskvane
{
JUCE_IMPLEMENT_SINGLETON (SharedPool)

class SharedPool::Worker : public juce::Thread
{
public:
    Worker (const juce::String& name, Queue& q, bool drain)
        : juce::Thread (name)
        , queue (q)
        , drainWhenStopping (drain)
    {
    }

    void run() override
    {
        // An empty function ends the loop, so an empty job must not be pushed: it would end its
        // thread early.
        while (auto job = queue.pop (drainWhenStopping))
        {
            try
            {
                job();
            }
            catch (...)
            {
                // A failing job must not take the host with it; its own guards tidy up.
            }
        }
    }

private:
    // Belongs to the pool, which waits for every thread before its queues are destroyed.
    Queue& queue;
    const bool drainWhenStopping;
};

void SharedPool::Queue::push (std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (stopping)
            return;
        jobs.push_back (std::move (job));
    }
    wake.notify_one();
}

std::function<void()> SharedPool::Queue::pop (bool drainWhenStopping)
{
    std::unique_lock<std::mutex> lock (mutex);
    wake.wait (lock, [this] { return stopping || ! jobs.empty(); });
    // With three items left at stopping, the draining thread still gets all three and then an
    // empty function; a worker gets the empty one at once.
    if (jobs.empty() || (stopping && ! drainWhenStopping))
        return {};
    auto job = std::move (jobs.front());
    jobs.pop_front();
    return job;
}

SharedPool::SharedPool()
{
    for (int i = 0; i < numWorkers; ++i)
        threads.push_back (std::make_unique<Worker> (workerName(), jobs, false));
    threads.push_back (std::make_unique<Worker> ("Duskvane cancel", cancels, true));
    for (auto& t : threads)
        t->startThread();
}

SharedPool::~SharedPool()
{
    {
        // Set under the mutex, so a worker that has just tested the wait condition cannot miss the
        // wake-up.
        const std::lock_guard<std::mutex> lock (jobs.mutex);
        jobs.stopping = true;
        jobs.jobs.clear();
    }
    jobs.wake.notify_all();

    // Running jobs end soon once nobody listens and their streams are cancelled.
    {
        const std::lock_guard<std::mutex> lock (trackedLock);
        for (auto& weak : tracked)
            if (auto core = weak.lock())
            {
                core->alive = false;
                core->cancel = true;
                core->cancelStream();
            }
    }

    {
        const std::lock_guard<std::mutex> lock (cancels.mutex);
        cancels.stopping = true;
    }
    cancels.wake.notify_all();

    // There is no time limit here, so the streams must be cancelled first: a worker blocked in a
    // read would hold up shutdown.
    for (auto& t : threads)
        t->waitForThreadToExit (-1);

    clearSingletonInstance();
}

void SharedPool::addJob (std::function<void()> job) { jobs.push (std::move (job)); }

void SharedPool::addCancelWork (std::function<void()> work) { cancels.push (std::move (work)); }

void SharedPool::track (const std::shared_ptr<UpdaterCore>& core)
{
    const std::lock_guard<std::mutex> lock (trackedLock);
    // Entries of destroyed cores go at each call, so the list does not grow with every window ever
    // opened.
    tracked.erase (std::remove_if (tracked.begin(), tracked.end(), [] (auto& w) { return w.expired(); }),
                   tracked.end());
    tracked.push_back (core);
}
} // namespace duskvane
