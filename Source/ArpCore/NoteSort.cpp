#include "ArpCore/NoteSort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace arp
{

namespace
{
constexpr int blockSize = maxEventsPerList;
constexpr uint64_t placedFlag = 1ull << 63;

bool earlier (const Note& a, const Note& b)
{
    return a.tick < b.tick;
}

/** Sorts one block: the key holds the tick (order-preserving as unsigned) above the
    original position, so an ordinary sort of the keys is stable. The permutation is
    then applied in place by following its cycles. */
void sortBlock (Note* notes, int count)
{
    uint64_t keys[blockSize];
    for (int i = 0; i < count; ++i)
    {
        const uint32_t orderedTick = (uint32_t) notes[i].tick ^ 0x80000000u;
        keys[i] = ((uint64_t) orderedTick << 32) | (uint32_t) i;
    }
    std::sort (keys, keys + count);

    // keys[i] now names the source position of the note that belongs at i; the tick
    // half is dropped so the top bit can mark places already filled.
    for (int i = 0; i < count; ++i)
        keys[i] &= 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i)
    {
        if ((keys[i] & placedFlag) != 0)
            continue;
        const Note held = notes[i];
        int at = i;
        for (;;)
        {
            const int from = (int) (uint32_t) keys[at];
            keys[at] |= placedFlag;
            if (from == i)
            {
                notes[at] = held;
                break;
            }
            notes[at] = notes[from];
            at = from;
        }
    }
}

/** Stable merge of two adjacent sorted ranges without a buffer (rotation based). */
void mergeInPlace (Note* first, Note* middle, Note* last, std::ptrdiff_t len1, std::ptrdiff_t len2)
{
    while (len1 != 0 && len2 != 0)
    {
        if (len1 + len2 == 2)
        {
            if (earlier (*middle, *first))
                std::iter_swap (first, middle);
            return;
        }

        Note* cut1;
        Note* cut2;
        std::ptrdiff_t len11, len22;
        if (len1 > len2)
        {
            len11 = len1 / 2;
            cut1 = first + len11;
            cut2 = std::lower_bound (middle, last, *cut1, earlier);
            len22 = cut2 - middle;
        }
        else
        {
            len22 = len2 / 2;
            cut2 = middle + len22;
            cut1 = std::upper_bound (first, middle, *cut2, earlier);
            len11 = cut1 - first;
        }

        Note* newMiddle = std::rotate (cut1, middle, cut2);
        // Recurse into the smaller half and loop on the larger, so the depth stays logarithmic.
        if (len11 + len22 < (len1 - len11) + (len2 - len22))
        {
            mergeInPlace (first, cut1, newMiddle, len11, len22);
            first = newMiddle;
            middle = cut2;
            len1 -= len11;
            len2 -= len22;
        }
        else
        {
            mergeInPlace (newMiddle, cut2, last, len1 - len11, len2 - len22);
            last = newMiddle;
            middle = cut1;
            len1 = len11;
            len2 = len22;
        }
    }
}
} // namespace

void sortNotesByTick (Note* notes, int count)
{
    if (notes == nullptr || count < 2)
        return;

    for (int start = 0; start < count; start += blockSize)
        sortBlock (notes + start, std::min (blockSize, count - start));

    for (std::ptrdiff_t width = blockSize; width < count; width *= 2)
    {
        for (std::ptrdiff_t start = 0; start + width < count; start += 2 * width)
        {
            const std::ptrdiff_t mid = start + width;
            const std::ptrdiff_t end = std::min<std::ptrdiff_t> (start + 2 * width, count);
            mergeInPlace (notes + start, notes + mid, notes + end, mid - start, end - mid);
        }
    }
}

} // namespace arp
