#pragma once

#include <cstdint>

/** Counts heap allocations and lock calls made on the current thread while a guard
    is alive, so a test can assert that an audio callback neither allocates nor locks.

    Allocations are counted through the malloc family (operator new ends there too);
    locks through the pthread mutex, rwlock, spin-lock and semaphore waits. Under a
    sanitizer build the allocation interposition is off (the sanitizer owns malloc)
    and `allocationCountingAvailable()` says so. */
class AudioThreadGuard
{
public:
    AudioThreadGuard();
    ~AudioThreadGuard();

    AudioThreadGuard (const AudioThreadGuard&) = delete;
    AudioThreadGuard& operator= (const AudioThreadGuard&) = delete;

    uint64_t allocations() const;
    uint64_t locks() const;

    static bool allocationCountingAvailable();

private:
    uint64_t allocationsAtStart, locksAtStart;
    bool wasActive;
};

/** Runs fn under a guard and returns {allocations, locks}. */
struct AudioThreadCounts
{
    uint64_t allocations = 0, locks = 0;
};

template <typename Fn>
AudioThreadCounts countAudioThreadWork (Fn&& fn)
{
    AudioThreadGuard guard;
    fn();
    return { guard.allocations(), guard.locks() };
}
