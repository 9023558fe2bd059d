#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace webview
{
/** The frames waiting for the helper, in the order they were sent. Not thread-safe;
    HelperProcess guards it.

    Most frames must all arrive (a navigation, a resource, the page's "init") and are
    always kept. A frame sent with a replace key is a status that the next one of that
    key makes obsolete (the play status ticks 30 times a second): a newer one takes the
    place of one still waiting, at the back so that the order of what does arrive holds,
    and it is dropped outright while more than the limit waits, so a helper that has
    stopped reading is not buried under stale ticks (nor this process's memory). */
class OutgoingQueue
{
public:
    explicit OutgoingQueue (size_t replaceableLimitBytes)
        : limit (replaceableLimitBytes)
    {
    }

    /** Adds a frame; false when a replaceable one was dropped. */
    bool push (std::string frame, std::string replaceKey = {})
    {
        if (! replaceKey.empty())
        {
            for (auto it = waiting.begin(); it != waiting.end(); ++it)
            {
                if (it->replaceKey == replaceKey)
                {
                    bytes -= it->frame.size();
                    waiting.erase (it);
                    break; // there is never more than one per key
                }
            }
            if (bytes > limit)
                return false;
        }

        bytes += frame.size();
        waiting.push_back ({ std::move (frame), std::move (replaceKey) });
        return true;
    }

    /** Takes the oldest frame into out; false when none waits. */
    bool pop (std::string& out)
    {
        if (waiting.empty())
            return false;
        out = std::move (waiting.front().frame);
        bytes -= out.size();
        waiting.pop_front();
        return true;
    }

    bool empty() const { return waiting.empty(); }
    size_t size() const { return waiting.size(); }
    size_t waitingBytes() const { return bytes; }

    void clear()
    {
        waiting.clear();
        bytes = 0;
    }

private:
    struct Waiting
    {
        std::string frame;
        std::string replaceKey;
    };

    std::deque<Waiting> waiting;
    size_t bytes = 0;
    size_t limit;
};
} // namespace webview
