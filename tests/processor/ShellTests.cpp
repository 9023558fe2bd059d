#include "Processor/PluginProcessor.h"
#include "ProcessorProbe.h"

#include "AudioThreadGuard.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

juce::AudioProcessor::BusesLayout layout (std::initializer_list<Set> outs, std::initializer_list<Set> ins)
{
    juce::AudioProcessor::BusesLayout l;
    for (auto& s : outs)
        l.outputBuses.add (s);
    for (auto& s : ins)
        l.inputBuses.add (s);
    return l;
}
} // namespace

TEST (ProcessorShell, FixedAnswers)
{
    TarovinProcessor p;
    EXPECT_EQ (p.getName(), edition::isInstrument ? "Tarovin Instrument" : "Tarovin");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), edition::isInstrument ? 2.5 : 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_EQ (p.producesMidi(), ! edition::isInstrument);
    EXPECT_EQ (p.isMidiEffect(), ! edition::isInstrument);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (5).isEmpty());
    p.changeProgramName (0, "x");
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
}

TEST (ProcessorShell, InitialMembers)
{
    TarovinProcessor p;
    EXPECT_EQ (p.w.load(), 1240);
    EXPECT_EQ (p.h.load(), 800);
    EXPECT_EQ (p.listen.load(), 1);
    EXPECT_EQ (ProcessorProbe (p).syncAudition.load(), 1);
    EXPECT_FLOAT_EQ (p.volume.load(), 0.8f);
    EXPECT_FLOAT_EQ (ProcessorProbe (p).thruLevel.load(), 1.0f);
    EXPECT_DOUBLE_EQ (p.position.load(), -1.0);
    EXPECT_DOUBLE_EQ (p.hostBpm.load(), 120.0);
    EXPECT_EQ (p.slotPending.load(), -1);
    EXPECT_EQ (p.scRoot.load(), -1);
    EXPECT_EQ (p.scKeyRoot.load(), -1);
    EXPECT_EQ (p.currentHalf.load(), -1);
    for (auto& v : ProcessorProbe (p).scFix)
        EXPECT_EQ (v.load(), -1);
    for (size_t i = 0; i < p.heard.size(); ++i)
    {
        ASSERT_EQ (ProcessorProbe (p).spotFix[i].load(), -1);
        ASSERT_EQ (p.heard[i].load(), -1);
        ASSERT_EQ (ProcessorProbe (p).heardGen[i].load(), 0);
    }

    // There is always a published snapshot: eight empty slots of range 2.
    auto* snapshot = ProcessorProbe (p).currentPlayData.load();
    ASSERT_NE (snapshot, nullptr);
    EXPECT_EQ (snapshot, ProcessorProbe (p).ownedPlayData.get());
    EXPECT_EQ (ProcessorProbe (p).playingPlayData.load(), nullptr);
    for (int s = 0; s < PlayData::numSlots; ++s)
    {
        EXPECT_TRUE (snapshot->ev[(size_t) s].empty());
        EXPECT_EQ (snapshot->range[(size_t) s], 2);
        EXPECT_EQ (snapshot->range2[(size_t) s], 2);
        EXPECT_EQ (snapshot->shift[(size_t) s], 0);
    }
    EXPECT_EQ (snapshot->anchor, 0);
    EXPECT_EQ (ProcessorProbe (p).noteScratch.size(), 2048u);
}

TEST (ProcessorShell, MidiScratchIsReservedAhead)
{
    TarovinProcessor p;
    p.prepareToPlay (48000.0, 512);
    // 1000 three-byte events fill about 12 KB: none of it may grow the buffers.
    const auto counts = countAudioThreadWork (
        [&]
        {
            for (auto* buffer : { &ProcessorProbe (p).blockMidi, &ProcessorProbe (p).tidyMidi })
            {
                buffer->clear();
                for (int i = 0; i < 1000; ++i)
                    buffer->addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100), i);
            }
        });
    if (AudioThreadGuard::allocationCountingAvailable())
        EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
}

TEST (ProcessorShell, PrepareReplacesBadRateAndRequestsReset)
{
    TarovinProcessor p;
    ProcessorProbe (p).resetRequest.store (0);
    p.prepareToPlay (0.0, 512);
    EXPECT_DOUBLE_EQ (ProcessorProbe (p).sampleRate, 44100.0);
    EXPECT_EQ (ProcessorProbe (p).resetRequest.load(), 1);
    EXPECT_FALSE (ProcessorProbe (p).clockRunning);
}

#if TAROVIN_INSTRUMENT

TEST (InstrumentShell, Buses)
{
    TarovinProcessor p;
    ASSERT_EQ (p.getBusCount (false), 1);
    ASSERT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Sidechain");
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabled());
}

TEST (InstrumentShell, LayoutTable)
{
    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };
    const Case cases[] = {
        { "stereo out, stereo side chain", layout ({ Set::stereo() }, { Set::stereo() }), true },
        { "stereo out, mono side chain", layout ({ Set::stereo() }, { Set::mono() }), true },
        { "stereo out, disabled side chain", layout ({ Set::stereo() }, { Set::disabled() }), true },
        { "stereo out, no input bus", layout ({ Set::stereo() }, {}), true },
        { "mono out", layout ({ Set::mono() }, { Set::stereo() }), true },
        { "5.1 out", layout ({ Set::create5point1() }, { Set::stereo() }), false },
        { "no output bus", layout ({}, { Set::stereo() }), false },
        { "quad side chain", layout ({ Set::stereo() }, { Set::quadraphonic() }), false },
    };

    TarovinProcessor p;
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (c.layout), c.accepted) << c.what;
}

TEST (InstrumentShell, LatencyRule)
{
    TarovinProcessor fresh;
    EXPECT_EQ (fresh.getLatencySamples(), 44100);
    EXPECT_EQ (ProcessorProbe (fresh).reportedLatency.load(), 44100);

    TarovinProcessor p;
    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.getLatencySamples(), 48000);
    EXPECT_EQ (ProcessorProbe (p).sideChainMix.size(), 512u);
    for (float v : ProcessorProbe (p).sideChainMix)
        ASSERT_EQ (v, 0.0f);

    p.prepareToPlay (0.0, 1024);
    EXPECT_EQ (p.getLatencySamples(), 44100);
    EXPECT_EQ (ProcessorProbe (p).sideChainMix.size(), 1024u);

    p.setListen (0);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (ProcessorProbe (p).reportedLatency.load(), 0);
    p.setListen (0);
    EXPECT_EQ (p.getLatencySamples(), 0);

    p.setListen (1);
    p.prepareToPlay (96000.4, 64);
    EXPECT_EQ (p.getLatencySamples(), 96000);
}

#else

TEST (MidiEffectShell, NoBusesAnyLayoutNoLatency)
{
    TarovinProcessor p;
    EXPECT_EQ (p.getBusCount (false), 0);
    EXPECT_EQ (p.getBusCount (true), 0);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout ({}, {})));
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 0);
}

#endif
