/*
 * Sends raw MIDI into a whole processor and compares what comes out of the same block. Table rows
 * are sequences of blocks run against one fresh host, so keys, pedals and echoes carry over from
 * step to step, and both sides are compared as short text lines. The tests after the table look at
 * state that outlives a block: the chord, the latch, the channel of generated notes and the clock
 * that runs while keys are held.
 */
#include "BlockHarness.h"

#include <string>

using namespace blocktest;

namespace
{
/** A message as text: "on 1 60 50 @5", "off 1 60 @5", "cc 1 64 0 @0", "raw f0.. @3". */
std::string text (const Msg& m)
{
    const auto at = " @" + std::to_string (m.pos);
    const auto ch = std::to_string (m.channel());
    if (m.isNoteOn())
        return "on " + ch + " " + std::to_string (m.d1) + " " + std::to_string (m.d2) + at;
    if (m.isNoteOff())
        return "off " + ch + " " + std::to_string (m.d1) + at;
    if ((m.status & 0xf0) == 0xb0)
        return "cc " + ch + " " + std::to_string (m.d1) + " " + std::to_string (m.d2) + at;
    // Other messages show the whole status byte in decimal and their length, not their data: the
    // 12-byte sysex at sample 2 becomes "raw 240 x12 @2".
    return "raw " + std::to_string (m.status) + " x" + std::to_string (m.size) + at;
}

std::vector<std::string> texts (const std::vector<Msg>& out)
{
    std::vector<std::string> t;
    for (const auto& m : out)
        t.push_back (text (m));
    return t;
}

// The input of one block and the exact messages, in order, that the block must give.
struct Step
{
    std::vector<In> input;
    std::vector<std::string> output;
    bool bypassed = false;
};

struct Case
{
    const char* what;
    bool thru;
    float level;
    std::vector<Step> steps;
};

// Takes the bytes as they are, so a row can send a bad data byte or a note-on cut to two bytes.
In raw (int pos, std::vector<uint8_t> bytes) { return { pos, std::move (bytes) }; }

const std::vector<Case>& cases()
{
    // In the first row half of 100, 1, 5 and 7 is 50, 0.5, 2.5 and 3.5. Ties go to the even
    // number, giving 0, 2 and 4, and the 0 is raised to 1, because a note-on with velocity 0 would
    // mean a note-off. In the pedal rows the note-off comes before the pedal's own controller at
    // the same offset, and a key pressed again under the pedal takes its note back, so the pedal
    // coming up no longer ends it.
    static const std::vector<Case> all = {
        { "thru velocity rounds half to even",
          true,
          0.5f,
          { { { noteOnIn (0, 1, 60, 100), noteOnIn (1, 1, 61, 1), noteOnIn (2, 1, 62, 5), noteOnIn (3, 1, 63, 7) },
              { "on 1 60 50 @0", "on 1 61 1 @1", "on 1 62 2 @2", "on 1 63 4 @3" } } } },
        { "thru at full level keeps 127", true, 1.0f, { { { noteOnIn (4, 3, 60, 127) }, { "on 3 60 127 @4" } } } },
        { "thru off passes controllers only",
          false,
          1.0f,
          { { { noteOnIn (0, 1, 60, 100), ccIn (1, 1, 1, 20), noteOffIn (2, 1, 60) }, { "cc 1 1 20 @1" } } } },
        { "the pedal holds an echo until it comes up, released at its offset",
          true,
          1.0f,
          { { { ccIn (0, 1, 64, 127), noteOnIn (1, 1, 60, 90), noteOffIn (2, 1, 60) },
              { "cc 1 64 127 @0", "on 1 60 90 @1" } },
            { { ccIn (10, 1, 64, 0) }, { "off 1 60 @10", "cc 1 64 0 @10" } } } },
        { "a key pressed again under the pedal owns its note",
          true,
          1.0f,
          { { { ccIn (0, 1, 64, 127), noteOnIn (1, 1, 60, 90), noteOffIn (2, 1, 60), noteOnIn (3, 1, 60, 80) },
              { "cc 1 64 127 @0", "on 1 60 90 @1", "off 1 60 @3", "on 1 60 80 @3" } },
            { { ccIn (10, 1, 64, 0) }, { "cc 1 64 0 @10" } },
            { { noteOffIn (5, 1, 60) }, { "off 1 60 @5" } } } },
        { "two pedals: one coming up releases nothing",
          true,
          1.0f,
          { { { ccIn (0, 1, 64, 127), ccIn (0, 2, 64, 127), noteOnIn (1, 1, 60, 90), noteOffIn (2, 1, 60) },
              { "cc 1 64 127 @0", "cc 2 64 127 @0", "on 1 60 90 @1" } },
            { { ccIn (3, 1, 64, 0) }, { "cc 1 64 0 @3" } },
            { { ccIn (4, 2, 64, 0) }, { "off 1 60 @4", "cc 2 64 0 @4" } } } },
        { "controller 121 empties the sustain but leaves pedal-held echoes to the next release",
          true,
          1.0f,
          { { { ccIn (0, 1, 64, 127), noteOnIn (1, 1, 60, 90), noteOffIn (2, 1, 60), ccIn (3, 1, 121, 0) },
              { "cc 1 64 127 @0", "on 1 60 90 @1", "cc 1 121 0 @3" } },
            { { ccIn (6, 1, 64, 0) }, { "off 1 60 @6", "cc 1 64 0 @6" } } } },
        { "a repeated note-on is preceded by a note-off",
          true,
          1.0f,
          { { { noteOnIn (0, 1, 60, 90), noteOnIn (5, 1, 60, 70) },
              { "on 1 60 90 @0", "off 1 60 @5", "on 1 60 70 @5" } },
            { { noteOffIn (1, 1, 60) }, { "off 1 60 @1" } } } },
        { "orphan note-offs are dropped", true, 1.0f, { { { noteOffIn (0, 1, 61), raw (1, { 0x90, 62, 0 }) }, {} } } },
        { "controller 123 forgets only its own channel's echoes",
          true,
          1.0f,
          { { { noteOnIn (0, 1, 60, 90), noteOnIn (0, 2, 62, 90), ccIn (4, 1, 123, 0) },
              { "on 1 60 90 @0", "on 2 62 90 @0", "cc 1 123 0 @4" } },
            { { noteOffIn (1, 1, 60), noteOffIn (2, 2, 62) }, { "off 2 62 @2" } } } },
        { "invalid data bytes and short notes are dropped, sysex and other messages pass",
          true,
          1.0f,
          { { { raw (0, { 0x90, 0xc8, 0x64 }),
                raw (0, { 0x80, 0xff, 0x00 }),
                raw (0, { 0xb0, 0x80, 0x80 }),
                raw (1, { 0x90, 60 }),
                raw (2, { 0xf0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xf7 }),
                raw (3, { 0xe0, 0, 64 }),
                raw (4, { 0xc0, 5 }) },
              { "raw 240 x12 @2", "raw 224 x3 @3", "raw 192 x2 @4" } } } },
    };
    return all;
}
} // namespace

