#pragma once

// Pitch rules shared by plain realisation and voice leading. Internal to ArpCore.

#include "ArpCore/ArpTypes.h"
#include "ArpCore/Chord.h"
#include "ArpCore/PitchMath.h"

namespace arp::detail
{

constexpr int64_t countedReference = 55; // G3: triad-counted lines count up from here
constexpr int countedSpan = 64;          // pitches 55..118 are scanned
constexpr int32_t lowestNote = 24, highestNote = 108;

/** Pitch classes a passing step may land on; 0 when there is nothing to land on. */
uint32_t passClasses (const Chord& chord);

/** A passing step of s from p: the first of p+s .. p+4s on an allowed class, else p+s. */
int64_t passStep (int64_t p, int64_t s, uint32_t allowed);

/** The pitches of 55..118 whose class is in a set, ascending: the k-th counted tone is a lookup. */
struct CountedLadder
{
    int32_t count = 0;
    int32_t pitches[countedSpan] = {};

    void build (uint32_t classes);
    int64_t at (int64_t k) const { return k < count ? pitches[k] : countedReference; }
};

/** Everything pitchFor needs about one chord and range, worked out once per realisation. */
class ChordPitcher
{
public:
    ChordPitcher (const Chord& chord, int range);

    int64_t pitch (const Ev& e) const;
    int64_t passed (int64_t p, const Ev& e) const { return e.pass != 0 ? passStep (p, e.pass, allowed) : p; }

private:
    int64_t stacked (const Ev& e) const;
    int64_t counted (const Ev& e) const;

    const Chord& chord;
    int toneCount;
    int range;
    uint32_t allowed;
    CountedLadder ladder3, ladder4;
    int count3 = 0, count4 = 0; // m of the counted voicing: min(tones, 3 or 4)
};

/** The bars of realisation: notes bar by bar with the per-bar octave fit and clamping,
    until the output is full. Returns the notes written, not yet finished. */
template <typename PitchOf>
int realizeBars (const Ev* evs, int count, Note* out, int capacity, PitchOf&& pitchOf);

// Octave fit of one bar, costs in tenths so that every comparison is exact.
int64_t octaveFitShift (int64_t lo, int64_t hi, int64_t first, bool carried, int64_t carriedPitch);

template <typename PitchOf>
int realizeBars (const Ev* evs, int count, Note* out, int capacity, PitchOf&& pitchOf)
{
    int written = 0;
    bool carried = false;
    int64_t carriedPitch = 0;

    for (int32_t bar = 0; bar < ideaBars && written < capacity; ++bar)
    {
        const int barStart = written;
        bool locked = false;
        int64_t first = 0, lo = 0, hi = 0, last = 0;

        for (int i = 0; i < count; ++i)
        {
            const Ev& e = evs[i];
            if (e.bar != bar)
                continue;
            locked = locked || e.tri || e.fix;
            if (written >= capacity)
                continue;

            const int64_t p = pitchOf (e);
            Note& n = out[written];
            n.tick = saturate32 (clamp64 ((int64_t) e.t + e.off, 0, INT32_MAX));
            n.dur = e.dur;
            n.pitch = saturate32 (p);
            n.vel = e.vel;

            if (written == barStart)
                first = lo = hi = p;
            lo = p < lo ? p : lo;
            hi = p > hi ? p : hi;
            last = p;
            ++written;
        }

        if (written == barStart)
            continue;

        const int64_t shift = locked ? 0 : octaveFitShift (lo, hi, first, carried, carriedPitch);
        for (int j = barStart; j < written; ++j)
            out[j].pitch = (int32_t) clamp64 ((int64_t) out[j].pitch + shift, lowestNote, highestNote);
        carried = true;
        carriedPitch = last + shift;
    }
    return written;
}

} // namespace arp::detail
