// Loads one built bundle of one edition through JUCE's plug-in hosting and checks
// what a host sees: name, buses, MIDI, latency, tail, state and a few real blocks.
//
//   tarovin_host_check --vst3 <bundle> --expect instrument|effect
//   tarovin_host_check --lv2-bundle <bundle> --lv2-uri <uri> --expect instrument|effect

#include "HostedPlugin.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>
#include <iostream>

namespace
{
// Counts failures instead of stopping at the first, so one run shows every check it reaches.
struct Checker
{
    int passed = 0, failed = 0;

    void expect (bool ok, const juce::String& what)
    {
        // std::endl flushes each line, so the results so far are still visible if the plug-in
        // crashes the process.
        std::cout << (ok ? "  ok    " : "  FAIL  ") << what << std::endl;
        (ok ? passed : failed)++;
    }

    // For a bool this overload wins over the template on an equal match, so the messages show
    // words.
    static juce::String text (bool v) { return v ? "true" : "false"; }
    template <typename T>
    static juce::String text (const T& v)
    {
        return juce::String (v);
    }

    template <typename T>
    void expectEq (const T& actual, const T& wanted, const juce::String& what)
    {
        expect (actual == wanted, what + " (got " + text (actual) + ", want " + text (wanted) + ")");
    }
};

// Gives an empty string both when the option is absent and when it is the last argument with
// nothing after it.
juce::String argValue (const juce::StringArray& args, const char* name)
{
    const int i = args.indexOf (name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String();
}

/** Runs blocks with a held C major chord and returns the largest absolute sample. */
float runBlocks (juce::AudioPluginInstance& plugin, int numBlocks, int blockSize, int& midiOutEvents)
{
    // A plug-in without audio buses still gets one channel, and otherwise the larger side sets the
    // count because input and output share the buffer.
    juce::AudioBuffer<float> buffer (
        juce::jmax (1, juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels())), blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    midiOutEvents = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        buffer.clear();
        // The plug-in may have left its own events here during the previous block, and they must
        // not come back as input.
        midi.clear();
        if (block == 0)
            for (int note : { 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        // The release falls at the start of the last block. With 16 blocks of 512 samples the
        // chord is held for 15 * 512 = 7680 samples.
        if (block == numBlocks - 1)
            for (int note : { 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

        plugin.processBlock (buffer, midi);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float v = buffer.getSample (ch, i);
                // One NaN or infinite sample turns the peak into INFINITY, and jmax keeps it there
                // for the rest of the run. A NaN passed to jmax directly could get lost in its
                // comparison.
                peak = std::isfinite (v) ? juce::jmax (peak, std::abs (v)) : INFINITY;
            }
        midiOutEvents += midi.getNumEvents();
    }
    return peak;
}

// Returns 2 for missing arguments, 1 when loading or any check fails, and 0 when all checks pass.
int run (const juce::StringArray& args)
{
    PluginLocation where;
    where.vst3Bundle = argValue (args, "--vst3");
    where.lv2Bundle = argValue (args, "--lv2-bundle");
    where.lv2Uri = argValue (args, "--lv2-uri");
    // Any other value, or none, selects the expectations for the effect.
    const bool instrument = argValue (args, "--expect") == "instrument";

    if (where.vst3Bundle.isEmpty() && where.lv2Uri.isEmpty())
    {
        std::cerr << "usage: tarovin_host_check (--vst3 BUNDLE | --lv2-bundle BUNDLE --lv2-uri URI) --expect "
                     "instrument|effect\n";
        return 2;
    }

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    juce::String error;
    auto plugin = loadPlugin (formats, where, rate, blockSize, error);
    if (plugin == nullptr)
    {
        std::cerr << "could not load the plug-in: " << error << "\n";
        return 1;
    }

    Checker check;
    // A VST3 bundle takes precedence when both kinds of location are given.
    const bool vst3 = where.isVst3();
    std::cout << "Loaded " << plugin->getName() << " (" << where.formatName() << ")\n";

    check.expectEq (plugin->getName(), juce::String (instrument ? "Tarovin Instrument" : "Tarovin"), "name");
    check.expect (plugin->acceptsMidi(), "accepts MIDI");
    check.expectEq (plugin->producesMidi(), ! instrument, "produces MIDI");

    if (instrument)
    {
        // The argument of getBusCount asks for inputs, so false counts the output buses.
        check.expectEq (plugin->getBusCount (false), 1, "one output bus");
        check.expectEq (plugin->getTotalNumOutputChannels(), 2, "stereo output");
        check.expectEq (plugin->getTotalNumInputChannels(), 2, "stereo side-chain input");
        if (vst3)
        {
            check.expectEq (plugin->getBusCount (true), 1, "one input bus");
            check.expectEq (vst3FirstInputBusType (*plugin), juce::String ("aux"), "side chain is an auxiliary input");
            // Before prepareToPlay one second at 44100 Hz is expected. The check after it wants
            // lround (48000.0) = 48000, so the latency has to follow the sample rate.
            check.expectEq (vst3ReportedLatency (*plugin), 44100, "latency before prepare");
            check.expect (std::abs (plugin->getTailLengthSeconds() - 2.5) < 0.01, "tail 2.5 s");
        }
    }
    else
    {
        check.expectEq (plugin->getTotalNumInputChannels(), 0, "no audio inputs");
        check.expectEq (plugin->getTotalNumOutputChannels(), 0, "no audio outputs");
        // vst3ReportedLatency gives -1 for an LV2 plug-in, so there the value held by JUCE is
        // checked instead.
        check.expectEq (
            vst3 ? vst3ReportedLatency (*plugin) : plugin->getLatencySamples(), 0, "no latency before prepare");
        if (vst3)
            check.expect (plugin->getTailLengthSeconds() == 0.0, "no tail");
    }

    plugin->prepareToPlay (rate, blockSize);
    int midiOut = 0;
    const float peak = runBlocks (*plugin, 16, blockSize, midiOut);
    // VST3 reports latency changes asynchronously: wait for it, up to a generous limit on a busy machine.
    const int wantedLatency = instrument ? (int) std::lround (rate) : 0;
    // Polls in steps of 50 ms, at most 200 of them or about 10 seconds, and ends early once the
    // value matches. Running out of time is no failure in itself; the latency check below decides.
    for (int waited = 0; waited < 10000 && plugin->getLatencySamples() != wantedLatency; waited += 50)
        pumpMessages (50);
    // The INFINITY that runBlocks returns for a bad sample fails here.
    check.expect (std::isfinite (peak) && peak <= 1.0f, "blocks render finite audio within full scale");
    check.expectEq (plugin->getLatencySamples(), wantedLatency, "latency after prepare");

    // State: what one instance saves, a fresh instance restores and saves again unchanged.
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    check.expect (saved.getSize() > 0, "state is saved");

    // The first instance stays loaded, so this also shows that two can exist side by side.
    auto second = loadPlugin (formats, where, rate, blockSize, error);
    check.expect (second != nullptr, "a second instance loads");
    if (second != nullptr)
    {
        second->setStateInformation (saved.getData(), (int) saved.getSize());
        juce::MemoryBlock again;
        second->getStateInformation (again);
        // Compares size and bytes, so even a reordered but equivalent state counts as a failure.
        check.expect (again == saved, "restored state saves back identically");
        second->prepareToPlay (rate, blockSize);
        int unused = 0;
        check.expect (std::isfinite (runBlocks (*second, 4, blockSize, unused)), "restored instance renders");
        second->releaseResources();
    }

    plugin->releaseResources();
    // Both instances are destroyed before the summary is printed, so a crash during unloading
    // cannot follow a line that reports success.
    plugin.reset();
    second.reset();

    std::cout << check.passed << " passed, " << check.failed << " failed" << std::endl;
    return check.failed == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    // Sets up the message manager that pumpMessages runs, and must outlive everything done in run.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    const int result = run (args);
    // run has returned, so its plug-ins are gone, and the message manager still exists while
    // JUCE's remaining shutdown objects are deleted.
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
