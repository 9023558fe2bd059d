/*
 * Checks how a play position on the host's timeline becomes the chord that is played. A listener
 * is given synthetic beats through analyseBeat, then chordSource is asked about one position at a
 * time. The user's fixes go in through the shared fields, and the heard timeline, its change
 * counter and the current half bar come back through them. These fields carry over from call to
 * call within a test, so the order of the playAt calls matters. The last test needs no listener
 * and checks how a reading's notes become a bit set.
 */
#include "ListenerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace listentest;

namespace
{
// An id is root * 5 + quality, with C as root 0: A minor is 9 * 5 + 1 = 46, F major 5 * 5 + 0 =
// 25.
constexpr int cMajor = 0, aMinor = 46, gMajor = 35, fMajor = 25;

/** A listener that has heard C major on half bars 0..7. */
std::unique_ptr<listen::Listener> listenerHearingC()
{
    auto listener = makeListener (48000.0);
    const auto c = magnitudesForChroma (chromaOf ({ 0, 4, 7 }));
    // Two beats make a half bar, so beats 0..15 fill half bars 0..7. The fallback test counts its
    // distances from half bar 7.
    for (int beat = 0; beat < 16; ++beat)
        analyseBeat (*listener, beat, c);
    return listener;
}

listen::Listener::PlayedChord
playAt (listen::Listener& listener, FakeProcessorFields& fields, double tick, bool known = true)
{
    listen::Listener::PlayPosition at;
    at.known = known;
    at.tick = tick;
    return listener.chordSource (at, fields.shared());
}
} // namespace

TEST (ListenerChordSource, SpotFixesWinOverWholeSongFixes)
{
    auto listener = listenerHearingC();
    FakeProcessorFields fields;
    fields.scFix[cMajor].store (aMinor); // C -> Am for the whole song
    // The highest chord id is 11 * 5 + 4 = 59, which leaves 60 free for "as heard". It also
    // overrides the whole-song fix, so half bar 4 plays C and not Am.
    fields.spotFix[4].store (60);        // half bar 4: as heard
    fields.spotFix[5].store (gMajor);    // half bar 5: G
    fields.spotFix[20].store (fMajor);   // half bar 20: F, though nothing is heard there
    fields.spotFix[6].store (61);        // out of range: no pick

    const struct
    {
        int half, heard, played;
    } cases[] = {
        { 3, cMajor, aMinor }, { 4, cMajor, cMajor }, { 5, cMajor, gMajor }, { 6, cMajor, aMinor }, { 20, -1, fMajor },
    };
    for (const auto& k : cases)
    {
        // A half bar is 960 ticks, so half bar 3 is asked for at tick 3380.
        const auto chord = playAt (*listener, fields, k.half * 960.0 + 500.0);
        // Fixes change only what is played; the heard id stays C, or -1 where nothing was heard.
        EXPECT_EQ (chord.heardId, k.heard) << "half " << k.half;
        EXPECT_EQ (chord.playedId, k.played) << "half " << k.half;
        // The notes must follow the played id, or a fix would change the label and leave the
        // sound.
        EXPECT_EQ (chord.reading.id(), k.played) << "half " << k.half;
        EXPECT_EQ (fields.currentHalf.load(), k.half);
    }
}

TEST (ListenerChordSource, EachHalfBarIsWrittenOnceAQuarterOfTheWayIn)
{
    auto listener = listenerHearingC();
    FakeProcessorFields fields;

    playAt (*listener, fields, 2 * 960.0 + 100.0);
    EXPECT_EQ (fields.heard[2].load(), -1); // not yet 240 ticks in
    EXPECT_EQ (fields.heardChangeCount.load(), 0);

    playAt (*listener, fields, 2 * 960.0 + 240.0);
    EXPECT_EQ (fields.heard[2].load(), cMajor);
    EXPECT_EQ (fields.heardChangeCount.load(), 1);
    // The half just written is remembered here, which is why the call at 700 ticks leaves the
    // entry alone.
    EXPECT_EQ (fields.lastHeardHalf, 2);

    fields.heard[2].store (7); // someone else's value: this run does not write the half again
    playAt (*listener, fields, 2 * 960.0 + 700.0);
    EXPECT_EQ (fields.heard[2].load(), 7);
    EXPECT_EQ (fields.heardChangeCount.load(), 1);
}

