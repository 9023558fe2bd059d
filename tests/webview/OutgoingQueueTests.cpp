#include "WebView/OutgoingQueue.h"

#include <gtest/gtest.h>

using webview::OutgoingQueue;

namespace
{
std::vector<std::string> drain (OutgoingQueue& q)
{
    std::vector<std::string> out;
    std::string frame;
    while (q.pop (frame))
        out.push_back (frame);
    return out;
}
} // namespace

TEST (OutgoingQueue, ANewerTickTakesTheWaitingOnesPlaceAtTheBack)
{
    OutgoingQueue q (1000);
    q.push ("tick 1", "tick");
    q.push ("init");
    q.push ("capture 1", "capture");
    q.push ("tick 2", "tick");
    q.push ("toast");
    q.push ("tick 3", "tick");

    // One tick of each key waits, the newest; the order of what arrives holds.
    EXPECT_EQ (drain (q), (std::vector<std::string> { "init", "capture 1", "toast", "tick 3" }));
    EXPECT_EQ (q.waitingBytes(), 0u);
}

TEST (OutgoingQueue, WhenFullTicksAreDroppedAndEverythingElseIsKept)
{
    OutgoingQueue q (10);
    const std::string big (20, 'i');
    q.push ("tick 1", "tick");
    q.push (big); // an "init" far over the limit still goes in whole
    EXPECT_FALSE (q.push ("tick 2", "tick"));
    EXPECT_TRUE (q.push ("sync answer"));
    EXPECT_EQ (q.waitingBytes(), big.size() + 11);

    EXPECT_EQ (drain (q), (std::vector<std::string> { big, "sync answer" }));

    // Drained, ticks flow again.
    EXPECT_TRUE (q.push ("tick 3", "tick"));
    EXPECT_EQ (drain (q), (std::vector<std::string> { "tick 3" }));
}
