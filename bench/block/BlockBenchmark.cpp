// The worst block the processor meets: 8 slots of 2048 voice-led events, 256 notes
// sounding, and a bar-line split. Steady blocks hit the render cache; the block where
// the chord changes misses it twice (the old slot up to the bar line, the new one after).
// Each figure is printed as the share of the block's own duration at 48 kHz.
// The instrument's listening rows add the side-chain listener on a stereo side chain that
// plays the real-instrument corpus (fluidsynth renders of tests/listener/corpus), with no
// key held, so the listener's chord drives the pattern; worst_pct is the dearest block.
// (The active list drains there as the heard chords change: "active" shows how far.)

#include "Processor/PluginProcessor.h"
#include "ProcessorProbe.h"

#include "FakePlayHead.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#if TAROVIN_INSTRUMENT && TAROVIN_BLOCK_BENCH_CORPUS
# include "ListenerCorpus.h"
# include "ListenerTestSupport.h"
#endif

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

#if TAROVIN_INSTRUMENT && TAROVIN_BLOCK_BENCH_CORPUS
/** The corpus piece after piece (each without its silent tail), or synthetic chords. */
const std::vector<float>& sideChainAudio()
{
    static const std::vector<float> audio = []
    {
        using namespace listentest;
        std::vector<float> all;
        std::string error;
        const auto missing = corpusRendererMissing();
        const auto pieces = missing.empty() ? readCorpus (LISTENER_CORPUS_FILE, error) : std::vector<CorpusPiece>();
        for (const auto& piece : pieces)
        {
            const auto rendered = renderedPiece (piece, LISTENER_CORPUS_CACHE, error);
            const auto music = std::min (rendered.size(), (size_t) (piece.chords.size() * 2 * 60.0 / piece.bpm * rate));
            all.insert (all.end(), rendered.begin(), rendered.begin() + (long) music);
        }
        if (! all.empty())
            return all;
        std::fprintf (stderr,
                      "the corpus is not rendered (%s%s): synthetic chords on the side chain\n",
                      missing.c_str(),
                      error.c_str());
        ChordAudioOptions options;
        options.chordCount = 32;
        return renderChords ({ { "C", 0, { 0, 4, 7 } },
                               { "Am", 9, { 0, 3, 7 } },
                               { "F", 5, { 0, 4, 7 } },
                               { "G7", 7, { 0, 4, 7, 10 } } },
                             options);
    }();
    return audio;
}
#endif

struct Rig
{
    std::unique_ptr<PlayData> snapshot = worstSnapshot();
    FakePlayHead head;
    TarovinProcessor p;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int blockSize;
    int chordIndex = 0;
    bool listening = false;
    size_t sideChainPos = 0;

    explicit Rig (int numSamples, bool listen = false)
        : blockSize (numSamples)
        , listening (listen)
    {
        p.setPlayHead (&head);
#if TAROVIN_INSTRUMENT
        if (listening)
        {
            auto layout = p.getBusesLayout();
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
            p.setBusesLayout (layout);
        }
        p.setListen (listening ? 1 : 0);
#endif
        p.prepareToPlay (rate, numSamples);
        audio.setSize (2, numSamples);
        midi.ensureSize ((size_t) TarovinProcessor::midiScratchBytes);
        ProcessorProbe (p).currentPlayData.store (snapshot.get());
        head.playing = true;
        head.ppqPosition = 0.0;
        holdChord();
        if (listening)
            releaseChord(); // the side chain gives the chord
        for (int i = 0; i < 400; ++i)
            run();
        fillActiveList();
    }

    void releaseChord()
    {
        for (int n : { 57, 60, 64, 67 })
        {
            const uint8_t off[3] = { 0x80, (uint8_t) n, 0 };
            midi.addEvent (off, 3, 0);
        }
    }

    /** The side-chain channels of the next block (the input bus shares the buffer). */
    void fillSideChain()
    {
#if TAROVIN_INSTRUMENT && TAROVIN_BLOCK_BENCH_CORPUS
        const auto& sc = sideChainAudio();
        for (int i = 0; i < blockSize; ++i)
        {
            const float v = sc.empty() ? 0.0f : sc[(sideChainPos + (size_t) i) % sc.size()];
            audio.setSample (0, i, v);
            audio.setSample (1, i, v);
        }
        sideChainPos += (size_t) blockSize;
#else
        audio.clear();
#endif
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
        if (listening)
            fillSideChain();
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
        if (listening)
            fillSideChain(); // the host's work, not the block's
        const bool wasListening = listening;
        listening = false;
        const auto start = std::chrono::steady_clock::now();
        run();
        listening = wasListening;
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
};

void report (benchmark::State& state, double seconds, int64_t blocks, int blockSize)
{
    const double blockSeconds = blockSize / rate;
    state.counters["pct_of_block"] = blocks > 0 ? 100.0 * seconds / (double) blocks / blockSeconds : 0.0;
    state.counters["active"] = 0;
}

void steadyBlocksWith (benchmark::State& state, bool listening)
{
    const int n = (int) state.range (0);
    Rig rig (n, listening);
    double total = 0, worst = 0;
    int64_t blocks = 0;
    for (auto _ : state)
    {
        const double s = rig.timedBlock();
        state.SetIterationTime (s);
        total += s;
        worst = std::max (worst, s);
        ++blocks;
    }
    report (state, total, blocks, n);
    state.counters["active"] = ProcessorProbe (rig.p).activeNotes.size();
    if (listening)
        state.counters["worst_pct"] = 100.0 * worst / (n / rate);
}

void steadyBlocks (benchmark::State& state) { steadyBlocksWith (state, false); }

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
#if TAROVIN_INSTRUMENT
namespace
{
// Listener on: the side chain feeds it in every block and its chord plays; the chord
// changes with the music, so worst_pct is the block that also reads a half bar.
void steadyBlocksListening (benchmark::State& state) { steadyBlocksWith (state, true); }
} // namespace
BENCHMARK (steadyBlocksListening)->Arg (64)->Arg (512)->Arg (1024)->UseManualTime();
#endif

BENCHMARK_MAIN();
