// The built Tarovin Instrument against Debian's synthv1 (its default patch), both LV2,
// loaded through the same JUCE hosting and fed the same MIDI, 10 s at 48 kHz / 512 a run.
// Each figure is a ratio of busy time, Tarovin / synthv1, as median, minimum and maximum
// over rounds that alternate which synth renders first, after an untimed warm-up of each.
// What the rows compare:
// - "chord pattern": a 24-note chord struck every 0.5 s and let go 0.4 s later, default
//   sound against default sound. Unequal work: synthv1's default patch plays two layers of
//   two oscillators with a filter, an LFO and a limiter a voice, and each new chord steals
//   the voices of the one before in Tarovin's 24 voices while synthv1's release tails
//   still sound.
// - "8 / 16 / 24 voices": equal work. That many keys are held the whole run, each struck
//   again every 0.5 s (staggered, so strikes never bunch up): Tarovin restarts the key's own
//   voice, so exactly that many voices sound in both synths all the time and neither
//   steals.
// Both are given for each of Tarovin's five sounds. Then Keys on the chord pattern while
// Tarovin also listens to real instruments on its side chain (the listener corpus), and
// last, not a comparison, the instrument at full load: that, plus eight slots of 2048
// voice-led events arpeggiated over the held chord.
//
//   tarovin_synth_compare --lv2-bundle <Tarovin Instrument.lv2> --lv2-uri <uri>
//                         [--peer-uri http://synthv1.sourceforge.net/lv2] [--rounds N]

#include "HostTransport.h"
#include "HostedPlugin.h"
#include "SideBySide.h"

#if TAROVIN_CORPUS_AUDIO
# include "ListenerCorpus.h"
#endif

#include <juce_audio_utils/juce_audio_utils.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double seconds = 10.0;

// 24 notes spread over four octaves of C major with a seventh and ninth.
constexpr int chordNotes[24] = { 36, 40, 43, 47, 48, 50, 52, 55, 57, 59, 60, 62,
                                 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83 };

/** What the host plays in one block (its index), into midi. */
using Pattern = std::function<void (int, juce::MidiBuffer&)>;

/** Half a second per chord: all 24 notes start together and end 0.4 s later. */
void chordPattern (int block, juce::MidiBuffer& midi)
{
    const auto start = (int64_t) block * blockSize;
    const auto end = start + blockSize;
    const auto period = (int64_t) (rate * 0.5);
    const auto held = (int64_t) (rate * 0.4);

    for (auto cycle = start / period; cycle * period < end; ++cycle)
    {
        for (auto [at, on] : { std::pair { cycle * period, true }, std::pair { cycle * period + held, false } })
            if (at >= start && at < end)
                for (int note : chordNotes)
                    midi.addEvent (on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 96)
                                      : juce::MidiMessage::noteOff (1, note),
                                   (int) (at - start));
    }
}

/** Equal work: `voices` keys spread over the chord's notes, all struck at the start and
    each struck again every 0.5 s, key i at i / voices of the period, never let go. */
Pattern heldVoices (int voices)
{
    return [voices] (int block, juce::MidiBuffer& midi)
    {
        const auto start = (int64_t) block * blockSize;
        const auto end = start + blockSize;
        const auto period = (int64_t) (rate * 0.5);
        for (int i = 0; i < voices; ++i)
        {
            const int note = chordNotes[i * 24 / voices];
            const auto offset = period * i / voices;
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 96), 0);
            // The first strike again at or after the block's start, never the one at 0.
            const auto k = std::max<int64_t> (1, start > offset ? (start - offset + period - 1) / period : 0);
            for (auto at = offset + k * period; at < end; at += period)
                if (at >= start)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 96), (int) (at - start));
        }
    };
}

struct Cost
{
    double seconds = 0.0;
    float peak = 0.0f;
};

/** Real side-chain audio for the listening run: the listener corpus's first pieces, rendered
    by fluidsynth from real instrument samples. Empty when they cannot be rendered. */
std::vector<float> sideChainAudio (std::string& why)
{
#if TAROVIN_CORPUS_AUDIO
    if (why = listentest::corpusRendererMissing(); ! why.empty())
        return {};
    std::vector<float> audio;
    for (const auto& piece : listentest::readCorpus (LISTENER_CORPUS_FILE, why))
    {
        const auto rendered = listentest::renderedPiece (piece, LISTENER_CORPUS_CACHE, why);
        audio.insert (audio.end(), rendered.begin(), rendered.end());
        if (rendered.empty() || audio.size() >= (size_t) (seconds * rate))
            break;
    }
    if (audio.size() < (size_t) (seconds * rate))
        return {};
    return audio;
#else
    why = "built without the listener tests";
    return {};
#endif
}

