/*
 * Checks that the guard counts heap allocations and locks on its own thread and nothing else. Most
 * tests pass a callable to countAudioThreadWork and look at the counts it returns. The last one
 * creates an AudioThreadGuard directly, because a second thread has to do its work while the guard
 * is alive.
 */
#include "AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The guard is what every audio-thread test trusts: it must see each kind of fault.

TEST (AudioThreadGuard, CountsHeapWorkOfEveryKind)
{
    if (! AudioThreadGuard::allocationCountingAvailable())
        GTEST_SKIP() << "the sanitizer owns malloc in this build";

    struct Case
    {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so they reach sink through
        // its static storage.
        void (*work)();
    };
    // Each result escapes through a volatile pointer, or the compiler may drop the pair.
    static void* volatile sink = nullptr;
    const Case cases[] = {
        { "operator new",
          []
          {
              auto* p = new int (3);
              sink = p;
              delete p;
          } },
        { "vector growth",
          []
          {
              std::vector<int> v;
              v.push_back (1);
              sink = v.data();
          } },
        { "long string",
          []
          {
              // 200 characters do not fit a string's internal buffer, so the text has to go on the
              // heap.
              std::string s (200, 'x');
              sink = s.data();
          } },
        { "malloc",
          []
          {
              void* p = malloc (16);
              sink = p;
              free (p);
          } },
        { "make_shared",
          []
          {
              auto p = std::make_shared<int> (4);
              sink = p.get();
          } },
    };

    for (const auto& c : cases)
        EXPECT_GT (countAudioThreadWork (c.work).allocations, 0u) << c.what;
}

TEST (AudioThreadGuard, CountsLocks)
{
    std::mutex plain;
    std::recursive_mutex recursive;
    EXPECT_EQ (countAudioThreadWork ([&] { std::lock_guard<std::mutex> l (plain); }).locks, 1u);
    EXPECT_EQ (countAudioThreadWork ([&] { std::lock_guard<std::recursive_mutex> l (recursive); }).locks, 1u);
    EXPECT_EQ (countAudioThreadWork (
                   [&]
                   {
                       // A successful try_lock is expected to count as one lock, and the unlock to
                       // add nothing.
                       if (plain.try_lock())
                           plain.unlock();
                   })
                   .locks,
               1u);
}

TEST (AudioThreadGuard, QuietWorkCountsNothing)
{
    int scratch[64] = {};
    const auto counts = countAudioThreadWork (
        [&]
        {
            for (int i = 0; i < 64; ++i)
                scratch[i] = i * i;
        });
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
    // Zero counts would also come from a callable that never ran; 63 * 63 = 3969 in the last
    // element shows that it did.
    EXPECT_EQ (scratch[63], 63 * 63);
}

TEST (AudioThreadGuard, OnlyCountsTheGuardedThread)
{
    std::atomic<int> stage { 0 };
    std::thread other (
        [&]
        {
            // stage becomes 1 once the guard is up and 2 once this thread has allocated and
            // locked. Both sides spin, because waiting on a mutex would put a lock on the guarded
            // thread.
            while (stage.load() != 1)
            {
            }
            std::vector<int> v (100);
            std::mutex m;
            std::lock_guard<std::mutex> l (m);
            stage.store (2);
        });

    AudioThreadCounts counts;
    {
        AudioThreadGuard guard;
        stage.store (1);
        while (stage.load() != 2)
        {
        }
        // The counts are read while the guard is alive, and join waits until its scope has ended
        // so that joining cannot add to them.
        counts = { guard.allocations(), guard.locks() };
    }
    other.join();
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
}
