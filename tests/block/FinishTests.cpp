#include "BlockHarness.h"
#include "ProcessorProbe.h"

using namespace blocktest;

namespace
{
void add (juce::MidiBuffer& b, int pos, int s, int d1, int d2)
{
    const uint8_t bytes[3] = { (uint8_t) s, (uint8_t) d1, (uint8_t) d2 };
    b.addEvent (bytes, 3, pos);
}
} // namespace

TEST (TidyNotes, RepeatsGetANoteOffOrphansAreDroppedControllersClearTheirChannel)
{
    TarovinProcessor p;
    auto& b = ProcessorProbe (p).blockMidi;
    b.clear();
    add (b, 0, 0x90, 60, 100);
    add (b, 5, 0x90, 60, 90);  // repeated: a note-off first
    add (b, 6, 0x80, 61, 0);   // never on: dropped
    add (b, 7, 0x94, 62, 100); // channel 5
    add (b, 8, 0x91, 63, 100); // channel 2
    add (b, 9, 0xb4, 123, 0);  // all notes off on channel 5 only
    add (b, 10, 0x84, 62, 0);  // already ended by the controller: dropped

    const auto counts = countAudioThreadWork ([&] { ProcessorProbe (p).tidyNotes (b); });
    if (AudioThreadGuard::allocationCountingAvailable())
        EXPECT_EQ (counts.allocations, 0u);

    const auto out = messagesOf (b);
    ASSERT_EQ (out.size(), 6u);
    EXPECT_TRUE (out[1].isNoteOff() && out[1].d1 == 60 && out[1].pos == 5);
    EXPECT_TRUE (out[2].isNoteOn() && out[2].d1 == 60 && out[2].pos == 5);
    EXPECT_TRUE (out[3].isNoteOn() && out[3].channel() == 5);
    EXPECT_TRUE (out[5].isController (123));
    EXPECT_TRUE (ProcessorProbe (p).outputNotes[4].empty());
    EXPECT_TRUE (ProcessorProbe (p).outputNotes[1].has (63));
    EXPECT_TRUE (ProcessorProbe (p).outputNotes[0].has (60));
}

#if TAROVIN_INSTRUMENT

TEST (FinishBlock, NotesSoundFromTheirSampleAndTheHostGetsNoMidi)
{
    Host h;
    h.publishProg ({ { 0, { note (5, 2000, 69) } } });
    h.head.playing = true;
    h.seekTick (1.0);
    h.block();
    const int start = (int) ((5.0 - 1.0) / (960.0 / 44100.0));
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* s = h.audio.getReadPointer (ch);
        for (int i = 0; i < start; ++i)
            ASSERT_EQ (s[i], 0.0f) << i;
        float peak = 0;
        for (int i = start; i < 512; ++i)
            peak = std::max (peak, std::abs (s[i]));
        EXPECT_GT (peak, 0.0f);
    }
    EXPECT_EQ (h.probe.synth->getNumActiveVoices(), 1);
}

TEST (FinishBlock, AMonoOutputIsTheAverageOfBothChannels)
{
    Host stereo (44100.0, 512, 2), mono (44100.0, 512, 1);
    ASSERT_EQ (mono.p.getTotalNumOutputChannels(), 1);
    for (auto* h : { &stereo, &mono })
    {
        h->publishProg ({ { 0, { note (0, 5000, 60), note (100, 5000, 64) } } });
        h->head.playing = true;
    }
    for (int b = 0; b < 20; ++b)
    {
        stereo.block();
        mono.block();
        const auto* l = stereo.audio.getReadPointer (0);
        const auto* r = stereo.audio.getReadPointer (1);
        const auto* m = mono.audio.getReadPointer (0);
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (m[i], 0.5f * (l[i] + r[i]), 1e-6f) << b << " " << i;
    }
}

TEST (FinishBlock, ABypassedBlockIsSilentAtOnce)
{
    Host h;
    h.publishProg ({ { 0, { note (0, 50000, 60) } } });
    h.head.playing = true;
    h.block();
    ASSERT_EQ (h.probe.synth->getNumActiveVoices(), 1);
    h.block ({}, true);
    EXPECT_EQ (h.probe.synth->getNumActiveVoices(), 0);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (h.audio.getSample (ch, i), 0.0f);
    EXPECT_EQ (h.p.running.load(), 0);
}

TEST (FinishBlock, AfterABypassTheSynthStreamStartsClean)
{
    // The bypass silences every voice, so the stream must forget every note it had on:
    // a stale one would put a note-off before the note that starts again.
    Host h;
    h.publishProg ({ { 0, { note (0, 50000, 60), note (25, 1000, 60) } } });
    h.head.playing = true;
    h.block();
    ASSERT_EQ (noteOns (h.out).size(), 1u);
    h.block ({}, true);
    for (const auto& on : h.probe.outputNotes)
        EXPECT_TRUE (on.empty());

    const auto out = h.block();
    ASSERT_FALSE (noteOns (out).empty());
    for (const auto& m : out)
    {
        if (m.isNoteOn())
            break;
        EXPECT_FALSE (m.isNoteOff()) << "note-off for a note the synth no longer holds";
    }
}

#endif