/** One timed run from silence; sideChain, when given, is fed to every input channel (the
    instrument's only inputs are its side chain). Afterwards every key is let go and the
    tails run out untimed, so the next run starts from silence too. */
Cost render (juce::AudioPluginInstance& plugin, const Pattern& pattern, const std::vector<float>* sideChain = nullptr)
{
    plugin.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (
        juce::jmax (2, juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels())), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    const int blocks = (int) (seconds * rate / blockSize);

    Cost cost;
    double busy = 0.0;
    for (int block = 0; block < blocks; ++block)
    {
        buffer.clear();
        midi.clear();
        pattern (block, midi);
        if (sideChain != nullptr)
            for (int ch = 0; ch < plugin.getTotalNumInputChannels(); ++ch)
                buffer.copyFrom (ch, 0, sideChain->data() + (size_t) block * blockSize, blockSize);
        const auto t0 = std::chrono::steady_clock::now();
        plugin.processBlock (buffer, midi);
        busy += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        cost.peak = juce::jmax (cost.peak, buffer.getMagnitude (0, blockSize));
    }

    for (int block = 0; block < (int) (3.0 * rate / blockSize); ++block)
    {
        buffer.clear();
        midi.clear();
        if (block == 0)
            for (int note = 0; note < 128; ++note)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        plugin.processBlock (buffer, midi);
    }
    plugin.releaseResources();
    cost.seconds = busy;
    return cost;
}

