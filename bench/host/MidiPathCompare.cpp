// The MIDI path side by side: the built Tarovin (MIDI effect) LV2 against Debian's
// qmidiarp arp LV2, both loaded through the same JUCE LV2 hosting, with the same
// transport (120 bpm, 4/4, playing from bar 1), the same held C major chord and 60 s
// at 48 kHz / 512. Tarovin plays one slot of eight eighth-note events a bar; qmidiarp
// plays its pattern ">0" (eighth notes on the lowest held note), which has to be set
// through its state since its default pattern is empty. Both must send the same
// number of note-ons, or the ratio would compare different work and is not printed.
//
// Rows: busy time of the whole run per plug-in and their ratio (median, minimum and
// maximum over interleaved rounds), and the cost of one block (median and worst over
// every timed block) as a share of the block's own duration.
//
//   tarovin_midi_compare --lv2-bundle <Tarovin.lv2> --lv2-uri <uri> [--rounds N] [--show-state]

#include "HostTransport.h"
#include "HostedPlugin.h"
#include "SideBySide.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double seconds = 60.0;
constexpr double stepSeconds = 0.25; // an eighth note at 120 bpm
constexpr int chord[] = { 60, 64, 67 };

const char* const qmidiarpUri = "https://git.code.sf.net/p/qmidiarp/arp";
const char* const qmidiarpBundle = "/usr/lib/lv2/qmidiarp_arp.lv2";

/** Tarovin's state: one slot of eight eighth notes a bar on the chord's first tone, following the held chord. */
juce::String tarovinState()
{
    juce::String rows;
    for (int bar = 0; bar < 8; ++bar)
        for (int step = 0; step < 8; ++step)
        {
            const int t = bar * 1920 + step * 240;
            rows << (rows.isEmpty() ? "" : ",") << "[" << t << ",0,200,0,0,100,0,0,0,0," << bar << ",0,0]";
        }
    const juce::String sync = R"({"mode":"follow","playing":0,"thru":false,"slots":[{"range":1,"ev":[)" + rows + "]}]}";
    return R"({"version":"1.1.2","sync":)" + juce::JSON::toString (sync) + "}";
}

/** qmidiarp keeps its pattern text in its state document: ">0" there, the rest as it was. */
bool setQmidiarpPattern (juce::AudioPluginInstance& plugin, const juce::String& pattern, bool show)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    auto document = state.toString();
    if (show)
        std::cout << "qmidiarp state before:\n" << document << "\n";
    const juce::String key = "ARPPATTERN";
    const int at = document.indexOf (key);
    if (at < 0)
        return false;
    const int open = document.indexOf (at, "\"");
    const int close = open < 0 ? -1 : document.indexOf (open + 1, "\"");
    if (close < 0)
        return false;
    document = document.substring (0, open + 1) + pattern + document.substring (close);
    plugin.setStateInformation (document.toRawUTF8(), (int) document.getNumBytesAsUTF8() + 1);
    if (show)
    {
        plugin.getStateInformation (state);
        std::cout << "qmidiarp state after:\n" << state.toString() << "\n";
    }
    return true;
}

struct Run
{
    double busy = 0.0; // seconds spent in processBlock
    int noteOns = 0;
    double first = -1.0, last = -1.0; // seconds of the first and last note-on
    std::vector<double> blocks;       // each block's seconds
};

/** 60 s from bar 1: the chord pressed in the first block, released after the last. */
Run play (juce::AudioPluginInstance& plugin, bool keepBlocks)
{
    SteadyTransport transport;
    transport.rate = rate;
    plugin.setPlayHead (&transport);
    plugin.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (
        juce::jmax (1, juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels())), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    Run run;
    const int blocks = (int) (seconds * rate / blockSize);
    if (keepBlocks)
        run.blocks.reserve ((size_t) blocks);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        midi.clear();
        if (b == 0)
            for (int n : chord)
                midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0);
        const auto t0 = std::chrono::steady_clock::now();
        plugin.processBlock (buffer, midi);
        const double spent = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        run.busy += spent;
        if (keepBlocks)
            run.blocks.push_back (spent);
        for (const auto m : midi)
        {
            // Counted: the notes of the 60 s, not the next bar's first, which may sound a
            // rounding error early in the last block.
            const double at = ((double) b * blockSize + m.samplePosition) / rate;
            if (m.getMessage().isNoteOn() && at < seconds - stepSeconds / 2.0)
            {
                ++run.noteOns;
                run.last = at;
                if (run.first < 0.0)
                    run.first = at;
            }
        }
        transport.advance (blockSize);
    }

    // Let go of the chord and stop, so the next round starts from silence.
    midi.clear();
    for (int n : chord)
        midi.addEvent (juce::MidiMessage::noteOff (1, n), 0);
    transport.playing = false;
    plugin.processBlock (buffer, midi);
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return run;
}

