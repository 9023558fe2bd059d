/*
 * Builds one JSON text that pairs inputs for the arpeggio core with the results the linked library
 * gives for them. The random functions draw inputs from a Mulberry32, the case writers run the
 * core on them and append both to one shared string, and section joins the cases into an array
 * with any hand-picked ones first. The first three sections share one random stream, so the number
 * and order of draws in one decides what the next ones get. Text is only ever appended, so call
 * order is output order.
 */
#include "ParityFixture.h"

#include "Mulberry32.h"

#include "ArpCore/Chord.h"
#include "ArpCore/Key.h"
#include "ArpCore/Realize.h"
#include "ArpCore/VoiceLeading.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Changing chordCaseCount or realizeCaseCount shifts the random cases of the sections after it,
// because they share one generator. The voicing section is the last on that generator and the
// progressions have their own, so those two counts affect only their own sections.
constexpr int chordCaseCount = 1000;
constexpr int realizeCaseCount = 1600;
constexpr int voicingCaseCount = 300;
constexpr int progressionCaseCount = 200;
constexpr uint32_t progressionSeedMix = 0x9E3779B9u;

// ---- JSON text --------------------------------------------------------------------

void put (std::string& s, int64_t v) { s += std::to_string (v); }

// An unsigned 32-bit value converts equally well to all three overloads and would not compile,
// which is why masks are cast to int64_t at the call. The cast also keeps a high bit from printing
// as a minus sign.
void put (std::string& s, int32_t v) { put (s, (int64_t) v); }

void put (std::string& s, bool v) { s += v ? "true" : "false"; }

// Only the quote and the backslash get an escape, so text must be zero-terminated and hold no
// control characters.
void putText (std::string& s, const char* text)
{
    s += '"';
    for (; *text != 0; ++text)
    {
        if (*text == '"' || *text == '\\')
            s += '\\';
        s += *text;
    }
    s += '"';
}

void putInts (std::string& s, const int32_t* values, int count)
{
    s += '[';
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            s += ',';
        put (s, values[i]);
    }
    s += ']';
}

void putInts (std::string& s, const std::vector<int32_t>& values) { putInts (s, values.data(), (int) values.size()); }

// Tells the first field from later ones by the last character written: right after '{' no comma is
// due. This works because no value ends in '{', as texts end in a quote and nested objects in '}'.
// s must not be empty, since back() needs a character.
void key (std::string& s, const char* name)
{
    if (s.back() != '{')
        s += ',';
    putText (s, name);
    s += ':';
}

void putChordInput (std::string& s, const arp::Chord& c)
{
    s += '{';
    key (s, "root");
    put (s, c.root);
    key (s, "tones");
    putInts (s, c.tones, c.toneCount);
    key (s, "scale");
    putInts (s, c.scale, c.scaleCount);
    key (s, "passMask");
    put (s, (int64_t) c.passMask);
    s += '}';
}

void putEvents (std::string& s, const std::vector<arp::Ev>& evs)
{
    s += '[';
    for (size_t i = 0; i < evs.size(); ++i)
    {
        const arp::Ev& e = evs[i];
        // The column order is the format, as a row carries no field names. tri and triFour share
        // one column: 0 without tri, 1 for tri alone, 2 for both, so a triFour set without tri
        // does not show.
        const int32_t row[13] = { e.t,
                                  e.off,
                                  e.dur,
                                  e.k,
                                  e.oct,
                                  e.vel,
                                  e.ghost ? 1 : 0,
                                  e.pass,
                                  e.resolve ? 1 : 0,
                                  e.ant ? 1 : 0,
                                  e.bar,
                                  e.tri ? (e.triFour ? 2 : 1) : 0,
                                  e.fix ? 1 : 0 };
        if (i > 0)
            s += ',';
        putInts (s, row, 13);
    }
    s += ']';
}

void putNotes (std::string& s, const arp::Note* notes, int count)
{
    s += '[';
    for (int i = 0; i < count; ++i)
    {
        const int32_t row[4] = { notes[i].tick, notes[i].dur, notes[i].pitch, notes[i].vel };
        if (i > 0)
            s += ',';
        putInts (s, row, 4);
    }
    s += ']';
}

// ---- Inputs -------------------------------------------------------------------------

