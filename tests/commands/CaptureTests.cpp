/*
 * Runs the editor's timer callback by hand against the processor's capture buffer and checks which
 * "capture" messages reach the fake page. writeCapture acts as the writer, putting its stores
 * between beginWrite and endWrite, and capturesSentByOneTick acts as the reader, running one timer
 * call and counting what went out. The editor remembers what it has sent, so a test's result
 * depends on the order of its writes and timer calls. The last test moves the writer to a second
 * thread; the others keep both sides on one, so their interleaving is fixed.
 */
#include "CommandRig.h"

#include <thread>

namespace
{
/** Fills the buffer as the audio thread would: count records, record i at tick
    10 * i + gen holding notes i % 128 and 127 - i % 128. */
void writeCapture (CaptureBuffer& b, int gen, int count, bool done = false, bool host = true)
{
    b.beginWrite();
    b.setRelaxed (b.generation, gen);
    // The raw count is stored, even when negative or past capacity; only the loop below is
    // bounded. With 300 the buffer claims 300 records but holds 256, so clamping is left to the
    // reader.
    b.setRelaxed (b.count, count);
    b.setRelaxed (b.done, done ? 1 : 0);
    b.setRelaxed (b.host, host ? 1 : 0);
    b.setRelaxed (b.start, 1920.0 * gen);
    b.setRelaxed (b.bpm, 100.0 + gen);
    for (int i = 0; i < juce::jmin (count, CaptureBuffer::capacity); ++i)
    {
        NoteSet set;
        // The two notes add up to 127, an odd number, so they never coincide and each record holds
        // exactly two: record 1 holds 1 and 126.
        set.add (i % 128);
        set.add (127 - i % 128);
        auto& e = b.events[(size_t) i];
        e.tick.store (10.0 * i + gen, std::memory_order_relaxed);
        e.low.store (set.words[0], std::memory_order_relaxed);
        e.high.store (set.words[1], std::memory_order_relaxed);
    }
    b.endWrite();
}

int capturesSentByOneTick (CommandRig& rig)
{
    // Clearing first limits rig.sent to this one timer call, so a caller can also look up its
    // "tick" afterwards.
    rig.page->emitted.clear();
    rig.editor->timerCallback();
    return (int) rig.sent ("capture").size();
}
} // namespace

