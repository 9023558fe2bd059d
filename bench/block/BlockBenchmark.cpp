// The worst block the processor meets: 8 slots of 2048 voice-led events, 256 notes
// sounding, and a bar-line split. Steady blocks hit the render cache; the block where
// the chord changes misses it twice (the old slot up to the bar line, the new one after).
// Each figure is printed as the share of the block's own duration at 48 kHz.

#include "Processor/PluginProcessor.h"
#include "ProcessorProbe.h"

#include "FakePlayHead.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
constexpr double rate = 48000.0;

std::unique_ptr<PlayData> worstSnapshot()
{
    auto d = std::make_unique<PlayData>();
    for (int s = 0; s < PlayData::numSlots; ++s)
    {
        auto& ev = d->ev[(size_t) s];
        for (int i = 0; i < arp::maxEventsPerList; ++i)
        {
            arp::Ev e;
            e.t = (int) (i * 7.5);
            e.dur = 3000 + (i % 5) * 100; // long notes: the active list stays full
            e.k = (i + s) % 7;
            e.oct = (i / 7) % 3 - 1;
            e.vel = 60 + i % 60;
            e.bar = e.t / arp::ticksPerBar;
            ev.push_back (e);
        }
        d->vl[(size_t) s] = true;
        d->range[(size_t) s] = 3;
    }
    d->serial = 1;
    return d;
}

struct Rig
{
    std::unique_ptr<PlayData> snapshot = worstSnapshot();
    FakePlayHead head;
    TarovinProcessor p;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int blockSize;
    int chordIndex = 0;

    explicit Rig (int numSamples)
        : blockSize (numSamples)
    {
        p.setPlayHead (&head);
#if TAROVIN_INSTRUMENT
        p.setListen (0);
#endif
        p.prepareToPlay (rate, numSamples);
        audio.setSize (2, numSamples);
        midi.ensureSize ((size_t) TarovinProcessor::midiScratchBytes);
        ProcessorProbe (p).currentPlayData.store (snapshot.get());
        head.playing = true;
        head.ppqPosition = 0.0;
        holdChord();
        for (int i = 0; i < 400; ++i)
            run();
        fillActiveList();
    }

    /** The pattern alone sounds a dozen pitches at a time; the rest of the 256 entries
        are notes started earlier on other channels that are still sounding, so every
        search and release walks the full list. */
    void fillActiveList()
    {
        auto& list = ProcessorProbe (p).activeNotes;
        for (int i = 0; list.size() < ActiveNoteList::maxActiveNotes - 16; ++i)
            ProcessorProbe::pushActive (list, { i % 128, 2 + i / 128, 1e12 });
    }

    double tick() const { return *head.ppqPosition * 480.0; }
    double span() const { return blockSize * 120.0 * 8.0 / rate; }

    void run()
    {
        p.processBlock (audio, midi);
        midi.clear();
        head.advance (blockSize, rate);
    }

    /** The next block's input changes the held chord between two triads. */
    void holdChord()
    {
        static const int chords[2][3] = { { 60, 64, 67 }, { 57, 60, 64 } };
        midi.clear();
        for (int n : chords[1 - chordIndex])
        {
            const uint8_t off[3] = { 0x80, (uint8_t) n, 0 };
            midi.addEvent (off, 3, 0);
        }
        for (int n : chords[chordIndex])
        {
            const uint8_t on[3] = { 0x90, (uint8_t) n, 100 };
            midi.addEvent (on, 3, 0);
        }
        chordIndex = 1 - chordIndex;
    }

    double timedBlock()
    {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
};

void report (benchmark::State& state, double seconds, int64_t blocks, int blockSize)
{
    const double blockSeconds = blockSize / rate;
    state.counters["pct_of_block"] = blocks > 0 ? 100.0 * seconds / (double) blocks / blockSeconds : 0.0;
    state.counters["active"] = 0;
}

void steadyBlocks (benchmark::State& state)
{
    const int n = (int) state.range (0);
    Rig rig (n);
    double total = 0;
    int64_t blocks = 0;
    for (auto _ : state)
    {
        const double s = rig.timedBlock();
        state.SetIterationTime (s);
        total += s;
        ++blocks;
    }
    report (state, total, blocks, n);
    state.counters["active"] = ProcessorProbe (rig.p).activeNotes.size();
}

void chordChangeBlock (benchmark::State& state)
{
    const int n = (int) state.range (0);
    Rig rig (n);
    double total = 0;
    int64_t blocks = 0;
    int switches = 0;
    for (auto _ : state)
    {
        // Play on until the next block holds a bar line, then change chord and slot.
        for (;;)
        {
            const double t0 = rig.tick();
            const double bar = std::ceil (t0 / arp::ticksPerBar - 1e-9) * arp::ticksPerBar;
            if (bar > t0 && bar < t0 + rig.span())
                break;
            rig.run();
        }
        ProcessorProbe (rig.p).playing.store ((ProcessorProbe (rig.p).playing.load() + 1) % PlayData::numSlots);
        rig.holdChord();
        const int pendingBefore = rig.p.slotPlaying.load();
        const double s = rig.timedBlock();
        switches += rig.p.slotPlaying.load() != pendingBefore ? 1 : 0;
        state.SetIterationTime (s);
        total += s;
        ++blocks;
    }
    report (state, total, blocks, n);
    state.counters["active"] = ProcessorProbe (rig.p).activeNotes.size();
    state.counters["split_blocks"] = switches;
}
} // namespace

BENCHMARK (steadyBlocks)->Arg (64)->Arg (512)->Arg (1024)->UseManualTime();
BENCHMARK (chordChangeBlock)->Arg (64)->Arg (512)->Arg (1024)->UseManualTime()->Iterations (200);

BENCHMARK_MAIN();
