/*
 * Checks which voice a note gets and what state that voice is in afterwards. The tests start
 * notes, render to let the voices age, and then read the voices by index, so they rely on free
 * voices being handed out from index 0 upwards. Where voices have to last, the soft pad is used,
 * because it does not end while held.
 */
#include "SynthTestHelpers.h"

#include <gtest/gtest.h>

using namespace synthtest;
using arpsynth::numVoices;

namespace
{
// A released voice that is still fading counts as playing, since only the active flag and the note
// are tested. Returns -1 if no voice matches.
int voiceIndexPlaying (const arpsynth::Synth& synth, int note)
{
    for (int i = 0; i < numVoices; ++i)
        if (synth.getVoice (i).active && synth.getVoice (i).note == note)
            return i;
    return -1;
}

// Drops the audio; the calls are made for their effect on the age, time and fading of the voices.
void renderSamples (arpsynth::Synth& synth, int count)
{
    StereoBlock block (count);
    block.play (synth);
}
} // namespace

TEST (SynthVoices, TheTwentyFifthNoteStealsTheVoiceThatRenderedLongest)
{
    auto synth = makeSynth (arpsynth::softPad); // sustains, so no voice ends by itself

    for (int i = 0; i < numVoices; ++i)
    {
        synth->noteOn (40 + i, 100);
        renderSamples (*synth, 10);
    }

    // Voice i has now rendered (24 - i) * 10 samples: 240 for voice 0, 230 for voice 1, down to 10
    // for the last. Voice 0 is therefore stolen first and voice 1 next.
    ASSERT_EQ (synth->getNumActiveVoices(), numVoices);
    EXPECT_EQ (synth->getVoice (0).age, 240);

    synth->noteOn (90, 100);
    EXPECT_EQ (voiceIndexPlaying (*synth, 90), 0);
    EXPECT_EQ (voiceIndexPlaying (*synth, 40), -1);
    EXPECT_EQ (synth->getVoice (0).age, 0);

    // The next oldest is now the second note's voice.
    synth->noteOn (91, 100);
    EXPECT_EQ (voiceIndexPlaying (*synth, 91), 1);
    EXPECT_EQ (synth->getNumActiveVoices(), numVoices);
}

TEST (SynthVoices, EqualAgesStealTheFirstVoice)
{
    auto synth = makeSynth (arpsynth::softPad);

    for (int i = 0; i < numVoices; ++i)
        synth->noteOn (40 + i, 100);

    // No rendering took place between the notes, so all ages are 64 and only the index can decide.
    renderSamples (*synth, 64);
    synth->noteOn (100, 100);
    EXPECT_EQ (voiceIndexPlaying (*synth, 100), 0);
}

TEST (SynthVoices, AFreeVoiceIsTakenBeforeAnyIsStolen)
{
    auto synth = makeSynth (arpsynth::softPad);

    for (int i = 0; i < numVoices; ++i)
        synth->noteOn (40 + i, 100);

    renderSamples (*synth, 64);
    // Note 45 plays on voice 5. Had the new note stolen a voice instead of taking the free one, it
    // would have landed on voice 0 and note 40 would be gone.
    synth->noteOff (45);
    renderSamples (*synth, (int) (2.0 * testRate)); // the released pad fades out within 1.85 s
    ASSERT_FALSE (synth->getVoice (5).active);

    synth->noteOn (100, 100);
    EXPECT_EQ (voiceIndexPlaying (*synth, 100), 5);
    EXPECT_EQ (voiceIndexPlaying (*synth, 40), 0);
}

TEST (SynthVoices, ARepeatedNoteRestartsItsOwnVoice)
{
    auto synth = makeSynth (arpsynth::keys);
    synth->noteOn (60, 100);
    synth->noteOn (64, 100);
    renderSamples (*synth, 500);

    synth->noteOn (60, 50);
    EXPECT_EQ (synth->getNumActiveVoices(), 2);
    EXPECT_EQ (voiceIndexPlaying (*synth, 60), 0);
    EXPECT_EQ (synth->getVoice (0).age, 0);
    EXPECT_EQ (synth->getVoice (0).time, 0.0);
    EXPECT_FLOAT_EQ (synth->getVoice (0).velocity, 50.0f / 127.0f);
    EXPECT_EQ (synth->getVoice (1).age, 500);

    // A released note still fading out is restarted too, held again.
    synth->noteOff (64);
    // 100 samples are about 2 ms, while a released keys note takes about 0.84 s to fade, so voice
    // 1 is still active when its note returns.
    renderSamples (*synth, 100);
    ASSERT_TRUE (synth->getVoice (1).active);
    synth->noteOn (64, 100);
    EXPECT_EQ (synth->getNumActiveVoices(), 2);
    EXPECT_TRUE (synth->getVoice (1).held);
    EXPECT_FLOAT_EQ (synth->getVoice (1).release, 1.0f);
}

