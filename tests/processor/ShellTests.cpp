#include "Processor/PluginProcessor.h"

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

/** Runs one block of the processor, with no play head, under the audio-thread guard. */
AudioThreadCounts runBlock (TarovinProcessor& p, int numSamples, juce::MidiBuffer& midi, int outputs = 2)
{
    juce::AudioBuffer<float> audio (outputs, numSamples);
    audio.clear();
    return countAudioThreadWork ([&] { p.processBlock (audio, midi); });
}

AudioThreadCounts runBlock (TarovinProcessor& p, int numSamples)
{
    juce::MidiBuffer none;
    return runBlock (p, numSamples, none);
}

/** A "sync" whose settings turn thru on: every key pressed is echoed. */
juce::var thruSync()
{
    juce::DynamicObject::Ptr m = new juce::DynamicObject();
    m->setProperty ("thru", true);
    m->setProperty ("syncAudition", false);
    return juce::var (m.get());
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
    EXPECT_EQ (p.appliedSettings().syncAudition, 1);
    EXPECT_FLOAT_EQ (p.volume.load(), 0.8f);
    EXPECT_FLOAT_EQ (p.appliedSettings().thruLevel, 1.0f);
    EXPECT_DOUBLE_EQ (p.position.load(), -1.0);
    EXPECT_DOUBLE_EQ (p.hostBpm.load(), 120.0);
    EXPECT_EQ (p.slotPending.load(), -1);
    EXPECT_EQ (p.scRoot.load(), -1);
    EXPECT_EQ (p.scKeyRoot.load(), -1);
    EXPECT_EQ (p.currentHalf.load(), -1);
    // No fix of either table: both texts are empty.
    EXPECT_TRUE (p.scFixString().isEmpty());
    EXPECT_TRUE (p.spotFixString().isEmpty());
    for (size_t i = 0; i < p.heard.size(); ++i)
    {
        ASSERT_EQ (p.heard[i].load(), -1);
        ASSERT_EQ (p.heardGen[i].load(), 0);
    }
    EXPECT_EQ (p.running.load(), 0); // nothing has played yet

    // There is always a published snapshot, the first one: eight empty slots of range 2.
    // (Its hand-over owns it and nobody plays it yet: see the hand-over's own tests.
    // The renderer's room for a whole list shows in the block's render-cache tests.)
    const auto* snapshot = &p.newestPlayData();
    EXPECT_EQ (snapshot->serial, 0u);
    for (int s = 0; s < PlayData::numSlots; ++s)
    {
        EXPECT_TRUE (snapshot->ev[(size_t) s].empty());
        EXPECT_EQ (snapshot->range[(size_t) s], 2);
        EXPECT_EQ (snapshot->range2[(size_t) s], 2);
        EXPECT_EQ (snapshot->shift[(size_t) s], 0);
    }
    EXPECT_EQ (snapshot->anchor, 0);
}

TEST (ProcessorShell, MidiScratchIsReservedAhead)
{
    TarovinProcessor p;
    p.prepareToPlay (48000.0, 1024);
    ASSERT_TRUE (p.applySync (thruSync()));
#if TAROVIN_INSTRUMENT
    p.setListen (0);
#endif

    // 1000 keys echoed make about 12 KB of stream; the repeats among them make the tidy
    // write a note-off before each, so its own buffer fills too. None of it may grow a
    // buffer on the audio thread.
    juce::MidiBuffer midi;
    for (int i = 0; i < 1000; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100), i);
    const auto counts = runBlock (p, 1024, midi);
    if (AudioThreadGuard::allocationCountingAvailable())
        EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);

    int ons = 0, offs = 0;
    for (const auto m : p.lastBlockMidi())
    {
        const auto msg = m.getMessage();
        ons += msg.isNoteOn() ? 1 : 0;
        offs += msg.isNoteOff() ? 1 : 0;
    }
    EXPECT_EQ (ons, 1000);
    EXPECT_EQ (offs, 1000 - 128);
}

TEST (ProcessorShell, PrepareReplacesBadRateAndRequestsReset)
{
    TarovinProcessor p;
    p.prepareToPlay (48000.0, 512);
#if TAROVIN_INSTRUMENT
    p.setListen (0);
#endif
    p.auditionOn.store (1); // plays on its own clock
    runBlock (p, 512);
    runBlock (p, 512);
    ASSERT_DOUBLE_EQ (p.position.load(), 512 * 960.0 / 48000.0);

    // The clock starts again from tick 0, and moves at 44.1 kHz's pace.
    p.prepareToPlay (0.0, 512);
    runBlock (p, 512);
    EXPECT_DOUBLE_EQ (p.position.load(), 0.0);
    runBlock (p, 512);
    EXPECT_DOUBLE_EQ (p.position.load(), 512 * 960.0 / 44100.0);

    // The reset it asks for forgets the key at the next block, once.
    p.auditionOn.store (0);
    runBlock (p, 512);
    p.prepareToPlay (0.0, 512);
    p.keyWord.store (77);
    runBlock (p, 512);
    EXPECT_EQ (p.keyWord.load(), 0);
    p.keyWord.store (77);
    runBlock (p, 512);
    EXPECT_EQ (p.keyWord.load(), 77);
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

    TarovinProcessor p;
    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.getLatencySamples(), 48000);

    p.prepareToPlay (0.0, 1024);
    EXPECT_EQ (p.getLatencySamples(), 44100);

    p.setListen (0);
    EXPECT_EQ (p.getLatencySamples(), 0);
    p.setListen (0);
    EXPECT_EQ (p.getLatencySamples(), 0);

    p.setListen (1);
    p.prepareToPlay (96000.4, 64);
    EXPECT_EQ (p.getLatencySamples(), 96000);
}

TEST (InstrumentShell, AMonoOutputPlaysBlocksAsLongAsPreparedWithoutAllocating)
{
    // The mono output mixes through a scratch sized at prepareToPlay (at least 512).
    for (const int blockSize : { 256, 1024 })
    {
        TarovinProcessor p;
        auto mono = p.getBusesLayout();
        mono.outputBuses.getReference (0) = Set::mono();
        ASSERT_TRUE (p.setBusesLayout (mono));
        p.prepareToPlay (44100.0, blockSize);
        p.setListen (0);
        ASSERT_TRUE (p.applySync (thruSync()));

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        juce::AudioBuffer<float> audio (2, blockSize);
        audio.clear();
        const auto counts = countAudioThreadWork ([&] { p.processBlock (audio, midi); });
        if (AudioThreadGuard::allocationCountingAvailable())
            EXPECT_EQ (counts.allocations, 0u) << blockSize;
        EXPECT_GT (audio.getMagnitude (0, 0, blockSize), 0.0f) << blockSize;
        EXPECT_EQ (p.voicesSounding.load(), 1) << blockSize;
    }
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
