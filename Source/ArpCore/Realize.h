#pragma once

#include "ArpCore/ArpTypes.h"
#include "ArpCore/Chord.h"

namespace arp
{

/** The pitch of one event over a chord. `range` (octaves a chord-tone index spans)
    is clamped to 1..4. */
int32_t pitchFor (const Ev& e, const Chord& chord, int range);

/** A passing step from a pitch: the first of p+s, p+2s, p+3s, p+4s on an allowed
    pitch class (the chord's passing set, else its scale), or p+s when none is. */
int32_t scaleStep (int32_t pitch, int32_t step, const Chord& chord);

/** Turns one slot's events into notes over a chord, bar by bar with an octave fit
    per bar, then finishes them. Writes at most `capacity` notes (later bars are
    dropped first) and returns how many, sorted by tick. Never allocates. */
int realize (const Ev* evs, int count, const Chord& chord, int range, Note* out, int capacity);

/** Sorts notes by tick (stable), shortens same-pitch overlaps and applies the
    loop-end rules of the 8-bar cycle. Returns the count (0 for none). */
int finishNotes (Note* notes, int count);

} // namespace arp
