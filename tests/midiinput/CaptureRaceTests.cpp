#include "Processor/CaptureBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The writer fills every field of a change from one counter, so a copy is whole only
// when all its fields agree. The reader must never keep a copy that disagrees.

namespace
{
void writeChange (CaptureBuffer& cap, int32_t value)
{
    cap.beginWrite();
    cap.setRelaxed (cap.count, (value % CaptureBuffer::capacity) + 1);
    cap.setRelaxed (cap.generation, value);
    cap.setRelaxed (cap.start, (double) value);
    cap.setRelaxed (cap.bpm, (double) value * 0.5);
    for (int i = 0; i < CaptureBuffer::capacity; ++i)
    {
        auto& e = cap.events[(size_t) i];
        e.tick.store ((double) value, std::memory_order_relaxed);
        e.low.store ((uint64_t) value, std::memory_order_relaxed);
        e.high.store ((uint64_t) value << 1, std::memory_order_relaxed);
    }
    cap.endWrite();
}

bool whole (const CaptureBuffer::Copy& c)
{
    const int32_t v = c.generation;
    if (c.count != (v % CaptureBuffer::capacity) + 1 || c.start != (double) v || c.bpm != (double) v * 0.5)
        return false;
    for (int i = 0; i < c.count; ++i)
        if (c.events[(size_t) i].tick != (double) v || c.events[(size_t) i].low != (uint64_t) v
            || c.events[(size_t) i].high != (uint64_t) v << 1)
            return false;
    return true;
}
} // namespace

TEST (CaptureRace, AReaderNeverKeepsATornCopy)
{
    CaptureBuffer cap;
    writeChange (cap, 0);
    std::atomic<bool> stop { false };
    constexpr int32_t writes = 20000;
    std::atomic<int> spinSink { 0 };

    std::thread writer (
        [&]
        {
            for (int32_t v = 1; v <= writes; ++v)
            {
                writeChange (cap, v);
                // Time between changes, as between audio blocks, so the reader gets its chances.
                for (int spin = 0; spin < 2000; ++spin)
                    spinSink.fetch_add (1, std::memory_order_relaxed);
            }
            stop.store (true);
        });

    auto copy = std::make_unique<CaptureBuffer::Copy>();
    int kept = 0, torn = 0, busy = 0;
    int32_t lastSeen = 0;
    while (! stop.load())
    {
        if (! cap.tryRead (*copy))
        {
            ++busy;
            continue;
        }
        ++kept;
        if (! whole (*copy))
            ++torn;
        EXPECT_GE (copy->generation, lastSeen); // never older than a copy already kept
        lastSeen = copy->generation;
    }
    writer.join();

    EXPECT_EQ (torn, 0);
    EXPECT_GT (kept, 0);
    ASSERT_TRUE (cap.tryRead (*copy));
    EXPECT_EQ (copy->generation, writes);
    EXPECT_TRUE (whole (*copy));
    std::printf ("kept %d copies, %d attempts found the writer busy\n", kept, busy);
}

TEST (CaptureRace, EndingACaptureIsOneWrite)
{
    CaptureBuffer cap;
    cap.end();
    EXPECT_EQ (cap.sequence.load(), 0); // nothing open: nothing written

    cap.active = true;
    cap.end();
    EXPECT_EQ (cap.sequence.load(), 2);
    EXPECT_EQ (cap.done.load(), 1);
    EXPECT_FALSE (cap.active);
}