template <typename T>
void shuffle (std::vector<T>& v, Mulberry32& rng)
{
    // Walks from the end and swaps each place with one at or before it: n - 1 draws for n items,
    // none for an empty or single-item list. std::shuffle would leave the resulting order to the
    // standard library, so one seed could give different tables.
    for (int i = (int) v.size() - 1; i > 0; --i)
        std::swap (v[(size_t) i], v[(size_t) rng.between (0, i)]);
}

std::vector<int32_t> randomNoteSet (Mulberry32& rng)
{
    std::vector<int32_t> notes;
    // One draw picks the sort of set: 8 in 100 are empty, 12 have one or two notes, 55 are a named
    // chord and 25 a loose handful of three to seven. Loose notes may repeat a pitch.
    const int kind = rng.between (0, 99);
    if (kind < 8)
        return notes;

    if (kind < 20)
    {
        const int n = rng.between (1, 2);
        for (int i = 0; i < n; ++i)
            notes.push_back (rng.between (24, 96));
    }
    else if (kind < 75)
    {
        // A named chord, spread over octaves, sometimes over another of its tones as bass.
        const arp::Quality& q = arp::QUALS[rng.between (0, arp::numQualities - 1)];
        const int32_t root = rng.between (0, 11);
        const int32_t base = 12 * rng.between (3, 5);
        for (int i = 0; i < q.toneCount; ++i)
            notes.push_back (base + root + q.tones[i] + 12 * rng.between (0, 1));
        // The bass is folded into the octave just under base: with base 48, root 9 and tone 4 it
        // is 36 + 13 % 12 = 37.
        if (rng.chance (35))
            notes.push_back (base - 12 + (root + q.tones[rng.between (0, q.toneCount - 1)]) % 12);
        if (rng.chance (20))
            notes.push_back (notes[(size_t) rng.between (0, (int) notes.size() - 1)] + 12);
    }
    else
    {
        const int n = rng.between (3, 7);
        for (int i = 0; i < n; ++i)
            notes.push_back (rng.between (24, 96));
    }

    if (rng.chance (30))
        shuffle (notes, rng);
    else
        std::sort (notes.begin(), notes.end());
    return notes;
}

uint32_t randomKeyOverride (Mulberry32& rng)
{
    const int kind = rng.between (0, 99);
    if (kind < 70)
        return 0;
    // A major-scale mask in 22 of 100 draws; the last 8 take any nonzero 12-bit pattern, which
    // need not be a scale at all.
    if (kind < 92)
        return arp::majorScaleMask (rng.between (0, 11));
    return (uint32_t) rng.between (1, 4095);
}

arp::Chord syntheticChord (Mulberry32& rng)
{
    arp::Chord c;
    c.valid = true;
    c.root = rng.between (0, 11);
    // Picks distinct tones by shuffling 1..35 and keeping the first count - 1, then adds 0 and
    // sorts. With count 4 and 14, 3, 7 in front, the tones are 0 3 7 14; count 1 gives 0 alone.
    // The count must not exceed 36, or resize would pad with zeros and repeat the 0.
    std::vector<int32_t> offsets (35);
    for (int i = 0; i < 35; ++i)
        offsets[(size_t) i] = i + 1;
    shuffle (offsets, rng);
    const int count = rng.chance (20) ? arp::maxChordTones : rng.between (1, arp::maxChordTones);
    offsets.resize ((size_t) count - 1);
    offsets.push_back (0);
    std::sort (offsets.begin(), offsets.end());
    std::copy (offsets.begin(), offsets.end(), c.tones);
    c.toneCount = count;
    static const arp::Scale* scales[] = { &arp::ION, &arp::DOR, &arp::AEO, &arp::MIX, &arp::LOC, &arp::HARM };
    const arp::Scale& scale = *scales[rng.between (0, 5)];
    std::copy (scale.begin(), scale.end(), c.scale);
    c.scaleCount = arp::chordScaleSize;
    c.passMask = rng.chance (50) ? 0u : (uint32_t) rng.between (1, 4095);
    return c;
}

