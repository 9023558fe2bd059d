#pragma once

#include "NoteSet.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/** The chord changes of one playing run, handed from the audio thread to the editor's
    timer without a lock.

    A sequence lock: the writer makes `sequence` odd, then changes the fields, then makes
    it even again; a reader keeps its copy only when it saw the same even value before and
    after. Every shared field is a relaxed atomic, so a copy that races the writer is
    merely discarded, never undefined; the fences give the order on weakly ordered CPUs. */
struct CaptureBuffer
{
    static constexpr int capacity = 256;

    struct Event
    {
        std::atomic<double> tick { 0.0 };
        std::atomic<uint64_t> low { 0 }, high { 0 };
    };

    std::array<Event, capacity> events;
    std::atomic<int32_t> sequence { 0 };
    std::atomic<int32_t> count { 0 };
    std::atomic<int32_t> generation { 0 };
    std::atomic<int32_t> done { 0 };
    std::atomic<int32_t> host { 0 };
    std::atomic<double> start { 0.0 };
    std::atomic<double> bpm { 120.0 };

    // Audio thread only.
    bool active = false;
    bool armed = false;
    NoteSet lastChord;

    //==============================================================================
    // Writer side (audio thread).

    void beginWrite() noexcept
    {
        const auto s = sequence.load (std::memory_order_relaxed);
        sequence.store (s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
    }

    void endWrite() noexcept
    {
        const auto s = sequence.load (std::memory_order_relaxed);
        sequence.store (s + 1, std::memory_order_release);
    }

    void setRelaxed (std::atomic<int32_t>& field, int32_t value) noexcept
    {
        field.store (value, std::memory_order_relaxed);
    }
    void setRelaxed (std::atomic<double>& field, double value) noexcept
    {
        field.store (value, std::memory_order_relaxed);
    }

    /** Ends an open capture (done becomes 1); nothing when none is open. */
    void end() noexcept
    {
        if (! active)
            return;
        beginWrite();
        active = false;
        setRelaxed (done, 1);
        endWrite();
    }

    //==============================================================================
    // Reader side (any other thread).

    struct Copy
    {
        struct Change
        {
            double tick = 0.0;
            uint64_t low = 0, high = 0;
        };

        std::array<Change, capacity> events {};
        int32_t count = 0, generation = 0, done = 0, host = 0;
        double start = 0.0, bpm = 120.0;
    };

    /** One attempt at a consistent copy; false when the writer was busy (try again later). */
    bool tryRead (Copy& out) const noexcept
    {
        const auto before = sequence.load (std::memory_order_acquire);
        if ((before & 1) != 0)
            return false;

        out.count = count.load (std::memory_order_relaxed);
        out.generation = generation.load (std::memory_order_relaxed);
        out.done = done.load (std::memory_order_relaxed);
        out.host = host.load (std::memory_order_relaxed);
        out.start = start.load (std::memory_order_relaxed);
        out.bpm = bpm.load (std::memory_order_relaxed);

        const int n = out.count < 0 ? 0 : (out.count > capacity ? capacity : out.count);
        for (int i = 0; i < n; ++i)
        {
            const auto& e = events[(std::size_t) i];
            out.events[(std::size_t) i] = { e.tick.load (std::memory_order_relaxed),
                                            e.low.load (std::memory_order_relaxed),
                                            e.high.load (std::memory_order_relaxed) };
        }

        std::atomic_thread_fence (std::memory_order_acquire);
        return sequence.load (std::memory_order_relaxed) == before;
    }
};