TEST (SynthVoices, VelocityIsClampedAndZeroIsANoteOff)
{
    auto synth = makeSynth();
    synth->noteOn (60, 0);
    EXPECT_EQ (synth->getNumActiveVoices(), 0);

    synth->noteOn (60, 300);
    EXPECT_FLOAT_EQ (synth->getVoice (0).velocity, 1.0f);

    synth->noteOn (60, 0);
    EXPECT_FALSE (synth->getVoice (0).held);
    EXPECT_EQ (synth->getNumActiveVoices(), 1); // released, still fading
}

TEST (SynthVoices, SoundChangesOnlyAffectVoicesStartedAfterwards)
{
    auto synth = makeSynth (arpsynth::bell);
    synth->noteOn (60, 100);
    synth->setSound (arpsynth::pluck);
    synth->noteOn (62, 100);
    // Out-of-range sounds are clamped, not ignored: if 99 were ignored, the next voice would still
    // be a pluck.
    synth->setSound (99);
    synth->noteOn (64, 100);
    synth->setSound (-3);
    synth->noteOn (65, 100);

    EXPECT_EQ (synth->getVoice (0).sound, arpsynth::bell);
    EXPECT_EQ (synth->getVoice (1).sound, arpsynth::pluck);
    EXPECT_EQ (synth->getVoice (2).sound, arpsynth::bell); // 99 clamps to the last sound
    EXPECT_EQ (synth->getVoice (3).sound, arpsynth::keys);
}

TEST (SynthVoices, MidiMessagesMapOntoNotesAndReleases)
{
    struct Case
    {
        const char* name;
        uint8_t bytes[3];
        bool releasesNote60;
        bool releasesEveryVoice;
    };

    // The low four bits of a note or controller status are the channel, which the synth does not
    // tell apart. The system message carries 60 as its second byte, so it would release that note
    // if its status were mistaken for a note-off.
    const Case cases[] = {
        { "note-off on another channel", { 0x85, 60, 64 }, true, false },
        { "note-on with velocity 0", { 0x93, 60, 0 }, true, false },
        { "note-off for a note not sounding", { 0x80, 61, 0 }, false, false },
        { "all notes off on channel 5", { 0xb4, 123, 0 }, true, true },
        { "all sound off", { 0xb0, 120, 0 }, true, true },
        { "another controller", { 0xb0, 7, 0 }, false, false },
        { "pitch bend", { 0xe0, 0, 64 }, false, false },
        { "system message", { 0xf8, 60, 0 }, false, false },
    };

    for (const auto& c : cases)
    {
        auto synth = makeSynth (arpsynth::softPad);
        synth->noteOn (60, 100);
        synth->noteOn (64, 100);
        synth->handleMidi (c.bytes, 3);

        EXPECT_EQ (! synth->getVoice (0).held, c.releasesNote60) << c.name;
        EXPECT_EQ (! synth->getVoice (1).held, c.releasesEveryVoice) << c.name;
        // Nothing is rendered after the message, so a lower count could only come from a voice
        // that was cut.
        EXPECT_EQ (synth->getNumActiveVoices(), 2) << c.name; // releases fade, they do not cut
    }

    auto synth = makeSynth();
    const uint8_t noteOn[] = { 0x9f, 72, 90 };
    synth->handleMidi (noteOn, 2); // too short: ignored
    EXPECT_EQ (synth->getNumActiveVoices(), 0);
    synth->handleMidi (noteOn, 3);
    EXPECT_EQ (voiceIndexPlaying (*synth, 72), 0);
}

TEST (SynthVoices, SilencingCutsEveryVoiceAtOnce)
{
    auto synth = makeSynth();
    synth->noteOn (60, 100);
    synth->noteOn (67, 100);
    renderSamples (*synth, 100);
    synth->silenceAllVoices();
    // No render call comes before this check, so the voices must be freed by the call itself,
    // unlike a release, which needs rendering to fade out.
    EXPECT_EQ (synth->getNumActiveVoices(), 0);
}