arp::Chord randomChord (Mulberry32& rng)
{
    // Drawn once, before the loop, so a rejected attempt is retried in the same branch and the
    // shares stay at 60 formed, 25 detected and 15 synthetic in 100. The loop ends only on a valid
    // chord.
    const int kind = rng.between (0, 99);
    if (kind >= 85)
        return syntheticChord (rng);

    for (;;)
    {
        if (kind < 60)
        {
            // A held chord after a few others: the key decides its passing set.
            arp::KeyMemory memory;
            const int before = rng.between (0, 3);
            for (int i = 0; i < before; ++i)
            {
                const auto notes = randomNoteSet (rng);
                arp::formChord (notes.data(), (int) notes.size(), memory, 0);
            }
            const auto notes = randomNoteSet (rng);
            const auto formed = arp::formChord (notes.data(), (int) notes.size(), memory, randomKeyOverride (rng));
            if (formed.chord.valid)
                return formed.chord;
        }
        else
        {
            const auto notes = randomNoteSet (rng);
            const auto chord = arp::detectChord (notes.data(), (int) notes.size());
            if (chord.valid)
                return chord;
        }
    }
}

// Switches for the rarer event flags: randomEvent sets tri or fix only when counted or fixed is
// on, and even then only on some events.
struct EventStyle
{
    bool counted = false;
    bool fixed = false;
};

arp::Ev randomEvent (Mulberry32& rng, EventStyle style)
{
    arp::Ev e;
    e.bar = rng.between (0, 7);
    // Seven in ten steps sit on a 120-tick grid in their bar, nearly all others anywhere in the
    // bar. The last branch picks a tick from the whole idea while bar keeps its value, so t and
    // bar may disagree.
    if (rng.chance (70))
        e.t = e.bar * arp::ticksPerBar + 120 * rng.between (0, 15);
    else if (rng.chance (95))
        e.t = e.bar * arp::ticksPerBar + rng.between (0, arp::ticksPerBar - 1);
    else
        e.t = rng.between (0, arp::ticksPerIdea - 1);
    e.off = rng.chance (75) ? 0 : (rng.chance (95) ? rng.between (-40, 40) : rng.between (-3000, 600));
    // One step in ten gets a length from -5 to 9, zero and negative included, and one in ten a
    // length from 481 to 4000.
    e.dur = rng.chance (80) ? rng.between (10, 480) : (rng.chance (50) ? rng.between (-5, 9) : rng.between (481, 4000));
    e.k = rng.chance (85) ? rng.between (-6, 14) : rng.between (-60, 60);
    e.oct = rng.chance (70) ? 0 : (rng.chance (85) ? (rng.chance (50) ? -1 : 1) : rng.between (-3, 3));
    e.vel = rng.between (1, 127);
    e.ghost = rng.chance (10);
    if (rng.chance (15))
        e.pass = rng.chance (50) ? -rng.between (1, 3) : rng.between (1, 3);
    e.resolve = rng.chance (15);
    e.ant = rng.chance (10);
    // With the switch off, && skips the draw, so the style also changes how many random numbers an
    // event uses up. triFour is drawn only after tri and so never stands alone.
    e.tri = style.counted && rng.chance (60);
    e.triFour = e.tri && rng.chance (40);
    e.fix = style.fixed && rng.chance (30);
    // Replaces the tick chosen above by one close to the idea's end: t + off can reach
    // ticksPerIdea + 19, past the last tick.
    if (e.bar == 7 && rng.chance (10))
    {
        e.t = rng.between (15300, arp::ticksPerIdea - 1);
        e.off = rng.between (0, 20);
    }
    return e;
}

std::vector<arp::Ev> randomEvents (Mulberry32& rng, int count, EventStyle style)
{
    std::vector<arp::Ev> evs;
    for (int i = 0; i < count; ++i)
    {
        if (! evs.empty() && rng.chance (10))
        {
            // A near repeat of the last step: same-pitch overlaps and equal ticks.
            arp::Ev e = evs.back();
            // Only t moves; bar stays as copied and t is not wrapped, so a repeat of a late step
            // can pass its bar or the idea's end.
            e.t += rng.between (0, 30);
            evs.push_back (e);
        }
        else
        {
            evs.push_back (randomEvent (rng, style));
        }
    }
    // Four lists in ten stay as drawn, so the core also gets steps out of time order. The sort
    // looks at t alone, without off, and keeps equal ticks in drawn order.
    if (rng.chance (60))
        std::stable_sort (evs.begin(), evs.end(), [] (const arp::Ev& a, const arp::Ev& b) { return a.t < b.t; });
    return evs;
}

int randomRange (Mulberry32& rng)
{
    // Mostly the clamped 1..4 the page sends; now and then a value the core must clamp.
    return rng.chance (96) ? rng.between (1, 4) : rng.between (-1, 6);
}

// ---- Cases --------------------------------------------------------------------------

