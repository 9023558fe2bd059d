/*
 * Finds the key that recent chords suggest and derives from it the notes a chord's passing steps
 * may use. Each new chord is detected, recorded in the caller's memory and only then keyed, so it
 * takes part in choosing its own key. The key comes from the longest run of newest chords that
 * fits one scale; a weighted score decides only when not even the newest chord fits. All sets are
 * 12-bit pitch-class masks, and the memory is the only state carried from call to call.
 */
#include "ArpCore/Key.h"

#include "ArpCore/PitchMath.h"

#include <climits>

namespace arp
{

namespace
{
constexpr uint32_t allClasses = 0xFFFu;

uint32_t classBit (int64_t pc) { return 1u << pitchClass (pc); }

/** Remembered chords, counted back from the newest, that lie inside a set. */
int runInside (const KeyMemory& memory, uint32_t set)
{
    // Stops at the first chord with a note outside the set, so older chords beyond a misfit have
    // no say.
    int run = 0;
    for (int i = memory.count - 1; i >= 0 && (memory.masks[i] & ~set) == 0; --i)
        ++run;
    return run;
}

bool runHolds (const KeyMemory& memory, int run, uint32_t triad)
{
    for (int i = memory.count - run; i < memory.count; ++i)
        if ((memory.masks[i] & triad) == triad)
            return true;
    return false;
}

/** When no key holds even the newest chord: weigh every pitch class of the memory,
    the newest four doubled, in integer tenths so that ties are exact. */
uint32_t scoredMajorKey (const KeyMemory& memory)
{
    // Index of the oldest among the newest four entries, or 0 when there are four or fewer.
    const int f = (memory.count > 4 ? memory.count : 4) - 4;
    int bestScore = INT_MIN;
    int32_t bestTonic = 0;

    for (int32_t k = 0; k < 12; ++k)
    {
        const uint32_t key = majorScaleMask (k);
        int score = 0;
        for (int i = 0; i < memory.count; ++i)
        {
            for (int32_t p = 0; p < 12; ++p)
            {
                if (! hasClass (memory.masks[i], p))
                    continue;
                // Entry f weighs slightly more: each of its notes scores 24 inside the key after
                // doubling, against 20 for later entries, 10 for older ones and -15 or -30
                // outside.
                int v = hasClass (key, p) ? (i == f ? 12 : 10) : -15;
                score += i >= f ? 2 * v : v;
            }
        }
        if (memory.roots[f] == k || memory.roots[f] == (k + 9) % 12)
            score += 5;

        // The strict comparison leaves a tie with the lower tonic number.
        if (score > bestScore)
        {
            bestScore = score;
            bestTonic = k;
        }
    }
    return majorScaleMask (bestTonic);
}
} // namespace

void KeyMemory::remember (const Chord& chord)
{
    count = count < 0 ? 0 : (count > keyMemorySize ? keyMemorySize : count);
    if (! chord.valid || usedToneCount (chord) < 1)
        return;

    const uint32_t mask = pitchClassMask (chord);
    if (countClasses (mask) < 3)
        return;
    // A chord struck again, or its inversion with the same root, adds nothing, so repeats cannot
    // push older harmony out.
    if (count > 0 && masks[count - 1] == mask && roots[count - 1] == chord.root)
        return;

    if (count >= keyMemorySize)
    {
        for (int i = 1; i < keyMemorySize; ++i)
        {
            masks[i - 1] = masks[i];
            roots[i - 1] = roots[i];
        }
        count = keyMemorySize - 1;
    }
    masks[count] = mask;
    roots[count] = chord.root;
    ++count;
}

uint32_t majorScaleMask (int32_t tonic)
{
    uint32_t mask = 0;
    for (int32_t step : ION)
        mask |= classBit ((int64_t) tonic + step);
    return mask;
}

uint32_t keyOf (const KeyMemory& memory)
{
    if (memory.count <= 0)
        return 0;
    if (memory.count > keyMemorySize)
    {
        KeyMemory held = memory;
        held.count = keyMemorySize;
        return keyOf (held);
    }

    int bestRun = 0;
    uint32_t shared = 0;
    auto weigh = [&] (int run, uint32_t passSet)
    {
        if (run < 1 || run < bestRun)
            return;
        // Keys with equally long runs are intersected: a lone C triad fits C, F and G major,
        // leaving C D E G A.
        shared = run > bestRun ? passSet : (shared & passSet);
        bestRun = run;
    };

    for (int32_t k = 0; k < 12; ++k)
    {
        const uint32_t major = majorScaleMask (k);
        weigh (runInside (memory, major), major);

        // The relative minor with its raised seventh counts only when its tonic triad sounded.
        const int32_t r = (k + 9) % 12;
        // Am then E7 gives a run of two here, since G# is admitted for the test. Only the plain
        // major set is passed on, without G#.
        const uint32_t minorTest = major | classBit (r + 11);
        const uint32_t triad = classBit (r) | classBit (r + 3) | classBit (r + 7);
        int run = runInside (memory, minorTest);
        if (! runHolds (memory, run, triad))
            run = 0;
        weigh (run, major);
    }

    return bestRun >= 1 ? shared : scoredMajorKey (memory);
}

void keyPass (Chord& chord, uint32_t key)
{
    key &= allClasses;
    const uint32_t cp = pitchClassMask (chord);
    uint32_t pass = key | cp;

    for (int32_t p = 0; p < 12; ++p)
    {
        if (! hasClass (key, p) || hasClass (cp, p))
            continue;
        const int32_t up = (p + 1) % 12;
        const int32_t down = (p + 11) % 12;
        // With E7 in C major, G# is a chord tone outside the key, so G and A are removed and C D E
        // F G# B remain.
        const bool crowdedAbove = hasClass (cp, up) && ! hasClass (key, up);
        const bool crowdedBelow = hasClass (cp, down) && ! hasClass (key, down);
        if (crowdedAbove || crowdedBelow)
            pass &= ~(1u << p);
    }
    chord.passMask = pass;
}

FormedChord formChord (const int32_t* notes, int count, KeyMemory& memory, uint32_t keyOverride)
{
    FormedChord formed;
    formed.chord = detectChord (notes, count);
    // Recorded even when an override is set, so the memory is up to date once the override returns
    // to 0.
    memory.remember (formed.chord);

    const uint32_t override = keyOverride > allClasses ? allClasses : keyOverride;
    formed.key = override != 0 ? override : keyOf (memory);

    if (formed.chord.valid && formed.key != 0)
        keyPass (formed.chord, formed.key);
    return formed;
}

} // namespace arp
