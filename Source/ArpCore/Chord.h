#pragma once

#include <array>
#include <cstdint>

namespace arp
{

constexpr int maxChordTones = 25; // an unnamed note set spans up to 24 distances, a slash bass adds one
constexpr int chordScaleSize = 7;
constexpr int maxChordNotes = 128; // notes looked at when naming a chord
constexpr int numQualities = 22;
constexpr int maxNameLength = 15;

/** A chord to realise. A plain value: copied freely; all zero means "no chord". */
struct Chord
{
    bool valid = false;
    int32_t root = 0;                  // pitch class 0-11
    char name[maxNameLength + 1] = {}; // NUL-terminated display name
    int32_t toneCount = 0;
    int32_t tones[maxChordTones] = {}; // ascending semitones above the root
    int32_t scaleCount = 0;
    int32_t scale[chordScaleSize] = {}; // chord scale as offsets from the root
    uint32_t passMask = 0;              // pitch classes passing notes may use; 0 = use the scale
};

/** One row of the quality table: what detection tries, in table order. */
struct Quality
{
    const char* text;
    int32_t toneCount;
    int32_t tones[7];
};

inline constexpr Quality QUALS[numQualities] = {
    { "", 3, { 0, 4, 7 } },
    { "m", 3, { 0, 3, 7 } },
    { "7", 4, { 0, 4, 7, 10 } },
    { "maj7", 4, { 0, 4, 7, 11 } },
    { "m7", 4, { 0, 3, 7, 10 } },
    { "sus2", 3, { 0, 2, 7 } },
    { "sus4", 3, { 0, 5, 7 } },
    { "dim", 3, { 0, 3, 6 } },
    { "aug", 3, { 0, 4, 8 } },
    { "6", 4, { 0, 4, 7, 9 } },
    { "m6", 4, { 0, 3, 7, 9 } },
    { "9", 5, { 0, 4, 7, 10, 14 } },
    { "maj9", 5, { 0, 4, 7, 11, 14 } },
    { "m9", 5, { 0, 3, 7, 10, 14 } },
    { "add9", 4, { 0, 4, 7, 14 } },
    { "madd9", 4, { 0, 3, 7, 14 } },
    { "7sus4", 4, { 0, 5, 7, 10 } },
    { "m7b5", 4, { 0, 3, 6, 10 } },
    { "dim7", 4, { 0, 3, 6, 9 } },
    { "mmaj7", 4, { 0, 3, 7, 11 } },
    { "6/9", 5, { 0, 4, 7, 9, 14 } },
    { "m11", 6, { 0, 3, 7, 10, 14, 17 } },
};

inline constexpr const char* NAMES[12] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };

using Scale = std::array<int32_t, chordScaleSize>;

inline constexpr Scale ION { 0, 2, 4, 5, 7, 9, 11 };
inline constexpr Scale DOR { 0, 2, 3, 5, 7, 9, 10 };
inline constexpr Scale AEO { 0, 2, 3, 5, 7, 8, 10 };
inline constexpr Scale MIX { 0, 2, 4, 5, 7, 9, 10 };
inline constexpr Scale LOC { 0, 1, 3, 5, 6, 8, 10 };
inline constexpr Scale HARM { 0, 2, 3, 5, 7, 8, 11 };

/** Writes the display name: root, quality, then "/" and the bass when one is given.
    Any text may be null; the result never exceeds 15 characters. */
void setName (Chord& chord, const char* rootText, const char* qualityText, const char* bassText);

/** The chord scale a quality text takes. */
const Scale& scaleFor (const char* qualityText);

/** Voices a slash chord as an inversion over the given bass pitch class: the tones
    below the bass move up an octave, and the bass joins the tones when it is not one. */
void applyBass (Chord& chord, int32_t bassPitchClass);

/** Names the chord of a list of MIDI notes (any order; at most the first 128 are used;
    values outside 0..127 are clamped). An empty list gives an invalid chord. */
Chord detectChord (const int32_t* notes, int count);

/** The 12-bit set of pitch classes the chord sounds: bit p for (root + tone) mod 12. */
uint32_t pitchClassMask (const Chord& chord);

/** Tone count limited to what the record holds, so a hand-made chord cannot overrun it. */
inline int usedToneCount (const Chord& chord)
{
    return chord.toneCount < 0 ? 0 : (chord.toneCount > maxChordTones ? maxChordTones : chord.toneCount);
}

/** The same chord for voice leading: same root and tones (name, scale and passing set aside). */
bool sameChord (const Chord& a, const Chord& b);

} // namespace arp