void writeChordCase (std::string& s, uint32_t keyOverride, const std::vector<std::vector<int32_t>>& noteSets)
{
    // One memory serves all steps, so a result may depend on the sets before it. A reader has to
    // start with a fresh memory and replay the steps in order.
    arp::KeyMemory memory;
    s += '{';
    key (s, "keyOverride");
    put (s, (int64_t) keyOverride);
    key (s, "steps");
    s += '[';
    for (size_t i = 0; i < noteSets.size(); ++i)
    {
        const auto& notes = noteSets[i];
        const auto formed = arp::formChord (notes.data(), (int) notes.size(), memory, keyOverride);
        const arp::Chord& c = formed.chord;

        if (i > 0)
            s += ',';
        s += '{';
        key (s, "notes");
        putInts (s, notes);
        key (s, "valid");
        put (s, c.valid);
        key (s, "root");
        put (s, c.root);
        key (s, "name");
        putText (s, c.name);
        key (s, "tones");
        putInts (s, c.tones, c.toneCount);
        key (s, "scale");
        putInts (s, c.scale, c.scaleCount);
        key (s, "key");
        put (s, (int64_t) formed.key);
        key (s, "passMask");
        put (s, (int64_t) c.passMask);
        s += '}';
    }
    s += "]}";
}

void writeRealizeCase (
    std::string& s, const arp::Chord& chord, bool vl, const std::vector<arp::Ev>& evs, int range, int capacity)
{
    // Sized by the list limit and not by capacity, so capacity must not exceed maxEventsPerList. A
    // smaller capacity, down to 0, records what the core does when the room runs out.
    std::vector<arp::Note> out ((size_t) arp::maxEventsPerList);
    const int count = (int) evs.size();
    int written = 0;
    uint32_t voicing = 0;
    if (vl)
    {
        arp::VoiceState state;
        std::atomic<uint32_t> published { 0 };
        written = arp::realizeVL (state, evs.data(), count, chord, range, out.data(), capacity, &published);
        voicing = published.load();
    }
    else
    {
        written = arp::realize (evs.data(), count, chord, range, out.data(), capacity);
    }

    s += '{';
    key (s, "chord");
    putChordInput (s, chord);
    key (s, "range");
    put (s, range);
    key (s, "capacity");
    put (s, capacity);
    key (s, "vl");
    put (s, vl);
    key (s, "events");
    putEvents (s, evs);
    key (s, "notes");
    putNotes (s, out.data(), written);
    key (s, "voicing");
    put (s, (int64_t) voicing);
    s += '}';
}

void writeVoicingCase (std::string& s,
                       const std::vector<arp::Ev>& evs,
                       int range,
                       const std::vector<arp::Chord>& sequence)
{
    s += '{';
    key (s, "range");
    put (s, range);
    key (s, "events");
    putEvents (s, evs);
    key (s, "steps");
    s += '[';

    // State, published word and note buffer live across the sequence, so a chord that returns
    // meets what earlier steps left in state. Only the first written notes are output, so
    // leftovers of a longer step before do not show.
    arp::VoiceState state;
    std::atomic<uint32_t> published { 0 };
    std::vector<arp::Note> out ((size_t) arp::maxEventsPerList);
    for (size_t i = 0; i < sequence.size(); ++i)
    {
        const int written = arp::realizeVL (
            state, evs.data(), (int) evs.size(), sequence[i], range, out.data(), arp::maxEventsPerList, &published);
        if (i > 0)
            s += ',';
        s += '{';
        key (s, "chord");
        putChordInput (s, sequence[i]);
        key (s, "notes");
        putNotes (s, out.data(), written);
        key (s, "turn");
        put (s, state.turn);
        key (s, "octave");
        put (s, state.octave);
        key (s, "word");
        put (s, (int64_t) published.load());
        s += '}';
    }
    s += "]}";
}

void randomChordCase (std::string& s, Mulberry32& rng)
{
    const uint32_t keyOverride = randomKeyOverride (rng);
    const int steps = rng.between (1, 10);
    std::vector<std::vector<int32_t>> noteSets;
    for (int i = 0; i < steps; ++i)
        noteSets.push_back ((! noteSets.empty() && rng.chance (15)) ? noteSets.back() : randomNoteSet (rng));
    writeChordCase (s, keyOverride, noteSets);
}