TEST (ListenerChordSource, ARestartMarksEarlierEntriesUntilHeardAgain)
{
    auto listener = listenerHearingC();
    FakeProcessorFields fields;
    playAt (*listener, fields, 300.0);
    ASSERT_EQ (fields.heard[0].load(), cMajor);
    ASSERT_EQ (fields.heardChangeCount.load(), 1);

    // The processor's host-start step.
    fields.heardGeneration.fetch_add (1);
    // Without this reset half bar 0 would still count as written, and the entry would keep its old
    // generation.
    fields.lastHeardHalf = -1;

    playAt (*listener, fields, 300.0);
    EXPECT_EQ (fields.heard[0].load(), cMajor);
    // Each entry carries the generation that wrote it, here 0 before the restart and 1 after, so
    // leftovers can be told from this run's values.
    EXPECT_EQ (fields.heardGen[0].load(), 1);
    EXPECT_EQ (fields.heardChangeCount.load(), 2); // same chord, newer run
}

TEST (ListenerChordSource, NothingHeardFallsBackToTheLastDecidedHalfWithinEight)
{
    auto listener = listenerHearingC(); // half bars 0..7
    FakeProcessorFields fields;
    EXPECT_EQ (playAt (*listener, fields, 10 * 960.0 + 300.0).heardId, cMajor); // 3 halves later
    EXPECT_EQ (playAt (*listener, fields, 15 * 960.0 + 300.0).heardId, cMajor); // 8 halves after half 7
    EXPECT_EQ (playAt (*listener, fields, 16 * 960.0 + 300.0).heardId, -1);     // 9: too far
    EXPECT_EQ (playAt (*listener, fields, 16 * 960.0 + 300.0).reading.count, 0);
}

TEST (ListenerChordSource, StoppedHostPlaysTheCurrentReadingAndWritesNoTimeline)
{
    auto listener = listenerHearingC();
    FakeProcessorFields fields;
    // A leftover half bar, so the -1 expected below must come from this call.
    fields.currentHalf.store (12);
    const auto chord = playAt (*listener, fields, 0.0, false);
    EXPECT_EQ (chord.playedId, cMajor);
    EXPECT_EQ (fields.currentHalf.load(), -1);
    EXPECT_EQ (fields.heardChangeCount.load(), 0);
    EXPECT_EQ (fields.heard[0].load(), -1);
}

TEST (ListenerChordSource, PositionsOutsideTheTimelineAreSafe)
{
    auto listener = listenerHearingC();
    FakeProcessorFields fields;
    fields.scFix[cMajor].store (aMinor);

    // Latency before the song's start: no half bar, nothing written.
    auto chord = playAt (*listener, fields, -700.0);
    // Tick -700 lies in half bar -1 and -5000 in half bar -6, but both are reported as -1.
    EXPECT_EQ (fields.currentHalf.load(), -1);
    EXPECT_EQ (chord.heardId, -1);
    chord = playAt (*listener, fields, -5000.0);
    EXPECT_EQ (fields.currentHalf.load(), -1);

    // Beyond half bar 1023: shown, not written, the whole-song fix still applies.
    auto far = makeListener (48000.0);
    const auto c = magnitudesForChroma (chromaOf ({ 0, 4, 7 }));
    // Beats 3000 and 3001 are the two beats of half bar 1500.
    analyseBeat (*far, 3000, c);
    analyseBeat (*far, 3001, c);
    chord = playAt (*far, fields, 1500 * 960.0 + 300.0);
    EXPECT_EQ (fields.currentHalf.load(), 1500);
    EXPECT_EQ (chord.heardId, cMajor);
    EXPECT_EQ (chord.playedId, aMinor);
    EXPECT_EQ (fields.heardChangeCount.load(), 0);

    playAt (*far, fields, 1e300);
    // Neither value fits an integer half bar, and converting it unchecked is undefined in C++. The
    // field held 1500 before these two calls, so the -1 was written by them.
    playAt (*far, fields, std::nan (""));
    EXPECT_EQ (fields.currentHalf.load(), -1);
}

TEST (ListenerChordSource, NotesGoIntoTheBlocksNoteSet)
{
    listen::Listener::PlayedChord chord;
    chord.reading = listen::readingOfId (7 * 5 + 2); // G7: 55 59 62 65
    uint64_t bits[2] = { 0, 0 };
    chord.addTo (bits);
    // Note n is bit n % 64 of word n / 64, so 65 goes to bit 1 of the second word.
    EXPECT_EQ (bits[0], (uint64_t (1) << 55) | (uint64_t (1) << 59) | (uint64_t (1) << 62));
    EXPECT_EQ (bits[1], uint64_t (1) << (65 - 64));

    chord.reading.notes[0] = 200; // clamped, never out of the set
    uint64_t clamped[2] = { 0, 0 };
    chord.addTo (clamped);
    // 200 becomes 127, the top bit of the second word. Unclamped, 200 / 64 = 3 would index past
    // the two words.
    EXPECT_NE (clamped[1] & (uint64_t (1) << 63), 0u);
}
