#include "BlockHarness.h"

using namespace blocktest;

// The stream's own rules (repeats, orphans, controllers) are the tidy's tests, in
// tests/processor; here the processor's blocks and the synthesizer they feed.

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
    EXPECT_EQ (h.p.voicesSounding.load(), 1);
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
    ASSERT_EQ (h.p.voicesSounding.load(), 1);
    h.block ({}, true);
    EXPECT_EQ (h.p.voicesSounding.load(), 0);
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
    EXPECT_EQ (h.p.voicesSounding.load(), 0);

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
