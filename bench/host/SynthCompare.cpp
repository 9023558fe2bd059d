// Renders the same 24-note chord pattern for 10 s at 48 kHz / 512 through the built
// Tarovin Instrument and through synthv1, and prints both costs and their ratio.
//
//   tarovin_synth_compare --lv2-bundle <Tarovin Instrument.lv2> --lv2-uri <uri>
//                         [--peer-uri http://synthv1.sourceforge.net/lv2]

#include "HostedPlugin.h"

#if TAROVIN_CORPUS_AUDIO
# include "ListenerCorpus.h"
#endif

#include <juce_audio_utils/juce_audio_utils.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double seconds = 10.0;

// 24 notes spread over four octaves of C major with a seventh and ninth.
constexpr int chordNotes[24] = { 36, 40, 43, 47, 48, 50, 52, 55, 57, 59, 60, 62,
                                 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83 };

/** Half a second per chord: all 24 notes start together and end 0.4 s later. */
void patternForBlock (int block, juce::MidiBuffer& midi)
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

/** sideChain, when given, is fed to every input channel (the instrument's only inputs are its side chain). */
Cost render (juce::AudioPluginInstance& plugin, const std::vector<float>* sideChain = nullptr)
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
        patternForBlock (block, midi);
        if (sideChain != nullptr)
            for (int ch = 0; ch < plugin.getTotalNumInputChannels(); ++ch)
                buffer.copyFrom (ch, 0, sideChain->data() + (size_t) block * blockSize, blockSize);
        const auto t0 = std::chrono::steady_clock::now();
        plugin.processBlock (buffer, midi);
        busy += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        cost.peak = juce::jmax (cost.peak, buffer.getMagnitude (0, blockSize));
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

/** Echo on at full level, so the input pattern itself reaches the built-in synth.
    An LV2 host keeps the plug-in's state inside a preset document as JUCE's Base64 of
    our own state bytes; the echo setting is written into that literal and restored. */
bool playInputThroughSynth (juce::AudioPluginInstance& plugin, int listen)
{
    const juce::String ours =
        juce::String (R"({"version":"1.1.2","sync":"{\"thru\":true,\"thruLevel\":1}","sound":0,"volume":0.8,"listen":)")
        + juce::String (listen) + "}";
    juce::MemoryBlock ourBytes (ours.toRawUTF8(), ours.getNumBytesAsUTF8() + 1);

    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    auto document = hostState.toString();
    const juce::String marker = "StateString> \"";
    const int from = document.indexOf (marker);
    const int to = from < 0 ? -1 : document.indexOf (from + marker.length(), "\"");
    if (to < 0)
        return false;

    document = document.substring (0, from + marker.length()) + ourBytes.toBase64Encoding() + document.substring (to);
    plugin.setStateInformation (document.toRawUTF8(), (int) document.getNumBytesAsUTF8() + 1);
    return true;
}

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

    if (! playInputThroughSynth (*tarovin, 0))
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
    render (*tarovin); // warm-up: first-touch page faults are not the synth's cost
    render (*peer);
    const auto ours = render (*tarovin);
    const auto theirs = render (*peer);
    std::string noAudio;
    const auto heard = sideChainAudio (noAudio);
    playInputThroughSynth (*tarovin, 1);
    const auto listening = heard.empty() ? Cost() : render (*tarovin, &heard);

    std::cout << "10 s of a 24-note chord pattern at 48 kHz / 512 samples\n"
              << "  Tarovin Instrument: " << ours.seconds * 1000.0 << " ms (" << 100.0 * ours.seconds / seconds
              << "% of one core), peak " << ours.peak << "\n"
              << "  Tarovin Instrument, also listening to real instruments on its side chain: "
              << (heard.empty() ? "not measured (" + noAudio + ")"
                                : std::to_string (listening.seconds * 1000.0) + " ms ("
                                      + std::to_string (100.0 * listening.seconds / seconds) + "% of one core)")
              << "\n"
              << "  synthv1:            " << theirs.seconds * 1000.0 << " ms (" << 100.0 * theirs.seconds / seconds
              << "% of one core), peak " << theirs.peak << "\n"
              << "  ratio Tarovin / synthv1: " << ours.seconds / theirs.seconds << "\n";

    // A silent render measures nothing: say so instead of printing a flattering ratio.
    if (ours.peak <= 0.0f || theirs.peak <= 0.0f)
    {
        std::cerr << "one of the two rendered silence: the figures above do not compare synths\n";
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
