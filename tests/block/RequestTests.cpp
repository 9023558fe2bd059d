#include "BlockHarness.h"

using namespace blocktest;

namespace
{
int countControllers (const std::vector<Msg>& out, int number, int channel = -1)
{
    int n = 0;
    for (const auto& m : out)
        if (m.isController (number) && (channel < 0 || m.channel() == channel))
            ++n;
    return n;
}
} // namespace

TEST (Requests, StopSilencesEveryUsedChannelOnceAndHoldsThePageNotesBack)
{
    Host h;
    h.publishProg ({ { 0, { note (0, 10000, 60), note (200, 10000, 62) } } });
    h.head.playing = true;
    h.block ({ noteOnIn (0, 3, 40, 90) }); // generated notes follow to channel 3
    h.runUntil (300.0);
    ASSERT_EQ (h.soundingCount(), 2);

    h.p.stopRequest.store (1);
    const auto out = h.block();
    EXPECT_EQ (h.p.stopRequest.load(), 0);
    ASSERT_GE (out.size(), 4u);
    EXPECT_TRUE (out[0].isNoteOff() && out[0].channel() == 3 && out[0].pos == 0);
    EXPECT_TRUE (out[1].isNoteOff() && out[1].channel() == 3 && out[1].pos == 0);
    EXPECT_EQ (countControllers (out, 123, 3), 1);
    EXPECT_EQ (countControllers (out, 123), 1);
    EXPECT_EQ (countControllers (out, 64, 3), 1); // pedalOff on the output channel
    EXPECT_EQ (h.soundingCount(), 0);
    EXPECT_EQ (h.p.running.load(), 0);
    EXPECT_DOUBLE_EQ (h.p.position.load(), -1.0);

    // Taken once: the next block sends nothing, and the page's notes stay silent.
    EXPECT_TRUE (h.block().empty());
    EXPECT_EQ (h.p.running.load(), 0);

    // A key press ends the hold, from its own block on.
    h.block ({ noteOnIn (10, 3, 41, 90) });
    EXPECT_EQ (h.p.running.load(), 1);
    h.block();
    EXPECT_EQ (h.p.running.load(), 1);
}

TEST (Requests, StopReachesTheChannelANoteWasReallySentOn)
{
    // The channel of the last key pressed, 0 for none; channels outside 1..16 are
    // clamped by the emission itself (its own table, in tests/processor).
    struct Case
    {
        int keyChannel;
        int sentOn;
    };
    for (const auto c : { Case { 0, 1 }, Case { 1, 1 }, Case { 16, 16 }, Case { 5, 5 } })
    {
        Host h;
        h.publishProg ({ { 0, { note (0, 10000, 60) } } });
        if (c.keyChannel != 0)
        {
            h.block ({ noteOnIn (0, c.keyChannel, 40, 90), noteOffIn (1, c.keyChannel, 40) });
            ASSERT_TRUE (noteOns (h.out).empty());
        }
        h.head.playing = true;
        h.seekTick (0.0);
        const auto first = noteOns (h.block());
        ASSERT_EQ (first.size(), 1u);
        EXPECT_EQ (first[0].channel(), c.sentOn);

        h.p.stopRequest.store (1);
        const auto out = h.block();
        EXPECT_EQ (countControllers (out, 123, c.sentOn), 1) << c.keyChannel;
        EXPECT_EQ (countControllers (out, 123), 1) << c.keyChannel;
    }
}

TEST (Requests, ClearChordAndResetAreTakenOnce)
{
    Host h;
    h.publishEvents (0, { event (0, 0), event (480, 1), event (960, 2) });
    h.page.latch = true;
    h.resend();
    h.block ({ noteOnIn (0, 1, 60, 100), noteOnIn (0, 1, 64, 100), noteOnIn (0, 1, 67, 100) });
    h.block ({ noteOffIn (0, 1, 60), noteOffIn (0, 1, 64), noteOffIn (0, 1, 67) });
    EXPECT_TRUE (heldOf (h.p) == notes ({ 60, 64, 67 })); // latched
    EXPECT_EQ (h.p.chordNow.load(), 0);
    EXPECT_EQ (h.p.running.load(), 1);

    h.p.clearChordRequest.store (1);
    h.block();
    EXPECT_EQ (h.p.clearChordRequest.load(), 0);
    EXPECT_TRUE (heldOf (h.p).empty());
    EXPECT_EQ (h.p.running.load(), 0);

    // A reset (asked for by prepareToPlay, a state restore or the host's start) forgets
    // the key at the next block, once.
    EXPECT_NE (h.p.keyWord.load(), 0);
    h.p.prepareToPlay (h.rate, h.blockSize);
    h.block();
    EXPECT_EQ (h.p.keyWord.load(), 0);
    h.p.keyWord.store (-5);
    h.block();
    EXPECT_EQ (h.p.keyWord.load(), -5) << "taken once";

    // The render cache goes with it: the same chord, slot and snapshot render again and
    // publish their key, where before the reset they were a hit.
    const auto chord = { noteOnIn (0, 1, 60, 100), noteOnIn (0, 1, 64, 100), noteOnIn (0, 1, 67, 100) };
    h.block (chord);
    const int key = h.p.keyWord.load();
    ASSERT_NE (key, -5);
    h.p.keyWord.store (-5);
    h.block();
    ASSERT_EQ (h.p.keyWord.load(), -5) << "a hit publishes nothing";
    h.p.prepareToPlay (h.rate, h.blockSize);
    h.block();
    EXPECT_EQ (h.p.running.load(), 1);
    EXPECT_EQ (h.p.keyWord.load(), key); // formed again from no remembered key
}

TEST (Requests, WorstCaseStopFitsTheReservedBuffers)
{
    Host h;
    h.page.thru = true;
    h.resend();

    // Every note of every channel echoed and sounding: 2048 echoes. The last channel
    // played is 16, so the generated notes start there.
    for (int c = 1; c <= 16; ++c)
    {
        h.midi.clear();
        for (int n = 0; n < 128; ++n)
        {
            const auto m = noteOnIn (n, c, n, 100);
            h.midi.addEvent (m.bytes.data(), 3, m.pos);
        }
        const auto counts = countAudioThreadWork ([&] { h.p.processBlock (h.audio, h.midi); });
        if (AudioThreadGuard::allocationCountingAvailable())
            ASSERT_EQ (counts.allocations, 0u);
    }

    // A full active note list: 128 pitches on channel 16, then 128 on channel 1.
    std::vector<arp::Note> many;
    for (int n = 0; n < 128; ++n)
        many.push_back (note (0, 10000, n));
    for (int n = 0; n < 128; ++n)
        many.push_back (note (100, 10000, n));
    h.publishProg ({ { 0, many } });
    h.head.playing = true;
    EXPECT_EQ (noteOns (h.block()).size(), 128u);
    // The key's echo, then the second 128: the list is full.
    size_t started = noteOns (h.block ({ noteOnIn (0, 1, 0, 100) })).size();
    for (const auto& heard : h.runUntil (120.0))
        started += heard.msg.isNoteOn() ? 1 : 0;
    ASSERT_EQ (started, 1u + ActiveNoteList::maxActiveNotes - 128u);

    h.p.stopRequest.store (1);
    const auto out = h.block();
    EXPECT_GE (noteOffs (out).size(), 2048u);
    // Everything the receiver had on has received its note-off.
    for (const auto& on : h.sounding)
        EXPECT_TRUE (on.empty());
    EXPECT_EQ (countControllers (out, 123), 16);
}
