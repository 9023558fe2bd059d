// Replays the committed parity table from its JSON inputs alone, as the page's twin
// must: a case that needed anything not written in the file would fail here.

#include "ArpCore/Key.h"
#include "ArpCore/Realize.h"
#include "ArpCore/VoiceLeading.h"

#include "MiniJson.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
// Parses the table once, on the first call, and shares it between the tests, so references into it
// stay valid for the whole run. A file that cannot be opened leaves the text empty, and parseJson
// then throws "unexpected end" instead of handing back an empty table.
const JsonValue& fixture()
{
    static const JsonValue table = []
    {
        std::ifstream in (ARPCORE_FIXTURE_PATH, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return parseJson (text.str());
    }();
    return table;
}

// Builds a chord straight from a row without running detection, so a fault there cannot disturb
// the realize and voicing cases. The row carries no name, and valid is set here because it has no
// such field either.
arp::Chord chordFrom (const JsonValue& j)
{
    arp::Chord c;
    c.valid = true;
    c.root = j["root"].asInt();
    // toneCount is the write index as well as the length, and scaleCount works the same way below.
    // Both rely on a fresh chord starting at zero.
    for (int32_t t : j["tones"].asInts())
        c.tones[c.toneCount++] = t;
    for (int32_t s : j["scale"].asInts())
        c.scale[c.scaleCount++] = s;
    c.passMask = (uint32_t) j["passMask"].number;
    return c;
}

/** An event row as the sync message carries it. */
std::vector<arp::Ev> eventsFrom (const JsonValue& rows)
{
    std::vector<arp::Ev> evs;
    for (const JsonValue& row : rows.items)
    {
        // A row is thirteen integers whose meaning lies in their position alone, so this order
        // must match the order in which the table was written.
        const auto v = row.asInts();
        arp::Ev e;
        e.t = v[0];
        e.off = v[1];
        e.dur = v[2];
        e.k = v[3];
        e.oct = v[4];
        e.vel = v[5];
        e.ghost = v[6] != 0;
        e.pass = v[7];
        e.resolve = v[8] != 0;
        e.ant = v[9] != 0;
        e.bar = v[10];
        // This column has three values: 0 sets neither flag, 1 sets tri only, and 2 sets both tri
        // and triFour.
        e.tri = v[11] != 0;
        e.triFour = v[11] == 2;
        e.fix = v[12] != 0;
        evs.push_back (e);
    }
    return evs;
}

// Turns notes into a plain list of four integers each, which gtest can compare and print. The
// order tick, dur, pitch, vel must match the rows of the table.
std::vector<int32_t> flatten (const arp::Note* notes, int count)
{
    std::vector<int32_t> flat;
    for (int i = 0; i < count; ++i)
        flat.insert (flat.end(), { notes[i].tick, notes[i].dur, notes[i].pitch, notes[i].vel });
    return flat;
}

// The same list from the table's side. Row borders disappear, but a missing or extra note still
// changes the length and so fails the comparison.
std::vector<int32_t> flatten (const JsonValue& rows)
{
    std::vector<int32_t> flat;
    for (const JsonValue& row : rows.items)
        for (int32_t v : row.asInts())
            flat.push_back (v);
    return flat;
}

// Guards the replay tests below: they loop over these sections, and an empty section would let
// them pass without checking anything.
TEST (ParityFixture, HasEverySectionFilled)
{
    const JsonValue& f = fixture();
    EXPECT_EQ (f["format"].text, "tarovin-arpcore-parity");
    EXPECT_EQ (f["version"].number, 1);
    EXPECT_GT (f["chords"].size(), 100u);
    EXPECT_GT (f["realize"].size(), 100u);
    EXPECT_GT (f["voicing"].size(), 100u);
    EXPECT_EQ (f["progressions"].size(), 200u);
}

TEST (ParityFixture, ChordCasesReplay)
{
    int index = 0;
    for (const JsonValue& c : fixture()["chords"].items)
    {
        // One memory lasts for all steps of a case, because the key of a step depends on the
        // chords before it. Steps must therefore run in file order, and each case starts with
        // nothing remembered.
        arp::KeyMemory memory;
        // Zero leaves the choice of key to the remembered chords; any other value is used as the
        // key itself.
        const uint32_t keyOverride = (uint32_t) c["keyOverride"].number;
        for (const JsonValue& s : c["steps"].items)
        {
            const auto notes = s["notes"].asInts();
            const auto formed = arp::formChord (notes.data(), (int) notes.size(), memory, keyOverride);
            const arp::Chord& chord = formed.chord;
            // ASSERT ends the whole test at the first mismatch. Later steps build on the same
            // memory, so their failures would only repeat the first.
            ASSERT_EQ (chord.valid, s["valid"].flag) << "chord case " << index;
            ASSERT_EQ (chord.root, s["root"].asInt()) << "chord case " << index;
            // Wrapped in a string so that the characters are compared and not the address of the
            // buffer.
            ASSERT_EQ (std::string (chord.name), s["name"].text) << "chord case " << index;
            ASSERT_EQ (std::vector<int32_t> (chord.tones, chord.tones + chord.toneCount), s["tones"].asInts())
                << "chord case " << index;
            ASSERT_EQ (std::vector<int32_t> (chord.scale, chord.scale + chord.scaleCount), s["scale"].asInts())
                << "chord case " << index;
            ASSERT_EQ (formed.key, (uint32_t) s["key"].number) << "chord case " << index;
            ASSERT_EQ (chord.passMask, (uint32_t) s["passMask"].number) << "chord case " << index;
        }
        ++index;
    }
}

TEST (ParityFixture, RealizeCasesReplay)
{
    // One buffer serves all cases. Only its first n notes are compared, so what an earlier case
    // left behind does not matter.
    std::vector<arp::Note> out ((size_t) arp::maxEventsPerList);
    int index = 0;
    for (const JsonValue& c : fixture()["realize"].items)
    {
        const arp::Chord chord = chordFrom (c["chord"]);
        const auto evs = eventsFrom (c["events"]);
        const int range = c["range"].asInt();
        // The case sets its own limit on the notes written, which may be smaller than the buffer
        // but must not exceed it.
        const int capacity = c["capacity"].asInt();
        int n = 0;
        // Stays zero when the case uses plain realize, so the table must hold zero for those cases
        // too.
        uint32_t voicing = 0;
        if (c["vl"].flag)
        {
            // A new state for each case: realizeVL has no earlier chord to lead from, and the
            // result depends on this one row.
            arp::VoiceState state;
            std::atomic<uint32_t> word { 0 };
            n = arp::realizeVL (state, evs.data(), (int) evs.size(), chord, range, out.data(), capacity, &word);
            voicing = word.load();
        }
        else
        {
            n = arp::realize (evs.data(), (int) evs.size(), chord, range, out.data(), capacity);
        }
        ASSERT_EQ (flatten (out.data(), n), flatten (c["notes"])) << "realize case " << index;
        ASSERT_EQ (voicing, (uint32_t) c["voicing"].number) << "realize case " << index;
        ++index;
    }
}

TEST (ParityFixture, VoicingCasesReplay)
{
    std::vector<arp::Note> out ((size_t) arp::maxEventsPerList);
    int index = 0;
    for (const JsonValue& c : fixture()["voicing"].items)
    {
        const auto evs = eventsFrom (c["events"]);
        const int range = c["range"].asInt();
        // Unlike in the realize cases, the state and the word live through all steps. The events
        // stay the same while the chord changes, so each voicing follows from the one before.
        arp::VoiceState state;
        std::atomic<uint32_t> word { 0 };
        for (const JsonValue& s : c["steps"].items)
        {
            const int n = arp::realizeVL (state,
                                          evs.data(),
                                          (int) evs.size(),
                                          chordFrom (s["chord"]),
                                          range,
                                          out.data(),
                                          arp::maxEventsPerList,
                                          &word);
            ASSERT_EQ (flatten (out.data(), n), flatten (s["notes"])) << "voicing case " << index;
            // The state is compared after each step as well as the notes. A wrong turn or octave
            // might otherwise show only in a later step, far from its cause.
            ASSERT_EQ (state.turn, s["turn"].asInt()) << "voicing case " << index;
            ASSERT_EQ (state.octave, s["octave"].asInt()) << "voicing case " << index;
            ASSERT_EQ (word.load(), (uint32_t) s["word"].number) << "voicing case " << index;
        }
        ++index;
    }
}
// Runs the full chain: held notes go through formChord, and its chord goes straight into
// realizeVL. The key memory and the voice state both carry over between the steps of a
// progression, so an error in either stage can affect the steps that follow.
TEST (ParityFixture, ProgressionCasesReplay)
{
    std::vector<arp::Note> out ((size_t) arp::maxEventsPerList);
    int index = 0;
    for (const JsonValue& c : fixture()["progressions"].items)
    {
        const auto evs = eventsFrom (c["events"]);
        const int range = c["range"].asInt();
        const uint32_t keyOverride = (uint32_t) c["keyOverride"].number;
        arp::KeyMemory memory;
        arp::VoiceState state;
        std::atomic<uint32_t> word { 0 };
        for (const JsonValue& s : c["steps"].items)
        {
            const auto held = s["held"].asInts();
            const auto formed = arp::formChord (held.data(), (int) held.size(), memory, keyOverride);
            // The chord is passed on without a look at valid, so a step that forms no chord also
            // goes through realizeVL and must match its row.
            const int n = arp::realizeVL (
                state, evs.data(), (int) evs.size(), formed.chord, range, out.data(), arp::maxEventsPerList, &word);
            ASSERT_EQ (flatten (out.data(), n), flatten (s["notes"])) << "progression " << index;
            ASSERT_EQ (state.turn, s["turn"].asInt()) << "progression " << index;
            ASSERT_EQ (state.octave, s["octave"].asInt()) << "progression " << index;
            ASSERT_EQ (word.load(), (uint32_t) s["word"].number) << "progression " << index;
        }
        ++index;
    }
}
} // namespace
