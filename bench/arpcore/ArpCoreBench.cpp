// Worst cases of the arpeggio core, each also shown as a share of one 64-sample
// block at 48 kHz ("block%"), the budget the audio thread works in. The goal is
// that every case stays under 10% of that block.

#include "ArpCore/Key.h"
#include "ArpCore/Realize.h"
#include "ArpCore/VoiceLeading.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr double blockSeconds = 64.0 / 48000.0;

/** Runs the timed loop and adds the time per call as a percentage of one block. */
template <typename Body>
void runTimed (benchmark::State& state, Body&& body)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0)
        state.counters["block%"] = 100.0 * seconds / (double) state.iterations() / blockSeconds;
}

uint32_t nextRandom (uint32_t& s)
{
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

/** 25 tones and no fifth among them, so voice leading keeps all 25 and weighs 75 voicings. */
arp::Chord widestChord (int32_t root)
{
    arp::Chord c;
    c.valid = true;
    c.root = root;
    for (int32_t t = 0; c.toneCount < arp::maxChordTones; ++t)
        if (t % 12 != 7)
            c.tones[c.toneCount++] = t;
    const arp::Scale& scale = arp::DOR;
    for (int i = 0; i < arp::chordScaleSize; ++i)
        c.scale[i] = scale[(size_t) i];
    c.scaleCount = arp::chordScaleSize;
    c.passMask = 0x5AD;
    return c;
}

/** 2048 events with resolving and passing steps; all in bar 0 for voice leading, so
    every one of them is a reference event. */
std::vector<arp::Ev> fullList (bool oneBar, bool counted)
{
    uint32_t seed = 7;
    std::vector<arp::Ev> evs ((size_t) arp::maxEventsPerList);
    for (auto& e : evs)
    {
        e.bar = oneBar ? 0 : (int32_t) (nextRandom (seed) % 8);
        e.t = e.bar * arp::ticksPerBar + (int32_t) (nextRandom (seed) % arp::ticksPerBar);
        e.dur = 10 + (int32_t) (nextRandom (seed) % 900);
        e.k = (int32_t) (nextRandom (seed) % 200) - 50;
        e.resolve = nextRandom (seed) % 3 == 0;
        e.tri = counted && nextRandom (seed) % 2 == 0;
        e.triFour = e.tri && nextRandom (seed) % 2 == 0;
    }
    return evs;
}

void BM_Realize2048Over25Tones (benchmark::State& state)
{
    const auto evs = fullList (false, state.range (0) != 0);
    const arp::Chord chord = widestChord (2);
    auto out = std::make_unique<arp::Note[]> ((size_t) arp::maxEventsPerList);
    runTimed (state,
              [&]
              {
                  benchmark::DoNotOptimize (
                      arp::realize (evs.data(), (int) evs.size(), chord, 4, out.get(), arp::maxEventsPerList));
              });
}
BENCHMARK (BM_Realize2048Over25Tones)->ArgName ("counted")->Arg (0)->Arg (1);

void BM_RealizeVL2048Over25TonesNewChord (benchmark::State& state)
{
    // Every call meets a chord the memory does not hold: the full 3 x 25 voicing search
    // over 2048 reference events, then 2048 voiced notes.
    const auto evs = fullList (true, false);
    const arp::Chord chords[2] = { widestChord (2), widestChord (9) };
    auto out = std::make_unique<arp::Note[]> ((size_t) arp::maxEventsPerList);
    auto voice = std::make_unique<arp::VoiceState>();
    std::atomic<uint32_t> word { 0 };
    int which = 0;
    runTimed (state,
              [&]
              {
                  voice->memoryCount = 0;
                  benchmark::DoNotOptimize (arp::realizeVL (
                      *voice, evs.data(), (int) evs.size(), chords[which], 4, out.get(), arp::maxEventsPerList, &word));
                  which ^= 1;
              });
}
BENCHMARK (BM_RealizeVL2048Over25TonesNewChord);

void BM_RealizeVL2048CountedColourSets (benchmark::State& state)
{
    const auto evs = fullList (false, true);
    const arp::Chord chord = widestChord (2);
    auto out = std::make_unique<arp::Note[]> ((size_t) arp::maxEventsPerList);
    auto voice = std::make_unique<arp::VoiceState>();
    runTimed (state,
              [&]
              {
                  benchmark::DoNotOptimize (arp::realizeVL (
                      *voice, evs.data(), (int) evs.size(), chord, 4, out.get(), arp::maxEventsPerList, nullptr));
              });
}
BENCHMARK (BM_RealizeVL2048CountedColourSets);

void BM_DetectChordAndKeyPerBlock (benchmark::State& state)
{
    // A changing held chord every block (the renderer's cache missing each time), with a
    // full key memory; the argument is the number of held notes (128: every key down).
    const int held = (int) state.range (0);
    std::vector<std::vector<int32_t>> sets;
    uint32_t seed = 3;
    for (int i = 0; i < 16; ++i)
    {
        std::vector<int32_t> notes;
        const int32_t root = (int32_t) (nextRandom (seed) % 12);
        for (int n = 0; n < held; ++n)
            notes.push_back (held >= 128 ? n : 36 + root + (int32_t) ((n * 7 + nextRandom (seed) % 3) % 40));
        sets.push_back (notes);
    }
    arp::KeyMemory memory;
    size_t i = 0;
    runTimed (state,
              [&]
              {
                  const auto& notes = sets[i++ % sets.size()];
                  auto formed = arp::formChord (notes.data(), (int) notes.size(), memory, 0);
                  benchmark::DoNotOptimize (formed);
                  benchmark::DoNotOptimize (arp::keyOf (memory));
              });
}
BENCHMARK (BM_DetectChordAndKeyPerBlock)->ArgName ("notes")->Arg (4)->Arg (6)->Arg (128);

void BM_CopyAndFinishNotes2048 (benchmark::State& state)
{
    // Each call first copies the unsorted list back (32 KB, a small part of the figure).
    uint32_t seed = 11;
    std::vector<arp::Note> source ((size_t) arp::maxEventsPerList), work;
    for (auto& n : source)
    {
        n.tick = (int32_t) (nextRandom (seed) % arp::ticksPerIdea);
        n.dur = 10 + (int32_t) (nextRandom (seed) % 900);
        n.pitch = 24 + (int32_t) (nextRandom (seed) % 85);
    }
    work = source;
    runTimed (state,
              [&]
              {
                  std::copy (source.begin(), source.end(), work.begin());
                  benchmark::DoNotOptimize (arp::finishNotes (work.data(), (int) work.size()));
              });
}
BENCHMARK (BM_CopyAndFinishNotes2048);
} // namespace

BENCHMARK_MAIN();
