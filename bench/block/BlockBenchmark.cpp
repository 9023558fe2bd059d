// The worst block the processor meets: 8 slots of 2048 voice-led events handed over by
// "sync", the notes they sound, and a bar-line split. Steady blocks hit the render cache; the block where
// the chord changes misses it twice (the old slot up to the bar line, the new one after).
// Each figure is printed as the share of the block's own duration at 48 kHz.
// The instrument's listening rows add the side-chain listener on a stereo side chain that
// plays the real-instrument corpus (fluidsynth renders of tests/listener/corpus), with no
// key held, so the listener's chord drives the pattern; worst_pct is the dearest block.
// (The active list drains there as the heard chords change: "active" shows how far.)
// "active" counts the notes on in the stream the block hands on. The last figure walks a
// full active note list of 256 entries on its own (the processor's own notes never fill
// it for long: a pitch sounding again on a channel is cut).

#include "Processor/ActiveNoteList.h"
#include "Processor/NoteSet.h"
#include "Processor/PluginProcessor.h"

#include "FakePlayHead.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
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
    return d;
}

/** The "sync" message a page would send for the snapshot. */
juce::var syncOf (const PlayData& d, int playing)
{
    juce::Array<juce::var> slots;
    for (size_t s = 0; s < (size_t) PlayData::numSlots; ++s)
    {
        juce::Array<juce::var> rows;
        for (const auto& e : d.ev[s])
            rows.add (juce::Array<juce::var> { e.t, e.off, e.dur, e.k, e.oct, e.vel, 0, e.pass, 0, 0, e.bar, 0, 0 });
        juce::DynamicObject::Ptr slot = new juce::DynamicObject();
        slot->setProperty ("ev", rows);
        slot->setProperty ("vl", d.vl[s] ? 1 : 0);
        slot->setProperty ("range", d.range[s]);
        slots.add (juce::var (slot.get()));
    }
    juce::DynamicObject::Ptr m = new juce::DynamicObject();
    m->setProperty ("slots", slots);
    m->setProperty ("playing", playing);
    return juce::var (m.get());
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
    juce::var sync = syncOf (*worstSnapshot(), 0);
    FakePlayHead head;
    TarovinProcessor p;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int blockSize;
    int chordIndex = 0;
    int playing = 0;
    bool listening = false;
    std::array<NoteSet, 16> sounding; // notes on in the stream handed on, by channel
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
        if (! p.applySync (sync))
            std::fprintf (stderr, "the worst snapshot was refused\n");
        head.playing = true;
        head.ppqPosition = 0.0;
        holdChord();
        if (listening)
            releaseChord(); // the side chain gives the chord
        for (int i = 0; i < 400; ++i)
            runTracked();
    }

    /** Asks for the next slot, as the page's "sync" would. */
    void nextSlot()
    {
        playing = (playing + 1) % PlayData::numSlots;
        sync.getDynamicObject()->setProperty ("playing", playing);
        p.applySync (sync);
    }

    int soundingCount() const
    {
        int count = 0;
        for (const auto& on : sounding)
            for (int n = 0; n < 128; ++n)
                count += on.has (n) ? 1 : 0;
        return count;
    }

    /** Follows the block's stream: outside the timed part. */
    void track()
    {
        for (const auto m : p.lastBlockMidi())
        {
            const auto msg = m.getMessage();
            auto& on = sounding[(size_t) (msg.getChannel() - 1)];
            if (msg.isNoteOn())
                on.add (msg.getNoteNumber());
            else if (msg.isNoteOff())
                on.remove (msg.getNoteNumber());
            else if (msg.isAllNotesOff() || msg.isAllSoundOff())
                on.clear();
        }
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

    void runTracked()
    {
        run();
        track();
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
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        listening = wasListening;
        track();
        return seconds;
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
    state.counters["active"] = rig.soundingCount();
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
            rig.runTracked();
        }
        rig.nextSlot();
        rig.holdChord();
        const int pendingBefore = rig.p.slotPlaying.load();
        const double s = rig.timedBlock();
        switches += rig.p.slotPlaying.load() != pendingBefore ? 1 : 0;
        state.SetIterationTime (s);
        total += s;
        ++blocks;
    }
    report (state, total, blocks, n);
    state.counters["active"] = rig.soundingCount();
    state.counters["split_blocks"] = switches;
}

/** A full active note list: 240 long notes on channels 2 and 3, and the pattern's notes
    on channel 1 starting and ending through it, a block of 512 samples at a time. */
void fullActiveList (benchmark::State& state)
{
    ActiveNoteList list;
    juce::MidiBuffer out;
    out.ensureSize ((size_t) TarovinProcessor::midiScratchBytes);
    const double ticksPerSample = 120.0 * 8.0 / rate;
    BlockTiming timing { 512, 0.0, ticksPerSample };

    std::vector<arp::Note> held;
    for (int i = 0; i < 120; ++i)
        held.push_back ({ 0, 1'000'000'000, i, 90 });
    list.emitNotes (held.data(), (int) held.size(), 0.0, 1.0, 0.0, 2, timing, out);
    list.emitNotes (held.data(), (int) held.size(), 0.0, 1.0, 0.0, 3, timing, out);

    std::vector<arp::Note> pattern;
    for (int i = 0; i < arp::maxEventsPerList; ++i)
        pattern.push_back ({ (int) (i * 7.5), 3000 + (i % 5) * 100, 60 + i % 16, 60 + i % 60 });

    double t0 = 0.0, total = 0.0;
    int64_t blocks = 0;
    for (auto _ : state)
    {
        const double t1 = t0 + 512 * ticksPerSample;
        timing.tickOfSample0 = t0;
        out.clear();
        const auto start = std::chrono::steady_clock::now();
        list.releaseDue (t1, timing, out);
        list.emitNotes (pattern.data(), (int) pattern.size(), t0, t1, 0.0, 1, timing, out);
        list.releaseDue (t1, timing, out);
        const double s = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (s);
        total += s;
        ++blocks;
        t0 = t1 >= arp::ticksPerIdea ? t1 - arp::ticksPerIdea : t1;
    }
    report (state, total, blocks, 512);
    state.counters["active"] = list.size();
}

} // namespace

BENCHMARK (steadyBlocks)->Arg (64)->Arg (512)->Arg (1024)->UseManualTime();
BENCHMARK (chordChangeBlock)->Arg (64)->Arg (512)->Arg (1024)->UseManualTime()->Iterations (200);
BENCHMARK (fullActiveList)->UseManualTime();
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