void randomRealizeCase (std::string& s, Mulberry32& rng)
{
    const arp::Chord chord = randomChord (rng);
    const bool vl = rng.chance (40);
    EventStyle style;
    style.counted = rng.chance (30);
    style.fixed = rng.chance (vl ? 10 : 20);
    const int count = rng.chance (3) ? 0 : rng.between (1, 16);
    const auto evs = randomEvents (rng, count, style);
    const int range = randomRange (rng);
    // One case in ten gets room for 0 to count notes, often fewer than it has events.
    const int capacity = rng.chance (90) ? arp::maxEventsPerList : rng.between (0, count);
    writeRealizeCase (s, chord, vl, evs, range, capacity);
}

void randomVoicingCase (std::string& s, Mulberry32& rng)
{
    EventStyle style;
    // Twelve cases in 100 allow either tri or fix steps, never both; the others have neither.
    if (rng.chance (12))
    {
        style.counted = rng.chance (50);
        style.fixed = ! style.counted;
    }
    const auto evs = randomEvents (rng, rng.between (1, 8), style);
    const int range = randomRange (rng);

    // A small pool of chords played in a random order, or a long walk that overruns the memory.
    std::vector<arp::Chord> sequence;
    // Eighteen draws, then the first and the fourth chord again, 20 steps in all. The other road
    // picks 2 to 8 steps from a pool of 2 to 5, so a chord can come back soon or directly follow
    // itself.
    if (rng.chance (8))
    {
        for (int i = 0; i < 18; ++i)
            sequence.push_back (randomChord (rng));
        sequence.push_back (sequence[0]);
        sequence.push_back (sequence[3]);
    }
    else
    {
        std::vector<arp::Chord> pool ((size_t) rng.between (2, 5));
        for (auto& c : pool)
            c = randomChord (rng);
        const int steps = rng.between (2, 8);
        for (int i = 0; i < steps; ++i)
            sequence.push_back (pool[(size_t) rng.between (0, (int) pool.size() - 1)]);
    }
    writeVoicingCase (s, evs, range, sequence);
}

// ---- Held progressions: the live road, from held notes to voice-led notes --------------

/** Held notes of a named chord over `root`: stacked from an octave near C3, some tones an
    octave up, now and then over another of its tones as bass (a slash chord). */
std::vector<int32_t> heldChord (Mulberry32& rng, int32_t root, const arp::Quality& q)
{
    std::vector<int32_t> notes;
    // Folds roots above 6 down an octave, which keeps base within 43..54: root 6 gives 54, root 7
    // gives 43.
    const int32_t base = 48 + root - (root > 6 ? 12 : 0);
    for (int i = 0; i < q.toneCount; ++i)
        notes.push_back (base + q.tones[i] + (i > 0 && rng.chance (25) ? 12 : 0));
    if (rng.chance (25))
        notes.push_back (36 + (root + q.tones[rng.between (1, q.toneCount - 1)]) % 12);
    std::sort (notes.begin(), notes.end());
    return notes;
}

/** A progression as a player holds it: chords of one key, drawn from a small pool and
    played in loops, so remembered voicings come back; now and then a long walk that
    overruns the memory. */
std::vector<std::vector<int32_t>> randomProgression (Mulberry32& rng)
{
    // Triads, sevenths, ninths, dim7, sus2, sus4, 6/9 and the rest of the table.
    static const char* const common[] = { "", "m", "7", "maj7", "m7", "9", "maj9", "m9", "dim7", "sus2", "sus4", "6/9" };
    // Eight in ten calls look up one of the twelve common texts. A text the table lacks falls
    // through to the even draw over the whole table, so a misspelt entry raises no error and only
    // shifts the mix.
    auto quality = [&rng]() -> const arp::Quality&
    {
        if (rng.chance (80))
        {
            const char* text = common[rng.between (0, 11)];
            for (const auto& q : arp::QUALS)
                if (std::string (q.text) == text)
                    return q;
        }
        return arp::QUALS[rng.between (0, arp::numQualities - 1)];
    };
    // Semitone offsets of a major scale. Roots stay in the key, wrapping at 12 (key 9 and degree 4
    // give 13 % 12 = 1), but the quality is drawn apart from the degree, so a chord may hold tones
    // outside the key.
    static const int32_t degrees[7] = { 0, 2, 4, 5, 7, 9, 11 };
    const int32_t key = rng.between (0, 11);
    auto chord = [&]() { return heldChord (rng, (key + degrees[rng.between (0, 6)]) % 12, quality()); };

    std::vector<std::vector<int32_t>> steps;
    if (rng.chance (10))
    {
        for (int i = 0; i < 20; ++i)
            steps.push_back (chord());
        steps.push_back (steps[1]);
        steps.push_back (steps[4]);
        return steps;
    }
    std::vector<std::vector<int32_t>> pool ((size_t) rng.between (3, 6));
    for (auto& c : pool)
        c = chord();
    // Playing the pool 1 to 3 times in the same order brings its chords back at a steady distance.
    // The extra step after the loops may return to one of them out of turn, so the list holds 3 to
    // 19 steps.
    const int loops = rng.between (1, 3);
    for (int l = 0; l < loops; ++l)
        for (const auto& c : pool)
            steps.push_back (c);
    if (rng.chance (40))
        steps.push_back (pool[(size_t) rng.between (0, (int) pool.size() - 1)]);
    return steps;
}

