// The core runs on the audio thread: its worst cases must not touch the heap.

#include "ArpCore/Key.h"
#include "ArpCore/NoteSort.h"
#include "ArpCore/Realize.h"
#include "ArpCore/VoiceLeading.h"

#include "Mulberry32.h"
#include "TestChords.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#if ARPCORE_HAS_AUDIO_THREAD_GUARD
# include "AudioThreadGuard.h"
#endif

using namespace testing_arp;

namespace
{
// Fills tones with 0, 1, 2 and so on up to the limit. This relies on chordOfTones leaving
// toneCount at 0 for an empty list; any other start would write past maxChordTones entries.
arp::Chord widestChord()
{
    arp::Chord c = chordOfTones (3, {});
    for (int i = 0; i < arp::maxChordTones; ++i)
        c.tones[c.toneCount++] = i;
    return c;
}

std::vector<arp::Ev> fullEventList (uint32_t seed, bool withCounted)
{
    Mulberry32 rng (seed);
    std::vector<arp::Ev> evs ((size_t) arp::maxEventsPerList);
    for (auto& e : evs)
    {
        e.bar = rng.between (0, 7);
        e.t = e.bar * arp::ticksPerBar + rng.between (0, arp::ticksPerBar - 1);
        e.dur = rng.between (10, 900);
        e.k = rng.between (-30, 120);
        e.pass = rng.chance (20) ? rng.between (-2, 2) : 0;
        e.resolve = rng.chance (20);
        e.tri = withCounted && rng.chance (50);
        e.triFour = e.tri && rng.chance (50);
    }
    return evs;
}

TEST (RealTime, WorstCasesNeverAllocate)
{
#if ARPCORE_HAS_AUDIO_THREAD_GUARD
    // Without counting, a total of zero would prove nothing, so the test is reported as skipped
    // and not as passed.
    if (! AudioThreadGuard::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    // The lists and buffers are built before the counted call, as their own allocations would
    // otherwise be charged to the core.
    const auto plain = fullEventList (1, false);
    const auto counted = fullEventList (2, true);
    const arp::Chord wide = widestChord();
    const arp::Chord other = chordOfTones (8, { 0, 3, 7, 10, 14, 17 });
    auto out = std::make_unique<arp::Note[]> ((size_t) arp::maxEventsPerList);
    auto many = std::make_unique<arp::Note[]> (6000);
    // 7919 shares no factor with 15360, so the 6000 ticks are all different and well out of order:
    // 0, 7919, 478 and so on.
    for (int i = 0; i < 6000; ++i)
        many[(size_t) i].tick = (i * 7919) % 15360;
    int32_t notes[arp::maxChordNotes];
    for (int i = 0; i < arp::maxChordNotes; ++i)
        notes[i] = (i * 37) % 128;
    auto state = std::make_unique<arp::VoiceState>();
    arp::KeyMemory memory;
    std::atomic<uint32_t> word { 0 };

    const AudioThreadCounts counts = countAudioThreadWork (
        [&]
        {
            for (int round = 0; round < 10; ++round)
            {
                arp::formChord (notes, arp::maxChordNotes, memory, 0);
                // The window slides and grows: round 9 reads 12 notes, from index 9 to 20, so
                // maxChordNotes must be at least 21.
                arp::formChord (notes + round, 3 + round, memory, 0);
            }
            arp::realize (plain.data(), arp::maxEventsPerList, wide, 4, out.get(), arp::maxEventsPerList);
            arp::realizeVL (
                *state, plain.data(), arp::maxEventsPerList, wide, 4, out.get(), arp::maxEventsPerList, &word);
            // The same state goes through all three voice-led calls, so the change of chord and
            // the switch to the counted list fall under the count as well.
            arp::realizeVL (
                *state, plain.data(), arp::maxEventsPerList, other, 4, out.get(), arp::maxEventsPerList, &word);
            arp::realizeVL (
                *state, counted.data(), arp::maxEventsPerList, wide, 4, out.get(), arp::maxEventsPerList, &word);
            arp::sortNotesByTick (many.get(), 6000);
            state->clear();
        });
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
#else
    GTEST_SKIP() << "built without the audio-thread guard";
#endif
}
} // namespace
