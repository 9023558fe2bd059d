/*
 * Turns pattern events into finished notes over a chord. Each event's tone index becomes a pitch,
 * either stacked up from the root or counted up from a fixed reference, and a passing step may
 * then move it. Bars are shifted by whole octaves to stay in range and near the previous bar's
 * last pitch. The finishing pass sorts the notes, trims repeated pitches and fits everything into
 * the loop, in that order.
 */
#include "ArpCore/Realize.h"

#include "ArpCore/NoteSort.h"
#include "ArpCore/PitchRules.h"

#include <algorithm>

namespace arp
{

namespace detail
{
uint32_t passClasses (const Chord& chord)
{
    if (chord.passMask != 0)
        return chord.passMask & 0xFFFu;

    uint32_t mask = 0;
    const int n = std::clamp (chord.scaleCount, 0, chordScaleSize);
    for (int i = 0; i < n; ++i)
        mask |= 1u << pitchClass ((int64_t) chord.root + chord.scale[i]);
    return mask;
}

int64_t passStep (int64_t p, int64_t s, uint32_t allowed)
{
    // From 64 in steps of 2 with a C major set, 66, 68 and 70 are refused and 72 is taken.
    for (int64_t i = 1; i <= 4; ++i)
        if (hasClass (allowed, pitchClass (p + i * s)))
            return p + i * s;
    return p + s;
}

void CountedLadder::build (uint32_t classes)
{
    count = 0;
    for (int32_t p = (int32_t) countedReference; p < countedReference + countedSpan; ++p)
        if (hasClass (classes, pitchClass (p)))
            pitches[count++] = p;
}

// Keeps a reference to the chord, which must outlive the pitcher. A chord without tones leaves
// both ladders empty, and pitch() must not index them.
ChordPitcher::ChordPitcher (const Chord& c, int r)
    : chord (c)
    , toneCount (usedToneCount (c))
    , range (clampRange (r))
    , allowed (passClasses (c))
{
    if (toneCount < 1)
        return;

    // The first three (or four) tones, repeated when the chord has fewer.
    uint32_t classes = 0;
    for (int i = 0; i < 4; ++i)
    {
        classes |= 1u << pitchClass ((int64_t) c.root + c.tones[i % toneCount]);
        // Built before the fourth tone joins the set, so this ladder holds the first three only.
        if (i == 2)
            ladder3.build (classes);
    }
    ladder4.build (classes);
    count3 = std::min (toneCount, 3);
    count4 = std::min (toneCount, 4);
}

int64_t ChordPitcher::stacked (const Ev& e) const
{
    const int64_t n = toneCount;
    // With tones {0, 4, 7} on root 0 and range 2, k = -1 wraps to 5: tone 7, one octave up, giving
    // 48 + 7 + 12 = 67.
    int64_t r = wrapIndex (e.k, n * range);
    if (n > 3 && e.resolve && r % n >= 3)
        r -= r % n - 2; // a resolving step lands on the fifth
    return 48 + (int64_t) chord.root + chord.tones[r % n] + 12 * (r / n) + 12 * (int64_t) e.oct;
}

int64_t ChordPitcher::counted (const Ev& e) const
{
    const bool four = e.triFour && count4 == 4;
    const int m = four ? count4 : count3;
    const int64_t k = wrapIndex (e.k, (int64_t) m * range);
    // The ladder starts at 55 whatever the root, so index 0 gives 55 for a C triad and 57 for an F
    // triad; chord changes move the line little.
    return (four ? ladder4 : ladder3).at (k) + 12 * (int64_t) e.oct;
}

int64_t ChordPitcher::pitch (const Ev& e) const
{
    // Both voicings wrap by the tone count, so an empty chord must be handled first or the modulo
    // would divide by zero.
    if (toneCount < 1)
        return passed (48 + (int64_t) chord.root + 12 * (int64_t) e.oct, e);
    return passed (e.tri ? counted (e) : stacked (e), e);
}

int64_t octaveFitShift (int64_t lo, int64_t hi, int64_t first, bool carried, int64_t carriedPitch)
{
    const int64_t d = first - carriedPitch;
    auto outside = [] (bool tooHigh, bool tooLow) { return (tooHigh ? 400 : 0) + (tooLow ? 400 : 0); };
    auto abs64 = [] (int64_t v) { return v < 0 ? -v : v; };

    // Distance to the carried pitch, 40 for leaving 36..96, 1.8 for moving an octave.
    const int64_t cost0 = outside (hi >= 97, lo < 36) + (carried ? 10 * abs64 (d) : 0);
    const int64_t costDown = outside (hi >= 109, lo < 48) + (carried ? 10 * abs64 (12 - d) : 60) + 18;
    const int64_t costUp = outside (hi >= 85, lo < 24) + (carried ? 10 * abs64 (d + 12) : 60) + 18;

    // After a carried 60, a bar starting on 67 costs 70 to keep and 50 + 18 = 68 to lower, so it
    // drops; starting on 66 it stays, 60 against 78. Up must beat both others strictly, so a tie
    // between up and down goes down.
    int64_t shift = costDown <= cost0 ? -12 : 0;
    if (costUp < std::min (costDown, cost0))
        shift = 12;
    return shift;
}
} // namespace detail

int32_t pitchFor (const Ev& e, const Chord& chord, int range)
{
    return saturate32 (detail::ChordPitcher (chord, range).pitch (e));
}

int32_t scaleStep (int32_t pitch, int32_t step, const Chord& chord)
{
    return saturate32 (detail::passStep (pitch, step, detail::passClasses (chord)));
}

int realize (const Ev* evs, int count, const Chord& chord, int range, Note* out, int capacity)
{
    if (! chord.valid || usedToneCount (chord) < 1 || evs == nullptr || out == nullptr || count <= 0 || capacity <= 0)
        return 0;

    // Built once for all events, because construction scans the pitch ladders.
    const detail::ChordPitcher pitcher (chord, range);
    const int written =
        detail::realizeBars (evs, count, out, capacity, [&] (const Ev& e) { return pitcher.pitch (e); });
    return finishNotes (out, written);
}

int finishNotes (Note* notes, int count)
{
    if (notes == nullptr || count <= 0)
        return 0;

    // The overlap scan below relies on ascending ticks.
    sortNotesByTick (notes, count);

    // A repeated pitch cuts the sounding one short, so the new note-on is heard.
    int lastOfPitch[128];
    std::fill (lastOfPitch, lastOfPitch + 128, -1);
    for (int i = 0; i < count; ++i)
    {
        const int32_t pitch = notes[i].pitch;
        if (pitch < 0 || pitch > 127)
            continue;
        if (lastOfPitch[pitch] >= 0)
        {
            Note& before = notes[lastOfPitch[pitch]];
            // Notes that merely touch are cut too: one at 0 lasting 240, repeated at 240, ends up
            // 235 long.
            if ((int64_t) before.tick + before.dur >= notes[i].tick)
            {
                const int64_t gap = (int64_t) notes[i].tick - before.tick;
                before.dur = gap < 26 ? 20 : saturate32 (gap - 5);
            }
        }
        lastOfPitch[pitch] = i;
    }

    // Loop end: nothing starts in the last 10 ticks and nothing sounds past the cycle.
    for (int i = 0; i < count; ++i)
    {
        Note& n = notes[i];
        // Later starts all move to 15350, which keeps the list sorted and leaves room for the
        // minimum length of 10.
        if (n.tick > ticksPerIdea - 11)
            n.tick = ticksPerIdea - 10;
        const int64_t dur = std::min<int64_t> (n.dur, (int64_t) ticksPerIdea - n.tick);
        n.dur = dur <= 10 ? 10 : saturate32 (dur);
    }
    return count;
}

} // namespace arp
