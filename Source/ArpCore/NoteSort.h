#pragma once

#include "ArpCore/ArpTypes.h"

namespace arp
{

/** Sorts notes by start tick; notes that start together keep their order.

    O(n log n) and allocation-free, for the audio thread: lists of up to
    maxEventsPerList notes are sorted through a key array on the stack; longer
    lists (never made by realisation) are sorted in such blocks and then merged
    in place by rotation. */
void sortNotesByTick (Note* notes, int count);

} // namespace arp