juce::String argValue (const juce::StringArray& args, const char* name, const char* fallback = "")
{
    const int i = args.indexOf (name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String (fallback);
}

std::string percentOfBlock (const sidebyside::Spread& s)
{
    const double block = blockSize / rate;
    char text[160];
    std::snprintf (text,
                   sizeof text,
                   "median %.2f us (%.3f %%)  worst %.2f us (%.3f %%)",
                   s.median * 1e6,
                   100.0 * s.median / block,
                   s.max * 1e6,
                   100.0 * s.max / block);
    return text;
}

int run (const juce::StringArray& args)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    const int rounds = juce::jmax (5, argValue (args, "--rounds", "7").getIntValue());
    const bool show = args.contains ("--show-state");

    juce::String error;
    auto tarovin = loadPlugin (
        formats, { {}, argValue (args, "--lv2-bundle"), argValue (args, "--lv2-uri") }, rate, blockSize, error);
    if (tarovin == nullptr)
    {
        std::cerr << "Tarovin did not load: " << error << "\n";
        return 1;
    }
    auto peer = loadPlugin (formats, { {}, qmidiarpBundle, qmidiarpUri }, rate, blockSize, error);
    if (peer == nullptr)
    {
        std::cerr << "qmidiarp did not load (apt-get install qmidiarp): " << error << "\n";
        return 1;
    }
    if (! setTarovinState (*tarovin, tarovinState()))
    {
        std::cerr << "could not write the pattern into Tarovin's LV2 state\n";
        return 1;
    }
    if (! setQmidiarpPattern (*peer, ">0", show))
    {
        std::cerr << "could not find qmidiarp's pattern in its state (run with --show-state)\n";
        return 1;
    }

    // The same work first: a ratio of runs that play different notes means nothing.
    const auto oursOnce = play (*tarovin, false);
    const auto theirsOnce = play (*peer, false);
    std::cout << "60 s of eighth notes over a held C major chord, 120 bpm, 48 kHz / 512, through JUCE's LV2 hosting\n"
              << "  note-ons: Tarovin " << oursOnce.noteOns << ", qmidiarp " << theirsOnce.noteOns << "\n";
    if (oursOnce.noteOns == 0 || oursOnce.noteOns != theirsOnce.noteOns)
    {
        std::cerr << "the two sent different numbers of note-ons: no ratio is printed\n"
                  << "  first and last note-on (s): Tarovin " << oursOnce.first << ", " << oursOnce.last
                  << "; qmidiarp " << theirsOnce.first << ", " << theirsOnce.last << "\n";
        return 1;
    }

    Run ours, theirs;
    const auto r = sidebyside::interleave (
        rounds,
        [&]
        {
            auto one = play (*tarovin, true);
            ours.blocks.insert (ours.blocks.end(), one.blocks.begin(), one.blocks.end());
            return one.busy;
        },
        [&]
        {
            auto one = play (*peer, true);
            theirs.blocks.insert (theirs.blocks.end(), one.blocks.begin(), one.blocks.end());
            return one.busy;
        });
    // The warm-up runs are not figures.
    const size_t perRun = (size_t) (seconds * rate / blockSize);
    ours.blocks.erase (ours.blocks.begin(), ours.blocks.begin() + (long) perRun);
    theirs.blocks.erase (theirs.blocks.begin(), theirs.blocks.begin() + (long) perRun);

    const auto ms = [] (const std::vector<double>& v)
    {
        auto s = sidebyside::spreadOf (v);
        s.median *= 1000.0;
        s.min *= 1000.0;
        s.max *= 1000.0;
        return s;
    };
    std::cout << "  " << rounds << " interleaved rounds after a warm-up of each\n"
              << "  Tarovin  run (ms):          " << sidebyside::spreadText (ms (r.a), 2) << "\n"
              << "  qmidiarp run (ms):          " << sidebyside::spreadText (ms (r.b), 2) << "\n"
              << "  ratio Tarovin / qmidiarp:   " << sidebyside::spreadText (sidebyside::spreadOf (r.ratio)) << "\n"
              << "  Tarovin  block:             " << percentOfBlock (sidebyside::spreadOf (ours.blocks)) << "\n"
              << "  qmidiarp block:             " << percentOfBlock (sidebyside::spreadOf (theirs.blocks)) << "\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // qmidiarp's bundle carries a Qt interface; without a display Qt must not try X11.
    setenv ("QT_QPA_PLATFORM", "offscreen", 0);
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    const int result = run (args);
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
