#include "ArpCore/NoteSort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace arp
{

namespace
{
constexpr int blockSize = maxEventsPerList;

bool earlier (const Note& a, const Note& b) { return a.tick < b.tick; }

/** Sorts one block by a least-significant-digit radix sort of the note positions
    (stable by nature), one pass per byte of the tick, skipping bytes every note shares;
    then applies the order in place by following its cycles. */
void sortBlock (Note* notes, int count)
{
    auto orderedTick = [notes] (int i) { return (uint32_t) notes[i].tick ^ 0x80000000u; }; // signed order

    uint32_t histogram[4][256] = {};
    for (int i = 0; i < count; ++i)
    {
        const uint32_t key = orderedTick (i);
        for (int d = 0; d < 4; ++d)
            ++histogram[d][(key >> (8 * d)) & 0xFFu];
    }

    uint16_t first[blockSize], second[blockSize];
    uint16_t* from = first;
    uint16_t* to = second;
    for (int i = 0; i < count; ++i)
        first[i] = (uint16_t) i;

    for (int d = 0; d < 4; ++d)
    {
        uint32_t* counts = histogram[d];
        if (counts[(orderedTick (0) >> (8 * d)) & 0xFFu] == (uint32_t) count)
            continue; // every note has this byte: the pass would change nothing

        uint32_t offset = 0;
        for (int b = 0; b < 256; ++b)
        {
            const uint32_t c = counts[b];
            counts[b] = offset;
            offset += c;
        }
        for (int i = 0; i < count; ++i)
        {
            const uint16_t at = from[i];
            to[counts[(orderedTick (at) >> (8 * d)) & 0xFFu]++] = at;
        }
        std::swap (from, to);
    }

    // from[i] names the source position of the note that belongs at i; the top bit marks
    // places already filled.
    constexpr uint16_t placed = 0x8000u;
    for (int i = 0; i < count; ++i)
    {
        if ((from[i] & placed) != 0)
            continue;
        const Note held = notes[i];
        int at = i;
        for (;;)
        {
            const int source = from[at];
            from[at] |= placed;
            if (source == i)
            {
                notes[at] = held;
                break;
            }
            notes[at] = notes[source];
            at = source;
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
