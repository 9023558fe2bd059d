#pragma once

#include "ArpCore/ArpTypes.h"

namespace arp
{

/** Sorts notes by start tick; notes that start together keep their order.

    Allocation-free, for the audio thread: lists of up to maxEventsPerList notes are
    radix sorted through position arrays on the stack (linear time); longer lists
    (never made by realisation) are sorted in such blocks and then merged in place
    by rotation, O(n log^2 n) moves at worst. */
void sortNotesByTick (Note* notes, int count);

} // namespace arp