void randomProgressionCase (std::string& s, Mulberry32& rng)
{
    EventStyle style;
    style.counted = rng.chance (10);
    const auto evs = randomEvents (rng, rng.between (3, 24), style);
    const int range = randomRange (rng);
    // randomKeyOverride itself gives 0 in 70 of 100 draws, so a nonzero key remains in only 15% of
    // 30%, that is 4.5% of the cases.
    const uint32_t keyOverride = rng.chance (85) ? 0u : randomKeyOverride (rng);
    const auto steps = randomProgression (rng);

    s += '{';
    key (s, "keyOverride");
    put (s, (int64_t) keyOverride);
    key (s, "range");
    put (s, range);
    key (s, "events");
    putEvents (s, evs);
    key (s, "steps");
    s += '[';

    arp::KeyMemory memory;
    arp::VoiceState state;
    std::atomic<uint32_t> published { 0 };
    std::vector<arp::Note> out ((size_t) arp::maxEventsPerList);
    for (size_t i = 0; i < steps.size(); ++i)
    {
        // The formed chord is not written out: each step holds only the held notes and the
        // voice-led outcome, so a reader has to run both stages in a row, carrying memory and
        // state from step to step.
        const auto formed = arp::formChord (steps[i].data(), (int) steps[i].size(), memory, keyOverride);
        const int written = arp::realizeVL (
            state, evs.data(), (int) evs.size(), formed.chord, range, out.data(), arp::maxEventsPerList, &published);
        if (i > 0)
            s += ',';
        s += '{';
        key (s, "held");
        putInts (s, steps[i]);
        key (s, "notes");
        putNotes (s, out.data(), written);
        key (s, "turn");
        put (s, state.turn);
        key (s, "octave");
        put (s, state.octave);
        key (s, "word");
        put (s, (int64_t) published.load());
        s += '}';
    }
    s += "]}";
}

// ---- Hand-picked cases: the documented examples, first in each section ----------------

arp::Chord chordOfNotes (std::vector<int32_t> notes) { return arp::detectChord (notes.data(), (int) notes.size()); }

// Derives bar from t by integer division, so a t of ticksPerBar gives bar 1 and one tick less
// gives bar 0. Fields without a parameter keep the defaults of Ev, vel included.
arp::Ev stepAt (int32_t k, int32_t t, int32_t dur = 100, int32_t oct = 0)
{
    arp::Ev e;
    e.k = k;
    e.t = t;
    e.bar = t / arp::ticksPerBar;
    e.dur = dur;
    e.oct = oct;
    return e;
}

template <typename Change>
arp::Ev changed (arp::Ev e, Change&& change)
{
    change (e);
    return e;
}

using CaseWriter = std::function<void (std::string&)>;

std::vector<CaseWriter> curatedChordCases()
{
    using Sets = std::vector<std::vector<int32_t>>;
    return {
        [] (std::string& s) {
            writeChordCase (s, 0, Sets { { 48, 52, 55 }, { 52, 55, 60 }, { 38, 48, 52, 55 } });
        },
        [] (std::string& s) {
            // C E G A and A C E G hold the same pitch classes, so only the order and the lowest
            // note tell them apart. A single note and a bare octave follow, with the memory
            // already fed by two chords.
            writeChordCase (s, 0, Sets { { 48, 52, 55, 57 }, { 45, 48, 52, 55 }, { 60 }, { 48, 72 } });
        },
        [] (std::string& s) {
            writeChordCase (s, 0, Sets { { 48, 52, 55 }, { 45, 48, 52, 56 }, { 45, 48, 52, 56 }, {} });
        },
        [] (std::string& s) {
            writeChordCase (s, 0, Sets { { 48, 49, 50 }, { 49, 50, 51 } });
        },
        [] (std::string& s) {
            writeChordCase (s, arp::majorScaleMask (7), Sets { { 48, 52, 55 }, { 45, 48, 52, 56 } });
        },
    };
}