TEST (MidiInputTable, InputToOutput)
{
    for (const auto& c : cases())
    {
        Host h;
        h.page.thru = c.thru;
        h.page.thruLevel = c.level;
        h.resend();
        int index = 0;
        for (const auto& step : c.steps)
        {
            // The buffer carries input and can also hold the last block's output, which must go
            // before new input is added.
            h.midi.clear();
            for (const auto& m : step.input)
                h.midi.addEvent (m.bytes.data(), (int) m.bytes.size(), m.pos);
            // Only the process call is counted; building the messages and the texts allocates
            // freely outside it.
            const auto counts = countAudioThreadWork (
                [&]
                {
                    if (step.bypassed)
                        h.p.processBlockBypassed (h.audio, h.midi);
                    else
                        h.p.processBlock (h.audio, h.midi);
                });
            if (AudioThreadGuard::allocationCountingAvailable())
                EXPECT_EQ (counts.allocations, 0u) << c.what;
            EXPECT_EQ (counts.locks, 0u) << c.what;
#if TAROVIN_INSTRUMENT
            // In this build the processor leaves the host's buffer empty, and the output is read
            // through lastBlockMidi instead.
            const auto out = messagesOf (h.p.lastBlockMidi());
            EXPECT_TRUE (h.midi.isEmpty());
#else
            const auto out = messagesOf (h.midi);
#endif
            EXPECT_EQ (texts (out), step.output) << c.what << ", block " << index;
            ++index;
        }
    }
}

