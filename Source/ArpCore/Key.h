#pragma once

#include "ArpCore/Chord.h"

#include <cstdint>

namespace arp
{

constexpr int keyMemorySize = 8;

/** The last few chords played, from which the live key is found. Audio thread only. */
struct KeyMemory
{
    int32_t count = 0;
    uint32_t masks[keyMemorySize] = {}; // pitch-class sets, oldest first
    int32_t roots[keyMemorySize] = {};

    /** Records a chord of three or more pitch classes, unless it repeats the newest entry. */
    void remember (const Chord& chord);
    void clear() { count = 0; }
};

/** Pitch-class mask of the major scale on a tonic. */
uint32_t majorScaleMask (int32_t tonic);

/** The live key as a 12-bit mask of the notes passing notes may use; 0 for an empty memory. */
uint32_t keyOf (const KeyMemory& memory);

/** Sets the chord's passing set from a key mask: the key plus the chord's own notes,
    less any key note crowded by a chromatic chord tone a semitone away. */
void keyPass (Chord& chord, uint32_t key);

/** A chord formed from held notes, with the key it was given (to be published). */
struct FormedChord
{
    Chord chord;
    uint32_t key = 0;
};

/** Names the chord of the notes, records it in the memory, decides the key (the
    override when not 0, else the memory's) and sets the chord's passing set. */
FormedChord formChord (const int32_t* notes, int count, KeyMemory& memory, uint32_t keyOverride);

} // namespace arp
