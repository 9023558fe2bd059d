#include "ParityFixture.h"

#include "Mulberry32.h"

#include "ArpCore/Chord.h"
#include "ArpCore/Key.h"
#include "ArpCore/Realize.h"
#include "ArpCore/VoiceLeading.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int chordCaseCount = 1000;
constexpr int realizeCaseCount = 1600;
constexpr int voicingCaseCount = 300;

// ---- JSON text --------------------------------------------------------------------

void put (std::string& s, int64_t v)
{
    s += std::to_string (v);
}

void put (std::string& s, int32_t v)
{
    put (s, (int64_t) v);
}

void put (std::string& s, bool v)
{
    s += v ? "true" : "false";
}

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

void putInts (std::string& s, const std::vector<int32_t>& values)
{
    putInts (s, values.data(), (int) values.size());
}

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
        const int32_t row[13] = { e.t, e.off, e.dur, e.k, e.oct, e.vel, e.ghost ? 1 : 0, e.pass, e.resolve ? 1 : 0,
                                  e.ant ? 1 : 0, e.bar, e.tri ? (e.triFour ? 2 : 1) : 0, e.fix ? 1 : 0 };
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
    for (int i = (int) v.size() - 1; i > 0; --i)
        std::swap (v[(size_t) i], v[(size_t) rng.between (0, i)]);
}

std::vector<int32_t> randomNoteSet (Mulberry32& rng)
{
    std::vector<int32_t> notes;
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
    if (kind < 92)
        return arp::majorScaleMask (rng.between (0, 11));
    return (uint32_t) rng.between (1, 4095);
}

arp::Chord syntheticChord (Mulberry32& rng)
{
    arp::Chord c;
    c.valid = true;
    c.root = rng.between (0, 11);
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

struct EventStyle
{
    bool counted = false;
    bool fixed = false;
};

arp::Ev randomEvent (Mulberry32& rng, EventStyle style)
{
    arp::Ev e;
    e.bar = rng.between (0, 7);
    if (rng.chance (70))
        e.t = e.bar * arp::ticksPerBar + 120 * rng.between (0, 15);
    else if (rng.chance (95))
        e.t = e.bar * arp::ticksPerBar + rng.between (0, arp::ticksPerBar - 1);
    else
        e.t = rng.between (0, arp::ticksPerIdea - 1);
    e.off = rng.chance (75) ? 0 : (rng.chance (95) ? rng.between (-40, 40) : rng.between (-3000, 600));
    e.dur = rng.chance (80) ? rng.between (10, 480) : (rng.chance (50) ? rng.between (-5, 9) : rng.between (481, 4000));
    e.k = rng.chance (85) ? rng.between (-6, 14) : rng.between (-60, 60);
    e.oct = rng.chance (70) ? 0 : (rng.chance (85) ? (rng.chance (50) ? -1 : 1) : rng.between (-3, 3));
    e.vel = rng.between (1, 127);
    e.ghost = rng.chance (10);
    if (rng.chance (15))
        e.pass = rng.chance (50) ? -rng.between (1, 3) : rng.between (1, 3);
    e.resolve = rng.chance (15);
    e.ant = rng.chance (10);
    e.tri = style.counted && rng.chance (60);
    e.triFour = e.tri && rng.chance (40);
    e.fix = style.fixed && rng.chance (30);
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
            e.t += rng.between (0, 30);
            evs.push_back (e);
        }
        else
        {
            evs.push_back (randomEvent (rng, style));
        }
    }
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

void chordCase (std::string& s, Mulberry32& rng)
{
    const uint32_t keyOverride = randomKeyOverride (rng);
    const int steps = rng.between (1, 10);
    arp::KeyMemory memory;
    std::vector<int32_t> previous;

    s += '{';
    key (s, "keyOverride");
    put (s, (int64_t) keyOverride);
    key (s, "steps");
    s += '[';
    for (int i = 0; i < steps; ++i)
    {
        const auto notes = (! previous.empty() && rng.chance (15)) ? previous : randomNoteSet (rng);
        previous = notes;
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

void realizeCase (std::string& s, Mulberry32& rng)
{
    const arp::Chord chord = randomChord (rng);
    const bool vl = rng.chance (40);
    EventStyle style;
    style.counted = rng.chance (30);
    style.fixed = rng.chance (vl ? 10 : 20);
    const int count = rng.chance (3) ? 0 : rng.between (1, 16);
    const auto evs = randomEvents (rng, count, style);
    const int range = randomRange (rng);
    const int capacity = rng.chance (90) ? arp::maxEventsPerList : rng.between (0, count);

    std::vector<arp::Note> out ((size_t) arp::maxEventsPerList);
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

void voicingCase (std::string& s, Mulberry32& rng)
{
    EventStyle style;
    if (rng.chance (12))
    {
        style.counted = rng.chance (50);
        style.fixed = ! style.counted;
    }
    const auto evs = randomEvents (rng, rng.between (1, 8), style);
    const int range = randomRange (rng);

    // A small pool of chords played in a random order, or a long walk that overruns the memory.
    std::vector<arp::Chord> sequence;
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

    s += '{';
    key (s, "range");
    put (s, range);
    key (s, "events");
    putEvents (s, evs);
    key (s, "steps");
    s += '[';

    arp::VoiceState state;
    std::atomic<uint32_t> published { 0 };
    std::vector<arp::Note> out ((size_t) arp::maxEventsPerList);
    for (size_t i = 0; i < sequence.size(); ++i)
    {
        const int written = arp::realizeVL (state, evs.data(), (int) evs.size(), sequence[i], range, out.data(),
                                            arp::maxEventsPerList, &published);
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

template <typename MakeCase>
void section (std::string& s, const char* name, int count, MakeCase&& makeCase)
{
    s += '"';
    s += name;
    s += "\": [\n";
    for (int i = 0; i < count; ++i)
    {
        makeCase (s);
        s += i + 1 < count ? ",\n" : "\n";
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
    section (s, "chords", chordCaseCount, [&] (std::string& out) { chordCase (out, rng); });
    s += ",\n";
    section (s, "realize", realizeCaseCount, [&] (std::string& out) { realizeCase (out, rng); });
    s += ",\n";
    section (s, "voicing", voicingCaseCount, [&] (std::string& out) { voicingCase (out, rng); });
    s += "\n}\n";
    return s;
}