TEST (MidiInput, ThePedalKeepsAReleasedKeyInTheChord)
{
    Host h;
    h.block ({ ccIn (0, 1, 64, 127), noteOnIn (1, 1, 60, 90), noteOffIn (2, 1, 60) });
    // Bit n of word 0 stands for note n, so note 60 is bit 60.
    EXPECT_EQ (h.p.chordNotes[0].load(), 1ull << 60);
    EXPECT_EQ (h.p.chordNow.load(), 1);
    h.block ({ ccIn (0, 1, 64, 0) });
    EXPECT_TRUE (heldOf (h.p).empty());
    EXPECT_EQ (h.p.chordNow.load(), 0);
}

TEST (MidiInput, GeneratedNotesFollowTheLastNoteOnsChannel)
{
    Host h;
    h.publishEvents (0, { event (0, 0, 100), event (240, 1, 100), event (480, 2, 100), event (720, 0, 100) });
    // Three keys but one note-on: the event at tick 0 falls in this block, and the keys themselves
    // aren't echoed.
    const auto first =
        noteOns (h.block ({ noteOnIn (0, 5, 60, 100), noteOnIn (0, 5, 64, 100), noteOnIn (0, 5, 67, 100) }));
    ASSERT_EQ (first.size(), 1u);
    EXPECT_EQ (first[0].channel(), 5);
    // The status 0x96 is a note-on on channel 7, so the loop below would see 7 if it counted as a
    // key press.
    h.block ({ raw (0, { 0x96, 70, 0 }) }); // velocity 0 is a note-off: no channel change

    int generated = 0;
    // Runs long enough to reach later events; the check on the count afterwards keeps the loop
    // from passing with no notes at all.
    for (int b = 0; b < 80; ++b)
        for (const auto& m : h.block())
            if (m.isNoteOn())
            {
                EXPECT_EQ (m.channel(), 5);
                ++generated;
            }
    EXPECT_GT (generated, 0);

    // A stop reaches the channel the notes went out on.
    h.p.stopRequest.store (1);
    int stops = 0;
    for (const auto& m : h.block())
        stops += m.isController (123) && m.channel() == 5 ? 1 : 0;
    EXPECT_EQ (stops, 1);
}

TEST (MidiInput, LatchKeepsTheChordUntilReplacedOrCleared)
{
    Host h;
    h.page.latch = true;
    h.resend();
    h.block ({ noteOnIn (0, 1, 60, 100), noteOnIn (0, 1, 64, 100) });
    h.block ({ noteOffIn (0, 1, 60), noteOffIn (0, 1, 64) });
    EXPECT_TRUE (heldOf (h.p) == notes ({ 60, 64 }));
    // chordNow follows the keys and the pedal, not the latch, so it reads 0 while the latched
    // chord is still held.
    EXPECT_EQ (h.p.chordNow.load(), 0);

    // A key pressed after all were up starts a new chord in place of the latched one: only bit 62
    // remains.
    h.block ({ noteOnIn (0, 1, 62, 100) });
    h.block ({ noteOffIn (0, 1, 62) });
    EXPECT_EQ (h.p.chordNotes[0].load(), 1ull << 62);

    h.block ({ ccIn (0, 1, 120, 0) }); // all sound off also ends the latch
    EXPECT_TRUE (heldOf (h.p).empty());
}

TEST (MidiInput, HeldKeysWithTheHostStoppedPlayTheOwnClockUntilReleased)
{
    Host h;
    h.publishEvents (0, { event (0, 0, 3000), event (10, 1, 3000) });
    const auto out = h.block ({ noteOnIn (0, 1, 60, 100), noteOnIn (0, 1, 64, 100), noteOnIn (0, 1, 67, 100) });
    EXPECT_EQ (noteOns (out).size(), 2u);
    EXPECT_EQ (h.p.hostPlaying.load(), 0);
    EXPECT_DOUBLE_EQ (h.p.position.load(), 0.0); // the own clock, from tick 0
    EXPECT_EQ (h.p.running.load(), 1);

    const auto off = h.block ({ noteOffIn (0, 1, 60), noteOffIn (0, 1, 64), noteOffIn (0, 1, 67) });
    // Two note-offs for three released keys: they end the generated notes, and the clock stops in
    // the same block, with -1 as its position.
    EXPECT_EQ (noteOffs (off).size(), 2u);
    EXPECT_EQ (h.p.running.load(), 0);
    EXPECT_DOUBLE_EQ (h.p.position.load(), -1.0);
}
