#include "ArpCore/NoteSort.h"

#include "Mulberry32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace
{
// Ticks drawn from a small set so that many notes start together; the velocity
// records each note's original place, so stability is visible.
std::vector<arp::Note> randomNotes (int count, uint32_t seed)
{
    Mulberry32 rng (seed);
    const int32_t specials[] = { INT32_MIN, -1, 0, 15350, INT32_MAX };
    std::vector<arp::Note> notes ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        arp::Note& n = notes[(size_t) i];
        n.tick = rng.chance (5) ? specials[rng.between (0, 4)] : 120 * rng.between (0, 40);
        n.pitch = rng.between (24, 108);
        n.vel = i;
    }
    return notes;
}

class NoteSortTest : public ::testing::TestWithParam<int>
{
};

TEST_P (NoteSortTest, MatchesAStableSortByTick)
{
    const int count = GetParam();
    auto notes = randomNotes (count, 1234u + (uint32_t) count);
    auto expected = notes;
    std::stable_sort (
        expected.begin(), expected.end(), [] (const arp::Note& a, const arp::Note& b) { return a.tick < b.tick; });

    arp::sortNotesByTick (notes.data(), count);
    for (int i = 0; i < count; ++i)
    {
        ASSERT_EQ (notes[(size_t) i].tick, expected[(size_t) i].tick) << "at " << i;
        ASSERT_EQ (notes[(size_t) i].vel, expected[(size_t) i].vel) << "at " << i;
        ASSERT_EQ (notes[(size_t) i].pitch, expected[(size_t) i].pitch) << "at " << i;
    }
}

// Within one stack block, at the block edge, and past it (blocks merged in place).
INSTANTIATE_TEST_SUITE_P (Counts,
                          NoteSortTest,
                          ::testing::Values (0, 1, 2, 3, 17, 2047, 2048, 2049, 4096, 5000, 12345));

TEST (NoteSort, AlreadySortedAndReversedLists)
{
    std::vector<arp::Note> up (3000), down (3000);
    for (int i = 0; i < 3000; ++i)
    {
        up[(size_t) i].tick = i / 3;
        up[(size_t) i].vel = i;
        down[(size_t) i].tick = (2999 - i) / 3;
        down[(size_t) i].vel = i;
    }
    arp::sortNotesByTick (up.data(), 3000);
    arp::sortNotesByTick (down.data(), 3000);
    for (int i = 0; i < 3000; ++i)
    {
        ASSERT_EQ (up[(size_t) i].vel, i);
        ASSERT_EQ (down[(size_t) i].tick, i / 3);
        // Equal ticks of the reversed list keep their original order.
        ASSERT_EQ (down[(size_t) i].vel, 2999 - (i / 3) * 3 - 2 + i % 3);
    }
}
} // namespace