juce::String argValue (const juce::StringArray& args, const char* name, const char* fallback = "")
{
    const int i = args.indexOf (name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String (fallback);
}

/** Echo on at full level, so the input pattern itself reaches the built-in synth, in one
    of its five sounds, listening to the side chain or not. */
bool playInputThroughSynth (juce::AudioPluginInstance& plugin, int sound, int listen)
{
    return setTarovinState (plugin,
                            juce::String (R"({"version":"1.1.2","sync":"{\"thru\":true,\"thruLevel\":1}","sound":)")
                                + juce::String (sound) + R"(,"volume":0.8,"listen":)" + juce::String (listen) + "}");
}

/** The instrument at full load: eight slots of 2048 voice-led events (long notes, so the
    arpeggio keeps voices sounding) over the held chord, the chord echoed too, listening. */
bool fullLoad (juce::AudioPluginInstance& plugin)
{
    juce::String slots;
    for (int s = 0; s < 8; ++s)
    {
        juce::String rows;
        for (int i = 0; i < 2048; ++i)
        {
            const int t = (int) (i * 7.5);
            rows << (i == 0 ? "" : ",") << "[" << t << ",0," << 3000 + (i % 5) * 100 << "," << (i + s) % 7 << ","
                 << (i / 7) % 3 - 1 << "," << 60 + i % 60 << ",0,0,0,0," << t / 1920 << ",0,0]";
        }
        slots << (s == 0 ? "" : ",") << R"({"range":3,"vl":1,"ev":[)" << rows << "]}";
    }
    const juce::String sync = R"({"mode":"follow","playing":0,"thru":true,"thruLevel":1,"slots":[)" + slots + "]}";
    return setTarovinState (plugin,
                            R"({"version":"1.1.2","sync":)" + juce::JSON::toString (sync)
                                + R"(,"sound":0,"volume":0.8,"listen":1})");
}

const char* const soundNames[] = { "Keys", "Pluck", "Soft pad", "Piano", "Bell" };

int run (const juce::StringArray& args)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    PluginLocation tarovinAt { {}, argValue (args, "--lv2-bundle"), argValue (args, "--lv2-uri") };
    PluginLocation peerAt { {},
                            "/usr/lib/lv2/synthv1.lv2",
                            argValue (args, "--peer-uri", "http://synthv1.sourceforge.net/lv2") };

    juce::String error;
    auto tarovin = loadPlugin (formats, tarovinAt, rate, blockSize, error);
    if (tarovin == nullptr)
    {
        std::cerr << "Tarovin Instrument did not load: " << error << "\n";
        return 1;
    }
    auto peer = loadPlugin (formats, peerAt, rate, blockSize, error);
    if (peer == nullptr)
    {
        std::cerr << "synthv1 did not load (apt-get install synthv1-lv2): " << error << "\n";
        return 1;
    }

    if (! playInputThroughSynth (*tarovin, 0, 0))
    {
        std::cerr << "could not write the echo setting into Tarovin's LV2 state\n";
        return 1;
    }
    if (args.contains ("--show-state"))
    {
        juce::MemoryBlock state;
        tarovin->getStateInformation (state);
        std::cout << "state: " << state.toString() << "\n";
    }
    const int rounds = juce::jmax (5, argValue (args, "--rounds", "5").getIntValue());

    // A silent render measures nothing: say so instead of printing a flattering ratio.
    bool silent = false;
    const auto compare = [&] (const Pattern& pattern, const std::vector<float>* sideChain)
    {
        const auto r = sidebyside::interleave (
            rounds,
            [&]
            {
                const auto c = render (*tarovin, pattern, sideChain);
                silent = silent || c.peak <= 0.0f;
                return c.seconds;
            },
            [&]
            {
                const auto c = render (*peer, pattern);
                silent = silent || c.peak <= 0.0f;
                return c.seconds;
            });
        return r;
    };
    const auto cell = [] (const sidebyside::Rounds& r)
    {
        const auto s = sidebyside::spreadOf (r.ratio);
        char text[64];
        std::snprintf (text, sizeof text, "%.3f (%.3f-%.3f)", s.median, s.min, s.max);
        return std::string (text);
    };
    const auto load = [] (const std::vector<double>& runs)
    { return 100.0 * sidebyside::spreadOf (runs).median / seconds; };

    std::cout << "Tarovin Instrument / synthv1 (default patch), busy time of 10 s at 48 kHz / 512, median (min-max)\n"
              << "over " << rounds
              << " interleaved rounds; in brackets after each sound, Tarovin's median % of one core\n\n";
    std::printf ("%-10s %-24s %-24s %-24s %-24s\n", "sound", "chord pattern", "8 voices", "16 voices", "24 voices");
    std::vector<double> peerLoads (4, 0.0);
    for (int sound = 0; sound < 5; ++sound)
    {
        playInputThroughSynth (*tarovin, sound, 0);
        std::vector<Pattern> patterns { chordPattern, heldVoices (8), heldVoices (16), heldVoices (24) };
        std::string cells[4];
        std::string loads;
        for (size_t p = 0; p < patterns.size(); ++p)
        {
            const auto r = compare (patterns[p], nullptr);
            cells[p] = cell (r);
            peerLoads[p] = load (r.b);
            char text[32];
            std::snprintf (text, sizeof text, "%s%.2f", p == 0 ? "" : " / ", load (r.a));
            loads += text;
        }
        std::printf ("%-10s %-24s %-24s %-24s %-24s [%s %%]\n",
                     soundNames[sound],
                     cells[0].c_str(),
                     cells[1].c_str(),
                     cells[2].c_str(),
                     cells[3].c_str(),
                     loads.c_str());
    }
    std::printf ("synthv1 %% of one core, last sound's rounds: %.2f / %.2f / %.2f / %.2f\n",
                 peerLoads[0],
                 peerLoads[1],
                 peerLoads[2],
                 peerLoads[3]);

    std::string noAudio;
    const auto heard = sideChainAudio (noAudio);
    if (heard.empty())
        std::cout << "\nKeys, chord pattern, also listening to real instruments: not measured (" << noAudio << ")\n";
    else
    {
        playInputThroughSynth (*tarovin, 0, 1);
        const auto r = compare (chordPattern, &heard);
        std::printf (
            "\nKeys, chord pattern, also listening to real instruments on its side chain: %s [%.2f %% of one core]\n",
            cell (r).c_str(),
            load (r.a));

        // Not a comparison: the instrument's own load with everything on at once.
        fullLoad (*tarovin);
        render (*tarovin, chordPattern, &heard); // warm-up
        std::vector<double> runs;
        for (int i = 0; i < rounds; ++i)
            runs.push_back (100.0 * render (*tarovin, chordPattern, &heard).seconds / seconds);
        std::printf ("Full load (8 slots x 2048 voice-led events, chord pattern echoed, 24 voices, listening to real "
                     "instruments): %s %% of one core\n",
                     sidebyside::spreadText (sidebyside::spreadOf (runs), 2).c_str());
    }

    if (silent)
    {
        std::cerr << "a run rendered silence: the figures above do not compare synths\n";
        return 1;
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // synthv1 starts Qt when it loads; without a display it must not try X11.
    setenv ("QT_QPA_PLATFORM", "offscreen", 0);
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    const int result = run (args);
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
