#pragma once

#include "Processor/PluginProcessor.h"

#include "AudioThreadGuard.h"
#include "FakePlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

/** A fake host around one instrument: it plays side-chain audio into the input bus,
    moves its play head on every block, runs every block under the audio-thread guard
    and keeps what each block published and played. */
namespace sidechaintest
{
/** The notes the listener plays for a chord id: root from C3, third, fifth, seventh. */
inline NoteSet notesOfChordId (int id)
{
    NoteSet set;
    if (id < 0)
        return set;
    const int root = id / 5, quality = id % 5;
    set.add (root + 48);
    set.add (root + 48 + (quality == 1 || quality == 4 ? 3 : 4));
    set.add (root + 55);
    if (quality >= 2)
        set.add (root + 48 + (quality == 3 ? 11 : 10));
    return set;
}

/** Pitch classes of a chord id's root, third and fifth (what chord tones 0..2 play). */
inline uint16_t triadClassesOf (int id)
{
    const int root = id / 5, quality = id % 5;
    const int third = quality == 1 || quality == 4 ? 3 : 4;
    return (uint16_t) ((1u << root) | (1u << ((root + third) % 12)) | (1u << ((root + 7) % 12)));
}

/** What one block published and played. */
struct BlockRecord
{
    double playTick = 0.0; // the block's playing position: host tick minus the reported latency
    bool hostPlays = false;
    int chordNow = 0;
    NoteSet chordNotes;
    int currentHalf = -1;
    int scSignal = 0, scConnected = 0;
    int running = 0;
    std::vector<std::pair<double, int>> noteOns; // (play tick, pitch) of every generated note-on
    float outputPeak = 0.0f;
    AudioThreadCounts counts;
};

/** A "sync" whose slot 0 plays chord tones 0, 1 and 2 a quarter, a half and three
    quarters into every half bar, so each half bar sounds its chord's triad. */
inline juce::var triadPatternSync()
{
    std::string rows;
    for (int half = 0; half < 16; ++half)
        for (int k = 0; k < 3; ++k)
        {
            const int t = half * 960 + 240 * (k + 1);
            rows += (rows.empty() ? "" : ",")
                    + ("[" + std::to_string (t) + ",0,120," + std::to_string (k) + ",0,100,0,0,0,0,"
                       + std::to_string (t / 1920) + ",0,0]");
        }
    const std::string text =
        R"({"playing": 0, "mode": "follow", "syncAudition": true, "slots": [{"ev": [)" + rows + "]}]}";
    auto v = juce::JSON::parse (juce::String (text));
    EXPECT_TRUE (v.isObject());
    return v;
}

struct MidiIn
{
    int pos;
    uint8_t status, d1, d2;
};

class SideChainHost
{
public:
    FakePlayHead head;
    std::unique_ptr<TarovinProcessor> processor =
        std::make_unique<TarovinProcessor>(); // ~300 KB: on the heap as in a host
    TarovinProcessor& p = *processor;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    double rate;
    int blockSize;

    std::vector<float> sideChain; // mono; played on every side-chain channel
    size_t sideChainPos = 0;

    struct Options
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        bool listen = true;
        juce::AudioChannelSet sideChainLayout = juce::AudioChannelSet::stereo();
    };

    explicit SideChainHost (const Options& o)
        : rate (o.sampleRate)
        , blockSize (o.blockSize)
    {
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (0) = o.sideChainLayout;
        EXPECT_TRUE (p.setBusesLayout (layout));
        p.setPlayHead (&head);
        p.setListen (o.listen ? 1 : 0);
        p.applySync (triadPatternSync());
        p.prepareToPlay (rate, blockSize);
        audio.setSize (2, blockSize);
        midi.ensureSize ((size_t) TarovinProcessor::midiScratchBytes);
        head.bpm = 120.0;
        head.ppqPosition = 0.0;
        head.playing = true;
    }

    double ticksPerSample() const { return *head.bpm * 480.0 / 60.0 / rate; }
    double playTick() const { return *head.ppqPosition * 480.0 - p.getLatencySamples() * ticksPerSample(); }

    BlockRecord block (const std::vector<MidiIn>& input = {})
    {
        const int sideChainChannels = p.getBus (true, 0)->isEnabled() ? p.getBus (true, 0)->getNumberOfChannels() : 0;
        audio.clear();
        for (int i = 0; i < blockSize && sideChainPos + (size_t) i < sideChain.size(); ++i)
            for (int ch = 0; ch < juce::jmax (1, sideChainChannels); ++ch)
                audio.setSample (ch, i, sideChain[sideChainPos + (size_t) i]); // a disabled bus still finds it there
        sideChainPos += (size_t) blockSize;

        midi.clear();
        for (const auto& m : input)
        {
            const uint8_t bytes[3] = { m.status, m.d1, m.d2 };
            midi.addEvent (bytes, 3, m.pos);
        }

        BlockRecord r;
        r.playTick = playTick();
        r.hostPlays = head.playing;
        r.counts = countAudioThreadWork ([&] { p.processBlock (audio, midi); });

        r.chordNow = p.chordNow.load();
        r.chordNotes.words[0] = p.chordNotes[0].load();
        r.chordNotes.words[1] = p.chordNotes[1].load();
        r.currentHalf = p.currentHalf.load();
        r.scSignal = p.scSignal.load();
        r.scConnected = p.scConnected.load();
        r.running = p.running.load();
        // The generated stream the synthesizer played; t0 is the block's playing position.
        const double t0 = head.playing ? r.playTick : 0.0;
        for (const auto m : p.lastBlockMidi())
        {
            const auto msg = m.getMessage();
            if (msg.isNoteOn())
                r.noteOns.push_back ({ t0 + m.samplePosition * ticksPerSample(), msg.getNoteNumber() });
        }
        r.outputPeak = audio.getMagnitude (0, blockSize);

        head.advance (blockSize, rate);
        return r;
    }

    /** Blocks until the side chain has played and the playing position has caught up
        with its end (one second later while listening). */
    std::vector<BlockRecord> runAll (double extraSeconds = 1.0)
    {
        std::vector<BlockRecord> out;
        const auto total = sideChain.size() + (size_t) std::llround (extraSeconds * rate);
        while (sideChainPos < total)
            out.push_back (block());
        return out;
    }
};

inline void expectRealTime (const std::vector<BlockRecord>& blocks)
{
    uint64_t allocations = 0, locks = 0;
    for (const auto& b : blocks)
    {
        allocations += b.counts.allocations;
        locks += b.counts.locks;
    }
    if (AudioThreadGuard::allocationCountingAvailable())
        EXPECT_EQ (allocations, 0u) << "the audio thread allocated";
    EXPECT_EQ (locks, 0u) << "the audio thread locked";
}

inline std::string namesOf (const NoteSet& set)
{
    std::string s;
    int32_t list[128];
    const int n = set.toList (list);
    for (int i = 0; i < n; ++i)
        s += (i ? " " : "") + std::to_string (list[i]);
    return "{" + s + "}";
}
} // namespace sidechaintest
