/*
 * Turns a slot's events into notes, voicing each new chord so that it moves little from the one
 * before. realizeVL picks the route: fixed events get plain realisation, triad-counted ones count
 * through colour sets, and the rest pass through vlStep and then realizeVoiced. vlStep settles the
 * turn and octave by repeat, by memory or by letting vlChoose weigh the candidates, and keeps them
 * in the VoiceState between calls. realizeVoiced only reads that state, so the step must come
 * first. VoicedPitcher serves both the weighing and the playing, so both follow the same pitch
 * rules.
 */
#include "ArpCore/VoiceLeading.h"

#include "ArpCore/PitchRules.h"
#include "ArpCore/Realize.h"

#include <algorithm>

namespace arp
{

namespace
{
// The order matters twice: on equal cost the earlier octave wins, and the movement sums in
// vlChoose are indexed by the same positions.
constexpr int32_t octaveCandidates[3] = { 0, -1, 1 };

// Rounds toward minus infinity where plain division rounds toward zero, so that the remainder for
// a positive b is never negative: floorDiv (-1, 4) is -1, which leaves tone 3 one octave down.
int64_t floorDiv (int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t abs64 (int64_t v) { return v < 0 ? -v : v; }

/** vlPitch for one chord and range, with the ladder worked out once: for every ladder
    position x a turned index can reach, the offset above 48 + root, plain and resolved.
    The resolve and passing rules look only at pitch classes, so an octave is a plain +12. */
class VoicedPitcher
{
public:
    static constexpr int tableSize = maxChordTones * (maxRange + 1); // index < n x range, turn < n
    static constexpr int lanes = maxChordTones;                      // one lane per possible turn, weighed side by side

    VoicedPitcher (const Chord& chord, int r)
        : root (chord.root)
        , range (clampRange (r))
        , allowed (detail::passClasses (chord))
    {
        // Resolving depends on the voiced count, after a fifth may have been left out: a five-tone
        // chord that loses its fifth has 4 tones and still resolves.
        const VoicedTones voiced = vlTones (chord);
        n = voiced.count;
        resolves = n > 3;

        // The triad comes from the chord's own first three tones, not the voiced ones, so a fifth
        // left out of the ladder is still a tone to resolve to. The modulo repeats tones when the
        // chord has fewer than three.
        const int chordTones = usedToneCount (chord);
        uint32_t triad = 0;
        for (int i = 0; i < 3 && chordTones > 0; ++i)
            triad |= 1u << pitchClass ((int64_t) chord.root + chord.tones[i % chordTones]);

        for (int x = 0; n > 0 && x < tableSize; ++x)
        {
            // With tones 0 4 7 11, position 5 is tone 1 an octave up, 4 + 12 = 16. Position 3 is
            // 11 plain, and its resolved entry walks down 4 semitones to 7.
            const int32_t offset = voiced.tones[x % n] + 12 * (x / n);
            int32_t down = 0; // walk down to a triad tone, at most 11 semitones
            while (down < 11 && ! hasClass (triad, pitchClass ((int64_t) root + offset - down)))
                ++down;
            ladder[x] = offset;
            ladder[tableSize + x] = resolves ? offset - down : offset;
        }
        for (int i = 0; i < n; ++i)
            tones[i] = voiced.tones[i];
    }

    int toneCount() const { return n; }

    /** The event's place in the ladder table: its wrapped index, in the resolved half when it resolves. */
    int32_t slotOf (const Ev& e) const
    {
        if (n < 1)
            return 0;
        // A turn is later added straight to this slot. With 4 tones and range 2 the highest index
        // is 7, and turn 3 makes 10, still below 4 x 3 = 12, so the sum stays within its half of
        // the table.
        return (int32_t) wrapIndex (e.k, (int64_t) n * range) + (e.resolve && resolves ? tableSize : 0);
    }

    /** 48 + root + the event's octaves: the part of the pitch that no turn changes. */
    int64_t baseOf (const Ev& e) const { return 48 + (int64_t) root + 12 * (int64_t) e.oct; }

    // The passing step comes after the turn has been applied, because it depends on the pitch it
    // starts from. That is why it cannot be stored in the ladder.
    int64_t passed (int64_t p, const Ev& e) const { return e.pass != 0 ? detail::passStep (p, e.pass, allowed) : p; }

    /** Pitch at octave 0 for a turn within 0 .. n - 1. */
    int64_t pitchAt (const Ev& e, int32_t slot, int32_t turn) const
    {
        return passed (baseOf (e) + (n > 0 ? ladder[slot + turn] : 0), e);
    }

    /** Pitch at any turn and octave, the table's turns or not. */
    int64_t pitch (const Ev& e, int64_t turn, int64_t octave) const
    {
        if (n < 1)
            return passed (baseOf (e) + 12 * octave, e);
        if (turn >= 0 && turn < n)
            return pitchAt (e, slotOf (e), (int32_t) turn) + 12 * octave;

        // Reached for turns below 0 or from n upward, which the table does not cover. With tones 0
        // 4 7 11, index 0 and turn -1 give x = -1, octave -1 and tone 3, so an offset of 11 - 12 =
        // -1.
        const int64_t x = wrapIndex (e.k, (int64_t) n * range) + turn;
        const int64_t octaves = floorDiv (x, n);
        int64_t p = baseOf (e) + 12 * octave + tones[x - octaves * n] + 12 * octaves;
        if (resolves && e.resolve)
        {
            const int64_t x0 = x - octaves * n; // same class as x: reuse the table's walk
            p -= ladder[x0] - ladder[tableSize + x0];
        }
        return passed (p, e);
    }

    /** Fast sums need pitches that fit easily in 32 bits. */
    static bool modest (const Ev& e) { return e.oct >= -100 && e.oct <= 100 && e.pass >= -100 && e.pass <= 100; }

    // Points into this object, so it is valid only as long as the pitcher lives.
    const int32_t* table() const { return ladder; }

private:
    int32_t root;
    int range;
    uint32_t allowed;
    int n = 0;
    bool resolves = false;
    int32_t tones[maxChordTones] = {};
    int32_t ladder[2 * tableSize + lanes] = {}; // plain, resolved, then room for the widest read
};

bool anyEvent (const Ev* evs, int count, bool Ev::*flag)
{
    for (int i = 0; i < count; ++i)
        if (evs[i].*flag)
            return true;
    return false;
}

/** A colour set and its members from G3 upward, so the k-th counted step is a lookup. */
struct ColourSet
{
    detail::CountedLadder ladder;
    int size = 0;

    void build (uint32_t classes)
    {
        ladder.build (classes);
        size = countClasses (classes);
    }
};

/** vlTriPitch with the chord's rules and colour sets worked out once. */
class ColourPitcher
{
public:
    ColourPitcher (const Chord& chord, int range)
        : pitcher (chord, range)
        , toneCount (usedToneCount (chord))
        , range (clampRange (range))
    {
        three.build (vlSet (chord));
        four.build (vlSet4 (chord));
    }

    // Events that are not triad-counted, and chords with fewer than three tones, take the ordinary
    // chord pitch. The four-note set needs both the event's flag and a chord of at least four
    // tones; otherwise the three-note set is used.
    int64_t pitch (const Ev& e) const
    {
        if (! e.tri || toneCount < 3)
            return pitcher.pitch (e);
        const ColourSet& set = (e.triFour && toneCount >= 4) ? four : three;
        // An empty set counts as size 1 here, so the length to wrap over is never zero.
        const int64_t k = wrapIndex (e.k, (int64_t) std::max (set.size, 1) * range);
        return pitcher.passed (set.ladder.at (k) + 12 * (int64_t) e.oct, e);
    }

private:
    detail::ChordPitcher pitcher;
    int toneCount;
    int range;
    ColourSet three, four;
};

int realizeCounted (const Ev* evs, int count, const Chord& chord, int range, Note* out, int capacity)
{
    const ColourPitcher pitcher (chord, range);
    return finishNotes (
        out, detail::realizeBars (evs, count, out, capacity, [&] (const Ev& e) { return pitcher.pitch (e); }));
}

// Goes through the list once per bar, so notes are written in bar order whatever the order of evs,
// and events with a bar outside 0 .. ideaBars - 1 are left out. It stops at capacity, which drops
// the later bars first.
int realizeVoiced (
    const VoiceState& state, const Ev* evs, int count, const Chord& chord, int range, Note* out, int capacity)
{
    const VoicedPitcher pitcher (chord, range);
    int written = 0;
    for (int32_t bar = 0; bar < ideaBars && written < capacity; ++bar)
    {
        for (int i = 0; i < count && written < capacity; ++i)
        {
            const Ev& e = evs[i];
            if (e.bar != bar)
                continue;
            Note& n = out[written++];
            // Summed in 64 bits so that a large offset cannot overflow; an event pushed before the
            // start, such as t 0 with off -5, lands on tick 0.
            n.tick = saturate32 (clamp64 ((int64_t) e.t + e.off, 0, INT32_MAX));
            n.dur = e.dur;
            n.pitch = (int32_t) clamp64 (
                pitcher.pitch (e, state.turn, state.octave), detail::lowestNote, detail::highestNote);
            n.vel = e.vel;
        }
    }
    return finishNotes (out, written);
}
} // namespace

// Only the first perfect fifth after the opening tone goes, and only from five tones up: 0 4 7 10
// 14 becomes 0 4 10 14. Altered fifths (6 or 8) stay. fifthLeft starts true for smaller chords,
// which turns the search off.
VoicedTones vlTones (const Chord& chord)
{
    VoicedTones voiced;
    const int n = usedToneCount (chord);
    bool fifthLeft = n < 5;
    for (int i = 0; i < n; ++i)
    {
        if (! fifthLeft && i >= 1 && pitchClass (chord.tones[i]) == 7)
        {
            fifthLeft = true;
            continue;
        }
        voiced.tones[voiced.count++] = chord.tones[i];
    }
    return voiced;
}

// Works out a whole ladder on every call, so loops over many events should keep one VoicedPitcher
// instead.
int32_t vlPitch (const Ev& e, const Chord& chord, int range, int32_t turn, int32_t octave)
{
    return saturate32 (VoicedPitcher (chord, range).pitch (e, turn, octave));
}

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
               int32_t& outOctave)
{
    // Set before the early return, so a caller without usable events or tones gets turn 0 at
    // octave 0.
    outTurn = 0;
    outOctave = 0;

    const VoicedPitcher current (chord, range);
    const int n = current.toneCount();
    const int m = std::min (refCount, maxEventsPerList);
    if (evs == nullptr || refs == nullptr || m < 1 || n < 1)
        return;

    const bool hasPrev = prev != nullptr && prev->valid;
    // Without a previous chord this pitcher is built from the current one merely to have something
    // valid; its pitches are then not used.
    const VoicedPitcher before (hasPrev ? *prev : chord, range);
    const VoicedPitcher homePitcher (home, range);

    // What no candidate changes is worked out once: the home sum, the previous pitches,
    // each event's fixed part and ladder slot.
    int64_t homeSum = 0;
    bool modest = true;
    int32_t prevPitch[maxEventsPerList];
    int32_t base[maxEventsPerList];
    int16_t slot[maxEventsPerList];
    for (int j = 0; j < m; ++j)
    {
        const Ev& e = evs[refs[j]];
        homeSum += homePitcher.pitch (e, 0, 0);
        const int64_t q = hasPrev ? before.pitch (e, prevTurn, prevOctave) : 0;
        // One event outside the limits sends the whole list to the 64-bit loop, because each
        // 32-bit lane adds up all events.
        modest = modest && VoicedPitcher::modest (e) && q > -100000 && q < 100000;
        prevPitch[j] = saturate32 (q);
        base[j] = saturate32 (current.baseOf (e));
        slot[j] = (int16_t) current.slotOf (e);
    }

    // cost = 0.2 r + 40 (highest >= 97) + 40 (lowest < 36) + 0.3 |home - sum| / m
    //        + movement / m + 0.1 (o != 0), kept as an exact integer in units of 1 / (10 m).
    // Distinct costs then differ by at least 1 / (10 m), far above the 1e-9 tie tolerance,
    // so this picks exactly what the same sum in doubles with that tolerance picks.
    int64_t bestCost = INT64_MAX;
    // Example with m = 4, turn 1, octave -1, homeSum 240, sum 256 and movement 8: the shifted sum
    // is 208, so the cost is 8 + 0 + 3 x 32 + 80 + 4 = 188, which is 4.7 in units of 1 / 40. The
    // range terms are penalties, not bans, so a candidate outside the range can still win when the
    // others cost more.
    auto weigh = [&] (int32_t r, int64_t sum, int64_t lowest, int64_t highest, const int64_t* movement)
    {
        for (int c = 0; c < 3; ++c)
        {
            const int64_t o = octaveCandidates[c];
            const int64_t shiftedSum = sum + 12 * o * m;
            const int64_t outside = (highest + 12 * o >= 97 ? 400 : 0) + (lowest + 12 * o < 36 ? 400 : 0);
            const int64_t cost = 2 * (int64_t) r * m + outside * m + 3 * abs64 (homeSum - shiftedSum) + 10 * movement[c]
                                 + (o != 0 ? m : 0);
            // Strictly less, so a tie keeps the candidate weighed first: the lower turn, then
            // octave 0 before -1 before +1. Both loops below must therefore call this with turns
            // in rising order.
            if (cost < bestCost)
            {
                bestCost = cost;
                outTurn = r;
                outOctave = (int32_t) o;
            }
        }
    };

    const int32_t* ladder = current.table();
    if (modest)
    {
        // Event by event, all turns at once: the turns of one event read consecutive ladder
        // entries, so the inner loop is a fixed-width run the compiler vectorises. Every
        // pitch and sum fits in 32 bits here. Lanes at or past n are never read back.
        constexpr int lanes = VoicedPitcher::lanes;
        int32_t sum[lanes] = {}, movement0[lanes] = {}, movement1[lanes] = {}, movement2[lanes] = {};
        int32_t lowest[lanes], highest[lanes];
        std::fill (lowest, lowest + lanes, INT32_MAX);
        std::fill (highest, highest + lanes, INT32_MIN);

        for (int j = 0; j < m; ++j)
        {
            const int32_t* row = ladder + slot[j];
            const int32_t b = base[j], q = prevPitch[j];
            const Ev& e = evs[refs[j]];
            // A passing step depends on each finished pitch, so these events go one turn at a time
            // and only over the n real turns.
            if (e.pass != 0)
            {
                for (int r = 0; r < n; ++r)
                {
                    const int32_t pr = (int32_t) current.passed (b + row[r], e);
                    sum[r] += pr;
                    lowest[r] = std::min (lowest[r], pr);
                    highest[r] = std::max (highest[r], pr);
                    // The three sums are the distances at octaves 0, -1 and +1, in the order of
                    // octaveCandidates. For pitch 67 against a previous 60 they grow by 7, 5 and
                    // 19.
                    movement0[r] += std::abs (pr - q);
                    movement1[r] += std::abs (pr - q - 12);
                    movement2[r] += std::abs (pr - q + 12);
                }
                continue;
            }
            for (int r = 0; r < lanes; ++r)
            {
                const int32_t pr = b + row[r];
                sum[r] += pr;
                lowest[r] = std::min (lowest[r], pr);
                highest[r] = std::max (highest[r], pr);
                movement0[r] += std::abs (pr - q);
                movement1[r] += std::abs (pr - q - 12);
                movement2[r] += std::abs (pr - q + 12);
            }
        }

        for (int32_t r = 0; r < n; ++r)
        {
            // Without a previous chord the sums hold distances to a placeholder 0, so they are
            // replaced by zero and only register and turn decide.
            const int64_t movement[3] = { hasPrev ? movement0[r] : 0,
                                          hasPrev ? movement1[r] : 0,
                                          hasPrev ? movement2[r] : 0 };
            weigh (r, sum[r], lowest[r], highest[r], movement);
        }
        return;
    }

    // Extreme octaves or steps: the same sums in 64 bits, one turn at a time.
    for (int32_t r = 0; r < n; ++r)
    {
        int64_t sum = 0, lowest = INT64_MAX, highest = INT64_MIN;
        int64_t movement[3] = { 0, 0, 0 };
        for (int j = 0; j < m; ++j)
        {
            const int64_t q = current.pitchAt (evs[refs[j]], slot[j], r);
            sum += q;
            lowest = std::min (lowest, q);
            highest = std::max (highest, q);
            if (hasPrev)
                for (int c = 0; c < 3; ++c)
                    movement[c] += abs64 (q + 12 * octaveCandidates[c] - prevPitch[j]);
        }
        weigh (r, sum, lowest, highest, movement);
    }
}

int vlReferences (const Ev* evs, int count, int32_t* refs)
{
    if (evs == nullptr || refs == nullptr || count <= 0)
        return 0;

    // Looks for the lowest bar number that has an event, not the bar of the first entry, so evs
    // need not be sorted by bar.
    int32_t bar = -1;
    for (int32_t b = 0; b < ideaBars && bar < 0; ++b)
        for (int i = 0; i < count && bar < 0; ++i)
            if (evs[i].bar == b)
                bar = b;
    if (bar < 0)
        return 0;

    // Plain steps first; anticipations and passing notes only when nothing else is there.
    auto collect = [&] (auto&& wanted)
    {
        // Each attempt fills refs from the start again. That loses nothing, since a further
        // attempt is made only when the one before found no event.
        int found = 0;
        for (int i = 0; i < count && found < maxEventsPerList; ++i)
            if (evs[i].bar == bar && wanted (evs[i]))
                refs[found++] = i;
        return found;
    };
    int found = collect ([] (const Ev& e) { return ! e.ant && e.pass == 0; });
    // The second attempt lets passing notes in but still no anticipations. The third takes
    // everything in the bar, which is known to hold at least one event.
    if (found == 0)
        found = collect ([] (const Ev& e) { return ! e.ant; });
    if (found == 0)
        found = collect ([] (const Ev&) { return true; });
    return found;
}

void vlStep (VoiceState& state, const Ev* evs, int count, const Chord& chord, int range)
{
    if (! chord.valid)
        return;

    // The first valid chord after a clear becomes the home chord, whose register later choices are
    // pulled toward. The previous chord is reset, so this one is weighed without movement.
    if (! state.started)
    {
        state.started = true;
        state.homeChord = chord;
        state.prevChord = Chord();
    }

    // A repeat keeps its voicing even if the events or the range have changed since, because a
    // voicing belongs to the chord alone.
    if (state.prevChord.valid && sameChord (state.prevChord, chord))
        return;

    // Keeps the count within the array, whatever the state holds.
    const int held = std::clamp (state.memoryCount, 0, voiceMemorySize);
    for (int i = 0; i < held; ++i)
    {
        // A hit does not move the entry, so the memory drops the chord first stored longest ago,
        // not the one least recently used.
        if (sameChord (state.memory[i].chord, chord))
        {
            state.prevChord = chord;
            state.turn = state.memory[i].turn;
            state.octave = state.memory[i].octave;
            return;
        }
    }

    int32_t refs[maxEventsPerList];
    const int refCount = vlReferences (evs, count, refs);
    int32_t turn = 0, octave = 0;
    // The old turn and octave go in together with the chord they belong to, and the results land
    // in locals. The state may change only after this call, since prev points into it.
    vlChoose (evs,
              refs,
              refCount,
              state.prevChord.valid ? &state.prevChord : nullptr,
              state.turn,
              state.octave,
              chord,
              state.homeChord,
              range,
              turn,
              octave);

    state.prevChord = chord;
    state.turn = turn;
    state.octave = octave;

    int at = held;
    if (at == voiceMemorySize)
    {
        // When full, entries 1 to 15 shift down to 0 to 14 and the new chord takes place 15, so
        // the count stays at 16.
        std::move (state.memory + 1, state.memory + voiceMemorySize, state.memory);
        at = voiceMemorySize - 1;
    }
    state.memory[at] = { chord, turn, octave };
    state.memoryCount = at + 1;
}

// Classifies the chord by its intervals above the root, then picks three characteristic tones.
// Chords that match no rule, such as plain triads, keep their first three tones.
uint32_t vlSet (const Chord& chord)
{
    const int n = usedToneCount (chord);
    if (n < 1)
        return 0;

    uint32_t present = 0;
    for (int i = 0; i < n; ++i)
        present |= 1u << pitchClass (chord.tones[i]);
    auto has = [present] (int32_t c) { return hasClass (present, c); };

    // The major third wins when both thirds are present, and likewise the major seventh. A fifth
    // counts as altered only when there is no perfect one.
    const int32_t third = has (4) ? 4 : (has (3) ? 3 : -1);
    const int32_t seventh = has (11) ? 11 : (has (10) ? 10 : -1);
    const int32_t alteredFifth = has (7) ? -1 : (has (6) ? 6 : (has (8) ? 8 : -1));

    int32_t set[3] = { -1, -1, -1 };
    auto choose = [&set] (int32_t a, int32_t b, int32_t c)
    {
        set[0] = a;
        set[1] = b;
        set[2] = c;
    };

    if (third < 0)
    {
        if (seventh >= 0)
            choose (0, has (5) ? 5 : (has (2) ? 2 : 7), seventh); // suspended sevenths
    }
    else if (alteredFifth >= 0)
    {
        if (seventh >= 0)
            choose (third, alteredFifth, seventh);
    }
    else if (seventh >= 0)
    {
        // With a ninth the root gives way: 0 4 7 10 14 yields 4, 10 and 2, while 0 4 7 10 yields
        // 0, 4 and 10.
        if (has (2))
            choose (third, seventh, 2);
        else
            choose (0, third, seventh);
    }
    else if (has (9))
    {
        if (has (2))
            choose (third, 9, 2);
        else
            choose (0, third, 9);
    }
    else if (has (2))
    {
        choose (third, 7, 2);
    }

    // Every rule above puts 0 or a third first, so a negative first entry means that none applied.
    // The modulo repeats tones in chords of one or two, which leaves fewer classes in the mask.
    if (set[0] < 0)
        choose (chord.tones[0], chord.tones[1 % n], chord.tones[2 % n]);

    uint32_t classes = 0;
    // Offsets become absolute pitch classes here: root 2 with offset 10 sets bit 0.
    for (int32_t offset : set)
        classes |= 1u << pitchClass ((int64_t) chord.root + offset);
    return classes;
}

// Adds the first chord tone, in chord order, that the three-note set lacks: 0 4 7 10 on root 0 has
// 0, 4 and 10, and gains 7. If no tone is left over, the set is returned as it is.
uint32_t vlSet4 (const Chord& chord)
{
    const uint32_t classes = vlSet (chord);
    const int n = usedToneCount (chord);
    for (int i = 0; i < n; ++i)
    {
        const int32_t pc = pitchClass ((int64_t) chord.root + chord.tones[i]);
        if (! hasClass (classes, pc))
            return classes | (1u << pc);
    }
    return classes;
}

int32_t vlTriPitch (const Ev& e, const Chord& chord, int range)
{
    return saturate32 (ColourPitcher (chord, range).pitch (e));
}

uint32_t voicingWord (const VoiceState& state)
{
    if (! state.started || ! state.prevChord.valid)
        return 0;
    // Turn 2 at octave -1 gives 0x10000 + 0x200 + 0 = 0x10200. The high bit keeps turn 0 at octave
    // -1 distinct from no voicing.
    return voicingInUse + ((uint32_t) state.turn & 0xFFu) * 256u + ((uint32_t) (state.octave + 1) & 0xFFu);
}

int realizeVL (VoiceState& state,
               const Ev* evs,
               int count,
               const Chord& chord,
               int range,
               Note* out,
               int capacity,
               std::atomic<uint32_t>* publishedVoicing)
{
    int written = 0;
    const bool playable =
        chord.valid && usedToneCount (chord) > 0 && evs != nullptr && out != nullptr && count > 0 && capacity > 0;
    if (playable)
    {
        // One fixed event decides for the whole slot, and it takes precedence over a triad-counted
        // one. Neither of these two branches touches the voice state, so the next voiced slot
        // continues from the last voiced chord.
        if (anyEvent (evs, count, &Ev::fix))
        {
            written = realize (evs, count, chord, range, out, capacity);
        }
        else if (anyEvent (evs, count, &Ev::tri))
        {
            written = realizeCounted (evs, count, chord, range, out, capacity);
        }
        else
        {
            vlStep (state, evs, count, chord, range);
            written = realizeVoiced (state, evs, count, chord, range, out, capacity);
        }
    }

    // Published even when nothing was played or another branch ran; the word then repeats the
    // voicing still held in the state.
    if (publishedVoicing != nullptr)
        publishedVoicing->exchange (voicingWord (state));
    return written;
}

} // namespace arp
