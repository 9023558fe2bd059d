#include "BlockHarness.h"

using namespace blocktest;

TEST (Bypass, EndsEverythingStartedAndKeepsTheHeldChord)
{
    Host h;
    h.page.thru = true;
    h.publishEvents (0, { event (0, 0, 5000), event (5, 2, 5000) });
    const auto started = h.block (
        { ccIn (0, 1, 64, 127), noteOnIn (0, 1, 60, 100), noteOnIn (0, 1, 64, 100), noteOnIn (0, 1, 67, 100) });
    const size_t echoes = 3;
    ASSERT_GT (noteOns (started).size(), echoes); // generated notes start beside the echoes

    const auto out = h.block ({ noteOnIn (3, 1, 74, 90) }, true);
    int offsAtZero = 0, sustainOffs = 0;
    for (const auto& m : out)
    {
        if (m.isNoteOff() && m.pos == 0)
            ++offsAtZero;
        if (m.isController (64) && m.d2 == 0)
            ++sustainOffs;
    }
#if TAROVIN_INSTRUMENT
    // The instrument's bypassed block is silent and hands nothing on.
    juce::ignoreUnused (offsAtZero, sustainOffs);
    EXPECT_EQ (h.p.voicesSounding.load(), 0);
#else
    // Every generated note and echo has its note-off; only the note passed on is on.
    EXPECT_GE (offsAtZero, 3);
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 128; ++n)
            EXPECT_EQ (h.sounding[(size_t) c].has (n), c == 0 && n == 74) << c << " " << n;
    EXPECT_EQ (sustainOffs, 1);
    ASSERT_FALSE (out.empty());
    EXPECT_TRUE (out.back().isNoteOn() && out.back().d1 == 74 && out.back().d2 == 90); // passed on, not echoed
    EXPECT_EQ (h.soundingCount(), 1);                                                  // nothing generated sounds
#endif
    EXPECT_EQ (h.p.running.load(), 0);
    EXPECT_DOUBLE_EQ (h.p.position.load(), -1.0);

    // After the bypass the chord is still held, and the note passed on keeps its note-off.
    const auto after = h.block ({ noteOffIn (7, 1, 74) });
    EXPECT_TRUE (heldOf (h.p) == notes ({ 60, 64, 67 })); // the keys held, so the chord
    bool passedOff = false;
    for (const auto& m : after)
        passedOff = passedOff || (m.isNoteOff() && m.d1 == 74 && m.pos == 7);
#if TAROVIN_INSTRUMENT
    juce::ignoreUnused (passedOff);
#else
    EXPECT_TRUE (passedOff);
#endif
    EXPECT_EQ (h.p.running.load(), 1);
}

TEST (Bypass, AllNotesOffDuringBypassForgetsOnlyItsChannel)
{
    // The instrument's stream forgets every note at a bypass, so only the MIDI effect
    // shows which notes passed on still get their note-off; the input state's own tests
    // cover both editions.
    Host h;
    h.block ({ noteOnIn (0, 1, 60, 90), noteOnIn (0, 2, 62, 90), ccIn (4, 1, 123, 0) }, true);
    h.block ({ noteOffIn (1, 1, 60), noteOffIn (1, 2, 62) });
#if ! TAROVIN_INSTRUMENT
    ASSERT_EQ (h.out.size(), 1u);
    EXPECT_TRUE (h.out[0].isNoteOff() && h.out[0].channel() == 2 && h.out[0].d1 == 62);
    // Passed on once, the note is forgotten: a second note-off goes nowhere.
    EXPECT_TRUE (h.block ({ noteOffIn (1, 2, 62) }).empty());
#endif
}
