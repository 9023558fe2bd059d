/*
 * Feeds keyboard input to the input state without a processor around it and checks what it keeps:
 * the chord made by keys, pedal and latch, the notes echoed or passed on that still need a
 * note-off, and the channels that have a pedal or output. The Rig joins it to a list of generated
 * notes and an output buffer; its feed call sends messages as one block and returns the output as
 * text, while the state stays for the next call.
 */
#include "Processor/MidiInputState.h"

#include "AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> on (int channel, int note, int velocity = 100)
{
    // Channels are 1 to 16 here and 0 to 15 in the status byte.
    return { (uint8_t) (0x90 + channel - 1), (uint8_t) note, (uint8_t) velocity };
}
std::vector<uint8_t> off (int channel, int note) { return { (uint8_t) (0x80 + channel - 1), (uint8_t) note, 0 }; }
std::vector<uint8_t> cc (int channel, int number, int value)
{
    return { (uint8_t) (0xb0 + channel - 1), (uint8_t) number, (uint8_t) value };
}

/** "on 1 60", "off 2 62", "cc 1 64 0" for every message. */
std::vector<std::string> texts (const juce::MidiBuffer& buffer)
{
    std::vector<std::string> out;
    for (const auto m : buffer)
    {
        const int kind = m.data[0] & 0xf0, ch = (m.data[0] & 0x0f) + 1;
        // Velocity isn't shown, and a note-on with velocity 0 would still read "on".
        const auto head = kind == 0x90 ? "on " : kind == 0x80 ? "off " : kind == 0xb0 ? "cc " : "raw ";
        auto t = head + std::to_string (ch) + " " + std::to_string (m.data[1]);
        if (kind == 0xb0)
            t += " " + std::to_string (m.data[2]);
        out.push_back (t);
    }
    return out;
}

NoteSet set (std::initializer_list<int> notes)
{
    NoteSet s;
    for (int n : notes)
        s.add (n);
    return s;
}

struct Rig
{
    MidiInputState input;
    ActiveNoteList notes;
    juce::MidiBuffer out;
    MidiInputState::Thru thru { true, 1.0f };

    Rig() { out.ensureSize (8192); }

    std::vector<std::string> feed (std::initializer_list<std::vector<uint8_t>> messages)
    {
        juce::MidiBuffer in;
        // All messages share sample 0; the buffer keeps events of equal time in the order they
        // were added.
        for (const auto& m : messages)
            in.addEvent (m.data(), (int) m.size(), 0);
        out.clear();
        const auto counts = countAudioThreadWork ([&] { input.handleMidiInput (in, out, thru, notes); });
        if (AudioThreadGuard::allocationCountingAvailable())
            EXPECT_EQ (counts.allocations, 0u);
        EXPECT_EQ (counts.locks, 0u);
        return texts (out);
    }
};
} // namespace

TEST (MidiInputState, KeysAndThePedalMakeTheKeyboardChord)
{
    Rig r;
    r.thru.on = false;
    r.feed ({ on (1, 60), on (1, 64), cc (1, 64, 127), off (1, 60) });
    EXPECT_TRUE (r.input.keyboardChord() == set ({ 60, 64 })); // 60 is sustained
    EXPECT_TRUE (r.input.held() == set ({ 64 }));

    r.feed ({ cc (1, 64, 0) });
    EXPECT_TRUE (r.input.keyboardChord() == set ({ 64 }));

    // A user stop ignores the keys until resumed; a new key press resumes by itself.
    r.input.stopByUser();
    EXPECT_TRUE (r.input.keyboardChord().empty());
    EXPECT_TRUE (r.input.userStopped());
    // 64 is still down from before the stop but doesn't come back: after the stop, the chord is
    // built from new presses.
    r.feed ({ on (1, 67) });
    EXPECT_FALSE (r.input.userStopped());
    EXPECT_TRUE (r.input.keyboardChord() == set ({ 67 }));
}

TEST (MidiInputState, LatchTable)
{
    struct Case
    {
        NoteSet given;
        bool latchOn;
        NoteSet played;
    };
    MidiInputState input;
    // The steps run in order on one input, since a result can depend on the chord remembered from
    // the steps before.
    const Case steps[] = {
        { set ({ 60, 64 }), true, set ({ 60, 64 }) },
        { NoteSet(), true, set ({ 60, 64 }) }, // released: the latched chord plays on
        { NoteSet(), false, NoteSet() },       // latch off: nothing
        { set ({ 62 }), false, set ({ 62 }) }, // remembered even with latch off
        { NoteSet(), true, set ({ 62 }) },
    };
    int i = 0;
    for (const auto& s : steps)
        EXPECT_TRUE (input.withLatch (s.given, s.latchOn) == s.played) << "step " << i++;

    input.clearChord();
    EXPECT_TRUE (input.withLatch (NoteSet(), true).empty());
}

TEST (MidiInputState, AllNotesOffSilencesTheListAndForgetsOnlyItsChannel)
{
    Rig r;
    arp::Note n;
    n.pitch = 72;
    n.dur = 1000;
    const BlockTiming timing { 64, 0.0, 1.0 };
    // A generated note on channel 3, where no key is pressed, shows that the controller on channel
    // 1 silences the whole list.
    r.notes.emitNotes (&n, 1, 0.0, 1.0, 0.0, 3, timing, r.out);
    ASSERT_EQ (r.notes.size(), 1);

    EXPECT_EQ (r.feed ({ on (1, 60), on (2, 62), cc (1, 123, 0) }),
               (std::vector<std::string> { "on 1 60", "on 2 62", "off 3 72", "cc 1 123 0" }));
    EXPECT_EQ (r.notes.size(), 0);
    // The chord empties for channel 2's key as well; only the echoes are kept apart by channel.
    EXPECT_TRUE (r.input.keyboardChord().empty());

    // Channel 1's echo is forgotten; channel 2's keeps its note-off.
    EXPECT_EQ (r.feed ({ off (1, 60), off (2, 62) }), (std::vector<std::string> { "off 2 62" }));
}

TEST (MidiInputState, BypassTracksNotesPassedOnPerChannel)
{
    MidiInputState input;
    juce::MidiBuffer in;
    for (const auto& m : { on (1, 60), on (2, 62), cc (1, 123, 0), on (3, 64), off (3, 64) })
        in.addEvent (m.data(), (int) m.size(), 0);
    input.trackBypassed (in);
    // bypassed counts channels from 0, so 0 is channel 1 of the messages above.
    EXPECT_FALSE (input.bypassed (0).has (60));
    EXPECT_TRUE (input.bypassed (1).has (62));
    EXPECT_FALSE (input.bypassed (2).has (64));
    EXPECT_TRUE (input.held() == set ({ 60, 62 })); // keys stay held through a bypass
}

TEST (MidiInputState, PedalOffReachesPedalNoteAndOutputChannels)
{
    Rig r;
    r.thru.on = false;
    r.feed ({ cc (2, 64, 127), on (5, 60) }); // output channel 5
    EXPECT_EQ (r.input.outputChannel(), 5);
    r.out.clear();
    // Bit 8 is channel 9. With the pedal seen on 2 and output on 5, three channels get a pedal-up,
    // each once and in rising order.
    r.input.pedalOff (r.out, uint16_t (1u << 8)); // a note went out on channel 9
    EXPECT_EQ (texts (r.out), (std::vector<std::string> { "cc 2 64 0", "cc 5 64 0", "cc 9 64 0" }));
    EXPECT_FALSE (r.input.hasPedal());
}