std::vector<CaseWriter> curatedRealizeCases()
{
    const arp::Chord c = chordOfNotes ({ 48, 52, 55 });
    const arp::Chord am = chordOfNotes ({ 57, 60, 64 });
    const arp::Chord cmaj9 = chordOfNotes ({ 48, 52, 55, 59, 62 });
    arp::Chord cPassCEG = c;
    // Bits 0, 4 and 7, the pitch classes of C E G, replace the detected mask, so the two passing
    // cases below differ in this mask alone.
    cPassCEG.passMask = 0x091;
    const arp::Chord cOctaves = chordOfNotes ({ 48, 60, 64 }); // unnamed C? with tones 0 12 16

    auto tri = [] (arp::Ev& e) { e.tri = true; };
    auto resolve = [] (arp::Ev& e) { e.resolve = true; };
    auto passDown = [] (arp::Ev& e) { e.pass = -1; };
    auto fix = [] (arp::Ev& e) { e.fix = true; };

    const std::vector<arp::Ev> counted { changed (stepAt (0, 0), tri),
                                         changed (stepAt (1, 240), tri),
                                         changed (stepAt (3, 480), tri) };
    const std::vector<arp::Ev> stacked { stepAt (7, 0), stepAt (-1, 240) };
    const std::vector<arp::Ev> resolving { changed (stepAt (3, 0), resolve),
                                           changed (stepAt (2, 240), resolve),
                                           changed (stepAt (3, 480), resolve) };
    const std::vector<arp::Ev> passing { changed (stepAt (3, 0), passDown) };
    const std::vector<arp::Ev> lowBar { stepAt (0, 0, 100, -2), stepAt (4, 240, 100, -1) };
    const std::vector<arp::Ev> fixedLowBar { changed (stepAt (0, 0, 100, -2), fix), stepAt (4, 240, 100, -1) };
    // The pairs meet in three ways: the first step ends at 10 just as the next starts, 1920 + 480
    // runs over 2020, and 3840 + 50 leaves a gap before 3900. The last two are out of time order.
    const std::vector<arp::Ev> overlaps { stepAt (0, 0, 10),      stepAt (0, 10, 50),     stepAt (1, 1920, 480),
                                          stepAt (1, 2020, 50),   stepAt (2, 3840, 50),   stepAt (2, 3900, 50),
                                          stepAt (0, 15355, 100), stepAt (1, 15000, 1000) };
    // Three steps in each bar, more than 10 as soon as ideaBars reaches 4, so the cases with
    // capacity 10 run out of room.
    std::vector<arp::Ev> everyBar;
    for (int32_t bar = 0; bar < arp::ideaBars; ++bar)
        for (int32_t i = 0; i < 3; ++i)
            everyBar.push_back (stepAt (i, bar * arp::ticksPerBar + 480 * i));
    const std::vector<arp::Ev> colourFallback { changed (stepAt (0, 0), tri),   changed (stepAt (1, 240), tri),
                                                changed (stepAt (2, 480), tri), changed (stepAt (3, 720), tri),
                                                changed (stepAt (4, 960), tri), changed (stepAt (5, 1200), tri) };

    // The writers run after this function has returned, so they must capture by copy; a reference
    // to a local chord or list would dangle.
    return {
        [=] (std::string& s) { writeRealizeCase (s, c, false, counted, 2, 2048); },
        [=] (std::string& s) { writeRealizeCase (s, am, false, counted, 2, 2048); },
        [=] (std::string& s) { writeRealizeCase (s, c, false, stacked, 2, 2048); },
        [=] (std::string& s) { writeRealizeCase (s, cmaj9, false, resolving, 2, 2048); },
        [=] (std::string& s) { writeRealizeCase (s, c, false, passing, 2, 2048); },
        [=] (std::string& s) { writeRealizeCase (s, cPassCEG, false, passing, 2, 2048); },
        [=] (std::string& s) { writeRealizeCase (s, c, false, lowBar, 2, 2048); },
        [=] (std::string& s) { writeRealizeCase (s, c, false, fixedLowBar, 2, 2048); },
        [=] (std::string& s) { writeRealizeCase (s, c, false, overlaps, 2, 2048); },
        [=] (std::string& s) { writeRealizeCase (s, c, false, everyBar, 2, 10); },
        [=] (std::string& s) { writeRealizeCase (s, c, false, stacked, 0, 2048); },
        [=] (std::string& s) { writeRealizeCase (s, cmaj9, true, resolving, 2, 2048); },
        [=] (std::string& s) {
            writeRealizeCase (s, chordOfNotes ({ 57, 60, 64, 67 }), true, colourFallback, 2, 2048);
        },
        [=] (std::string& s) { writeRealizeCase (s, cOctaves, true, colourFallback, 2, 2048); },
        [=] (std::string& s) { writeRealizeCase (s, c, true, fixedLowBar, 2, 2048); },
        [=] (std::string& s) { writeRealizeCase (s, c, true, everyBar, 2, 10); },
    };
}

