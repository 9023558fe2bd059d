#include "Processor/PluginProcessor.h"
#include "Processor/PlayDataHandOver.h"

#include "FakePlayHead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

// Two writers hand over a snapshot every millisecond while a simulated audio loop
// plays from them, defers switches to a bar line, and now and then stalls between
// loading a snapshot and publishing it. The hand-over clock runs 100 times fast, so
// the two-second grace is 20 ms of real time and a 30 ms stall outlasts it: without
// the re-check after publishing, the stalled loop would read a freed snapshot.
// Then the same load on the whole processor: "sync" writers, a host saving and
// restoring its state, and real blocks on an audio thread.
// Run under ThreadSanitizer and AddressSanitizer for the verdict that matters.

namespace
{
using Clock = std::chrono::steady_clock;

double stressSeconds()
{
    if (const auto* text = std::getenv ("TAROVIN_STRESS_SECONDS"))
        return juce::jlimit (0.05, 600.0, std::atof (text));
    if (const auto* scale = std::getenv ("TAROVIN_SYNC_SCALE"))
        return 0.5 * juce::jlimit (1, 1000, std::atoi (scale));
    return 0.5;
}

/** Every event of slot 0 carries the message number, so a torn or reused snapshot shows. */
juce::var message (int n)
{
    juce::Array<juce::var> rows;
    for (int i = 0; i < n % 40 + 1; ++i)
        rows.add (juce::Array<juce::var> { n % 15000, 0, 120, i, 0, 100, 0, 0, 0, 0, i % 8 });

    auto* slot = new juce::DynamicObject();
    slot->setProperty ("ev", rows);
    auto* data = new juce::DynamicObject();
    data->setProperty ("slots", juce::Array<juce::var> { juce::var (slot) });
    data->setProperty ("anchor", n);
    data->setProperty ("playing", n % 8);
    data->setProperty ("ui", juce::String ("{\"n\":") + juce::String (n) + "}");
    return juce::var (data);
}

/** The snapshot message n becomes: what applySync builds from it. */
std::unique_ptr<PlayData> snapshotOf (int n)
{
    auto d = std::make_unique<PlayData>();
    for (int i = 0; i < n % 40 + 1; ++i)
    {
        arp::Ev e;
        e.t = n % 15000;
        e.dur = 120;
        e.k = i;
        e.bar = i % 8;
        d->ev[0].push_back (e);
    }
    d->anchor = n;
    return d;
}

bool consistent (const PlayData& d)
{
    if (d.anchor == 0)
        return d.ev[0].empty(); // the first snapshot
    const auto n = d.anchor;
    if ((int) d.ev[0].size() != n % 40 + 1)
        return false;
    for (const auto& e : d.ev[0])
        if (e.t != n % 15000)
            return false;
    return true;
}
} // namespace

TEST (SyncStress, HandOverUnderLoadNeverTearsOrFrees)
{
    PlayDataHandOver handOver;
    const auto start = Clock::now();
    handOver.handOverClock = [start] { return 100.0 * std::chrono::duration<double> (Clock::now() - start).count(); };

    const auto deadline =
        start + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (stressSeconds()));
    std::atomic<bool> stop { false };
    std::atomic<int> nextMessage { 1 };
    std::atomic<int> torn { 0 }, blocks { 0 }, stalls { 0 }, refused { 0 };

    const auto writer = [&]
    {
        while (! stop.load())
        {
            handOver.handOver (snapshotOf (nextMessage.fetch_add (1)));
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    };

    const auto audio = [&]
    {
        std::mt19937 rng (99);
        PlayData* playing = nullptr;
        int pendingBlocks = 0;

        while (! stop.load())
        {
            auto* snapshot = handOver.current();

            if (rng() % 60 == 0)
            {
                // A stalled block: the loaded pointer may be freed meanwhile.
                std::this_thread::sleep_for (std::chrono::milliseconds (30));
                stalls.fetch_add (1);
            }

            if (playing != nullptr && snapshot != playing && pendingBlocks > 0)
            {
                --pendingBlocks; // waiting for the bar line: the older one keeps playing
                playing = handOver.publishPlayData (playing);
            }
            else
            {
                auto* got = handOver.publishPlayData (snapshot);
                if (got != snapshot)
                    refused.fetch_add (1);
                playing = got;
                pendingBlocks = (int) (rng() % 6);
            }

            if (! consistent (*playing))
                torn.fetch_add (1);
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    };

    std::thread a (audio), w1 (writer), w2 (writer);
    while (Clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    stop = true;
    a.join();
    w1.join();
    w2.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (nextMessage.load(), 10);
    std::printf ("blocks %d, messages %d, stalls %d, stale pointers refused %d, retired now %zu\n",
                 blocks.load(),
                 nextMessage.load(),
                 stalls.load(),
                 refused.load(),
                 handOver.retiredSerials().size());
}

TEST (SyncStress, TheProcessorUnderSyncStateAndBlocksStaysWhole)
{
    TarovinProcessor p;
    FakePlayHead head;
    head.playing = true;
    p.setPlayHead (&head);
    p.prepareToPlay (44100.0, 256);

    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (stressSeconds()));
    std::atomic<bool> stop { false };
    std::atomic<int> nextMessage { 1 };
    std::atomic<int> blocks { 0 }, notesOn { 0 };

    const auto writer = [&]
    {
        while (! stop.load())
        {
            p.applySync (message (nextMessage.fetch_add (1)));
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    };

    // The host saves and restores the state now and then, on a thread of its own.
    const auto host = [&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            juce::MemoryBlock state;
            p.getStateInformation (state);
            if (i % 4 == 3)
                p.setStateInformation (state.getData(), (int) state.getSize());
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    };

    // Real blocks with a chord held, so every snapshot that arrives is rendered.
    const auto audio = [&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        for (int b = 0; ! stop.load(); ++b)
        {
            midi.clear();
            if (b == 0)
                for (int n : { 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0);
            buffer.clear();
            p.processBlock (buffer, midi);
            for (const auto m : p.lastBlockMidi())
                notesOn.fetch_add (m.getMessage().isNoteOn() ? 1 : 0);
            head.advance (256, 44100.0);
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    };

    std::thread a (audio), w1 (writer), w2 (writer), h (host);
    while (Clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    stop = true;
    a.join();
    w1.join();
    w2.join();
    h.join();

    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (nextMessage.load(), 10);
    // The last "sync" or restore left a whole snapshot behind.
    EXPECT_TRUE (consistent (p.newestPlayData()));
    std::printf ("blocks %d, messages %d, notes %d\n", blocks.load(), nextMessage.load(), notesOn.load());
}
