#pragma once

#include "ArpCore/ArpTypes.h"
#include "ArpCore/Chord.h"

#include <atomic>
#include <cstdint>

namespace arp
{

constexpr int voiceMemorySize = 16;
constexpr uint32_t voicingInUse = 0x10000u;

/** A chord voiced before, with the turn and octave it was given. */
struct VoiceMemoryEntry
{
    Chord chord;
    int32_t turn = 0;
    int32_t octave = 0;
};

/** Voice leading across chord changes. Audio thread only; clear() when the transport starts. */
struct VoiceState
{
    bool started = false;
    Chord prevChord; // the chord `turn` and `octave` belong to; invalid for none
    Chord homeChord; // the first chord since the state was cleared
    int32_t turn = 0;
    int32_t octave = 0; // -1, 0 or +1
    int32_t memoryCount = 0;
    VoiceMemoryEntry memory[voiceMemorySize]; // oldest first

    void clear() { *this = VoiceState(); }
};

/** The tones voice leading ladders through: chords of 5 or more tones leave out
    their fifth so that the colour tones come within reach. */
struct VoicedTones
{
    int32_t count = 0;
    int32_t tones[maxChordTones] = {};
};

VoicedTones vlTones (const Chord& chord);

/** The pitch of one event under a turn (rotation of the tone ladder) and octave. */
int32_t vlPitch (const Ev& e, const Chord& chord, int range, int32_t turn, int32_t octave);

/** Picks the turn and octave for a chord that move the reference events least from
    the previous chord (null for none), with a pull toward the home chord's register. */
void vlChoose (const Ev* evs,
               const int32_t* refs,
               int refCount,
               const Chord* prev,
               int32_t prevTurn,
               int32_t prevOctave,
               const Chord& chord,
               const Chord& home,
               int range,
               int32_t& outTurn,
               int32_t& outOctave);

/** The reference events of a slot: indices into evs of the first bar that holds events,
    without anticipations and passing steps where possible. `refs` holds maxEventsPerList.
    Returns the count. */
int vlReferences (const Ev* evs, int count, int32_t* refs);

/** Moves the voice state to a chord: repeats and remembered chords keep their voicing,
    a new chord gets one from vlChoose over the slot's reference events. */
void vlStep (VoiceState& state, const Ev* evs, int count, const Chord& chord, int range);

/** Colour sets a triad-counted step counts under voice leading, as pitch-class masks. */
uint32_t vlSet (const Chord& chord);
uint32_t vlSet4 (const Chord& chord);

/** Pitch of an event in a voiced card's counted branch: colour sets for triad-counted
    events over chords of 3 or more tones, pitchFor otherwise. */
int32_t vlTriPitch (const Ev& e, const Chord& chord, int range);

/** The published voicing word: bit 16 when a voicing is in use, bits 8..15 the turn,
    bits 0..7 the octave + 1; 0 when none. */
uint32_t voicingWord (const VoiceState& state);

/** The voice-led rendering of one slot (the slot's `vl` flag). Falls back to plain
    realisation when an event is `fix`, and to colour-set counting when one is `tri`;
    otherwise steps the voice state and plays every event under its turn and octave.
    Publishes the voicing word with an exchange when `publishedVoicing` is given.
    Returns the notes written, sorted by tick. Never allocates. */
int realizeVL (VoiceState& state,
               const Ev* evs,
               int count,
               const Chord& chord,
               int range,
               Note* out,
               int capacity,
               std::atomic<uint32_t>* publishedVoicing);

} // namespace arp