std::vector<CaseWriter> curatedVoicingCases()
{
    const arp::Chord c = chordOfNotes ({ 48, 52, 55 });
    const arp::Chord f = chordOfNotes ({ 53, 57, 60 });
    const arp::Chord g = chordOfNotes ({ 43, 47, 50 });
    const arp::Chord am7 = chordOfNotes ({ 45, 48, 52, 55 });
    const arp::Chord dm9 = chordOfNotes ({ 50, 53, 57, 60, 64 });
    const std::vector<arp::Ev> arp3 { stepAt (0, 0), stepAt (1, 240), stepAt (2, 480), stepAt (1, 1920) };
    const std::vector<arp::Ev> up4 { stepAt (0, 0, 100, 4), stepAt (1, 240, 100, 4) };
    auto fix = [] (arp::Ev& e) { e.fix = true; };
    const std::vector<arp::Ev> withFix { stepAt (0, 0), changed (stepAt (1, 240), fix) };

    return {
        [=] (std::string& s) {
            // C comes back after one and then after three other chords, F after one, so the
            // sequence exercises what state keeps of earlier chords.
            writeVoicingCase (s, arp3, 2, { c, f, c, f, g, am7, c });
        },
        [=] (std::string& s) {
            writeVoicingCase (s, up4, 2, { c, g });
        },
        [=] (std::string& s) {
            writeVoicingCase (s, arp3, 2, { dm9, g, c, am7, f, dm9 });
        },
        [=] (std::string& s) {
            writeVoicingCase (s, withFix, 2, { c, f });
        },
    };
}

template <typename RandomCase>
void section (
    std::string& s, const char* name, const std::vector<CaseWriter>& curated, int randomCount, RandomCase&& randomCase)
{
    s += '"';
    s += name;
    s += "\": [\n";
    // Curated cases draw nothing from the generator, so one can be added or dropped without
    // changing the random cases.
    const int total = (int) curated.size() + randomCount;
    for (int i = 0; i < total; ++i)
    {
        if (i < (int) curated.size())
            curated[(size_t) i](s);
        else
            randomCase (s);
        // JSON allows no comma after the last item: with a total of 3, items 0 and 1 get one and
        // item 2 only the line break.
        s += i + 1 < total ? ",\n" : "\n";
    }
    s += ']';
}
} // namespace

std::string makeParityFixture (uint32_t seed)
{
    Mulberry32 rng (seed);
    std::string s;
    s.reserve (3u << 20);
    s += "{\n\"format\": \"tarovin-arpcore-parity\",\n\"version\": 1,\n\"seed\": ";
    put (s, (int64_t) seed);
    s += ",\n";
    // The lambda holds rng by reference, so the next section goes on where this one stopped; a
    // copy would begin again from the same state.
    section (s, "chords", curatedChordCases(), chordCaseCount, [&] (std::string& out) { randomChordCase (out, rng); });
    s += ",\n";
    section (s,
             "realize",
             curatedRealizeCases(),
             realizeCaseCount,
             [&] (std::string& out) { randomRealizeCase (out, rng); });
    s += ",\n";
    section (s,
             "voicing",
             curatedVoicingCases(),
             voicingCaseCount,
             [&] (std::string& out) { randomVoicingCase (out, rng); });
    s += ",\n";
    // Its own seed, so the sections before stay as they were.
    Mulberry32 progressionRng (seed ^ progressionSeedMix);
    section (s,
             "progressions",
             {},
             progressionCaseCount,
             [&] (std::string& out) { randomProgressionCase (out, progressionRng); });
    s += "\n}\n";
    return s;
}