TEST (Capture, SentOnceForEachGrowthEndAndNewCapture)
{
    CommandRig rig;
    rig.ready();
    auto& buffer = rig.proc.capture;

    struct Step
    {
        const char* what;
        std::function<void()> change;
        int sent;
    };
    // The rows build on each other: each runs against the buffer and the editor's memory left by
    // the row before, so they can't be reordered. Rewriting the same content sends nothing
    // although a write took place, while a new "ready" makes the unchanged capture go out again.
    const Step steps[] = {
        { "empty buffer", [] {}, 0 },
        { "three records", [&] { writeCapture (buffer, 1, 3); }, 1 },
        { "unchanged", [] {}, 0 },
        { "rewritten with the same content", [&] { writeCapture (buffer, 1, 3); }, 0 },
        { "a fourth record", [&] { writeCapture (buffer, 1, 4); }, 1 },
        { "ended", [&] { writeCapture (buffer, 1, 4, true); }, 1 },
        { "ended, unchanged", [] {}, 0 },
        { "a new capture", [&] { writeCapture (buffer, 2, 1); }, 1 },
        { "the page boots again", [&] { rig.command (R"({"type":"ready"})"); }, 1 },
        { "negative count", [&] { writeCapture (buffer, 3, -5); }, 0 },
        { "count 0 of a new generation", [&] { writeCapture (buffer, 4, 0); }, 0 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        EXPECT_EQ (capturesSentByOneTick (rig), step.sent);
        EXPECT_EQ (rig.sent ("tick").size(), 1u); // the tick goes out whatever the capture does
    }
}

TEST (Capture, MessageHoldsTheRecordsInBufferOrder)
{
    CommandRig rig;
    rig.ready();
    // Generation 7 gives start 13440, bpm 107 and record ticks 7 and 17. done and host differ, so
    // swapping them would show.
    writeCapture (rig.proc.capture, 7, 2, true, false);
    rig.editor->timerCallback();

    const auto capture = rig.sent ("capture").at (0);
    // keysOf keeps the object's own order, so this fixes the order of the members too.
    EXPECT_EQ (keysOf (capture), juce::StringArray ({ "gen", "done", "host", "start", "bpm", "events", "type" }));
    EXPECT_EQ ((int) capture["gen"], 7);
    EXPECT_TRUE (capture["done"].isBool() && (bool) capture["done"]);
    EXPECT_TRUE (capture["host"].isBool() && ! (bool) capture["host"]);
    EXPECT_TRUE (capture["start"].isDouble());
    EXPECT_DOUBLE_EQ ((double) capture["start"], 1920.0 * 7);
    EXPECT_DOUBLE_EQ ((double) capture["bpm"], 107.0);

    const auto& events = *capture["events"].getArray();
    ASSERT_EQ (events.size(), 2);
    EXPECT_DOUBLE_EQ ((double) events[0][0], 7.0);
    EXPECT_EQ (*events[0][1].getArray(), juce::Array<juce::var> ({ 0, 127 }));
    EXPECT_DOUBLE_EQ ((double) events[1][0], 17.0);
    EXPECT_EQ (*events[1][1].getArray(), juce::Array<juce::var> ({ 1, 126 }));
}

TEST (Capture, CountIsClampedToTheBuffer)
{
    CommandRig rig;
    rig.ready();
    writeCapture (rig.proc.capture, 1, 300);
    rig.editor->timerCallback();
    ASSERT_EQ (rig.sent ("capture").size(), 1u);
    EXPECT_EQ (rig.sent ("capture")[0]["events"].size(), 256);
}

TEST (Capture, BusyWriterMeansNoCaptureUntilItFinishes)
{
    CommandRig rig;
    rig.ready();
    writeCapture (rig.proc.capture, 1, 3);
    rig.proc.capture.beginWrite(); // the writer stalls with the counter odd

    // Only this thread could call endWrite, so a reader that waited for the writer would hang
    // here.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (capturesSentByOneTick (rig), 0);
    EXPECT_EQ (rig.sent ("tick").size(), 1u);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0); // gave up, never waited

    // The failed attempt must not count as sent, or these three records would never go out.
    rig.proc.capture.endWrite();
    EXPECT_EQ (capturesSentByOneTick (rig), 1);
}

TEST (Capture, CopiesTakenWhileTheWriterRunsAreNeverTorn)
{
    // Every capture written here is uniform: its count, generation and records agree.
    // A copy mixing two writes would show a record of another generation.
    CommandRig rig;
    rig.ready();
    std::atomic<bool> finished { false };

    std::thread audio (
        [&]
        {
            for (int gen = 1; ! finished.load(); ++gen)
            {
                // The count runs from 1 to 256 and is never 0: generation 255 writes 256 records,
                // generation 256 writes one.
                writeCapture (rig.proc.capture, gen, 1 + gen % 256, (gen & 1) != 0);
                std::this_thread::yield(); // leaves the reader a chance at a clean copy
            }
        });

    // A loaded machine can keep the writer mid-write through many timer calls, so the
    // reader keeps trying until it has seen a few clean copies.
    int checked = 0;
    for (int i = 0; i < 200000 && checked < 20; ++i)
    {
        rig.page->emitted.clear();
        rig.editor->timerCallback();
        for (const auto& capture : rig.sent ("capture"))
        {
            const int gen = capture["gen"];
            const auto& events = *capture["events"].getArray();
            ASSERT_EQ (events.size(), 1 + gen % 256);
            ASSERT_EQ ((bool) capture["done"], (gen & 1) != 0);
            ASSERT_DOUBLE_EQ ((double) capture["start"], 1920.0 * gen);
            // The tick names the generation: record 2 of generation 3 reads 23, one left over from
            // generation 2 would read 22.
            for (int k = 0; k < events.size(); ++k)
                ASSERT_DOUBLE_EQ ((double) events[k][0], 10.0 * k + gen);
            ++checked;
        }
    }
    // The writer loops until it sees this, so it has to come before the join.
    finished.store (true);
    audio.join();
    // Without one clean copy the checks above would have passed without testing anything.
    EXPECT_GT (checked, 0);
}
