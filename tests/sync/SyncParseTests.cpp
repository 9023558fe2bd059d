/*
 * Pins down how applySync turns a message into a play data snapshot, the applied settings and the
 * stored strings. Most tests are tables that send one message to a new TarovinProcessor and
 * compare what current, appliedSettings or storedSync then gives. They show one common scheme: a
 * missing field takes its default, a present one is converted to a number, truncated toward zero
 * where it is an integer, and then clamped. The last test covers setUiChord, which keeps its notes
 * apart from the snapshot.
 */
#include "SyncTestHelpers.h"

#include <cmath>
#include <limits>

using synctest::current;
using synctest::json;
using synctest::pageText;
using synctest::storedSync;

namespace
{
// Takes the inside of the "slots" array, so several slots can be passed with commas between them.
juce::var slotsMessage (const std::string& slotJson) { return json (R"({"slots": [)" + slotJson + "]}"); }

// Puts the rows into the first slot, where the tests read them back as ev[0].
juce::var eventMessage (const std::string& rows) { return slotsMessage (R"({"ev": [)" + rows + "]}"); }

// Builds a list from values directly, for contents such as NaN that JSON text cannot express.
juce::var array (std::initializer_list<juce::var> items)
{
    juce::Array<juce::var> a;
    for (const auto& v : items)
        a.add (v);
    return a;
}
} // namespace

TEST (SyncSlots, TenSlotsFillEightAndNoSlotsLeavesDefaults)
{
    TarovinProcessor p;
    std::string slots;
    for (int i = 0; i < 10; ++i)
        slots += (i > 0 ? "," : "") + std::string (R"({"shift": )") + std::to_string (i + 1) + "}";
    p.applySync (slotsMessage (slots));
    // The shifts number the slots from 1, so slot i must hold i + 1. This also shows that the
    // surplus slots do not overwrite earlier ones.
    for (int i = 0; i < PlayData::numSlots; ++i)
        EXPECT_EQ (current (p).shift[(size_t) i], i + 1);

    // Sent to the same processor on purpose: the slots filled above must return to their defaults
    // and not keep their shifts.
    p.applySync (json ("{}"));
    const auto& empty = current (p);
    for (size_t i = 0; i < PlayData::numSlots; ++i)
    {
        EXPECT_TRUE (empty.ev[i].empty() && empty.prog[i].empty() && empty.ev2[i].empty());
        EXPECT_EQ (empty.range[i], 2);
        EXPECT_EQ (empty.range2[i], 2);
        EXPECT_EQ (empty.shift[i], 0);
        EXPECT_FALSE (empty.vl[i]);
    }
    EXPECT_EQ (empty.anchor, 0);
}

// Slot fields are clamped on their own, range and range2 to 1 to 4 and shift to -24 to 24. Leaving
// one out gives 2, 2 and 0.
TEST (SyncSlots, FieldClampTable)
{
    struct Case
    {
        const char* slot;
        int range, range2, shift;
        bool vl;
    };
    // Note the difference between missing and unusable: no "range" gives 2, but the list [4] reads
    // as 0 and is clamped to 1. "vl" is truncated before it is tested, so 2 is on and 0.5 is off.
    const Case cases[] = {
        { R"({"range": 0})", 1, 2, 0, false },
        { R"({"range": 9})", 4, 2, 0, false },
        { R"({"range": 3.9})", 3, 2, 0, false },
        { R"({"range": 1e12, "range2": -1e12})", 4, 1, 0, false },
        { R"({"range2": 3, "shift": -30})", 2, 3, -24, false },
        { R"({"shift": 30})", 2, 2, 24, false },
        { R"({"shift": "12"})", 2, 2, 12, false },
        { R"({"vl": true})", 2, 2, 0, true },
        { R"({"vl": 2})", 2, 2, 0, true },
        { R"({"vl": 0.5})", 2, 2, 0, false },
        { R"({"range": [4], "shift": {"a": 1}})", 1, 2, 0, false }, // other kinds read as 0
        { R"(5)", 2, 2, 0, false },                                 // not an object: defaults
        { R"("text")", 2, 2, 0, false },
        { R"([1, 2, 3])", 2, 2, 0, false },
    };

    for (const auto& c : cases)
    {
        TarovinProcessor p;
        p.applySync (slotsMessage (c.slot));
        const auto& s = current (p);
        EXPECT_EQ (s.range[0], c.range) << c.slot;
        EXPECT_EQ (s.range2[0], c.range2) << c.slot;
        EXPECT_EQ (s.shift[0], c.shift) << c.slot;
        EXPECT_EQ (s.vl[0], c.vl) << c.slot;
    }
}

// An event row needs at least 11 numbers; a shorter row, or an entry that is no list, is dropped.
// Columns 12 and 13 are optional and read as 0 when absent.
TEST (SyncEvents, RowTable)
{
    struct Case
    {
        const char* row;
        bool kept;
        // Read only when the row is kept.
        arp::Ev expected;
    };

    // Names the fields in the order of arp::Ev. The last row columns do not map one to one: column
    // 12 sets both tri and triFour, and column 13 sets fix.
    const auto ev = [] (int t,
                        int off,
                        int dur,
                        int k,
                        int oct,
                        int vel,
                        bool ghost,
                        int pass,
                        bool resolve,
                        bool ant,
                        int bar,
                        bool tri,
                        bool triFour,
                        bool fix)
    { return arp::Ev { t, off, dur, k, oct, vel, ghost, pass, resolve, ant, bar, tri, triFour, fix }; };

    // Column 12 turns tri on for 1, 2 and 3, but triFour for 2 alone. Flags are truncated first,
    // so 0.5 is off, while 2, -1 and -5 are on. Start ticks end at 15359, one below the 15360
    // allowed for offsets and lengths. Truncation goes toward zero: -7.9 becomes -7 and -0.9
    // becomes 0.
    const Case cases[] = {
        { "[1,2,3,4,5,6,1,0,1,0]", false, {} }, // 10 numbers
        { "[10,5,240,3,1,90,1,-1,1,1,2]",
          true,
          ev (10, 5, 240, 3, 1, 90, true, -1, true, true, 2, false, false, false) },
        { "[0,0,120,0,0,100,0,0,0,0,1,1]",
          true,
          ev (0, 0, 120, 0, 0, 100, false, 0, false, false, 1, true, false, false) },
        { "[0,0,120,0,0,100,0,0,0,0,1,2,1]",
          true,
          ev (0, 0, 120, 0, 0, 100, false, 0, false, false, 1, true, true, true) },
        { "[0,0,120,0,0,100,0,0,0,0,9,0,0]",
          true,
          ev (0, 0, 120, 0, 0, 100, false, 0, false, false, 7, false, false, false) },
        { "[0,0,120,0,0,100,0,0,0,0,-1,0,0]",
          true,
          ev (0, 0, 120, 0, 0, 100, false, 0, false, false, 0, false, false, false) },
        // Fields the renderer does arithmetic with are clamped to safe ranges.
        { "[1e12,-1e12,1e12,1e12,-99,300,0,50,0,0,0,0,0]",
          true,
          ev (15359, -15360, 15360, 512, -10, 127, false, 12, false, false, 0, false, false, false) },
        { "[-5,99999,-3,-1e12,99,-4,0,-50,0,0,3.7,0,0]",
          true,
          ev (0, 15360, 0, -512, 10, 0, false, -12, false, false, 3, false, false, false) },
        { "[15359.9,-0.9,0.5,-7.9,0,64,0.5,0,2,-1,0,3,-5]",
          true,
          ev (15359, 0, 0, -7, 0, 64, false, 0, true, true, 0, true, false, true) },
        { R"(["120","0","240","2","0","80",true,0,false,0,"4",0,0])",
          true,
          ev (120, 0, 240, 2, 0, 80, true, 0, false, false, 4, false, false, false) },
        { R"(["a",[1],{"x":1},null,0,0,0,0,0,0,0])",
          true,
          ev (0, 0, 0, 0, 0, 0, false, 0, false, false, 0, false, false, false) },
        { "5", false, {} },
        { R"({"t": 1})", false, {} },
    };

    for (const auto& c : cases)
    {
        TarovinProcessor p;
        p.applySync (eventMessage (c.row));
        const auto& list = current (p).ev[0];
        // Must stop the test on a mismatch, since a row count other than expected makes the
        // comparison below meaningless.
        ASSERT_EQ (list.size(), c.kept ? 1u : 0u) << c.row;
        if (c.kept)
            EXPECT_TRUE (synctest::sameEvents (list, { c.expected })) << c.row;
    }
}

// NaN and infinity are treated differently: NaN counts as no value and gives the field's default,
// while an infinity is clamped like any number that is too large or too small.
TEST (SyncEvents, NonFiniteValuesTakeDefaultsOrLimits)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    // In column order, the first NaN gives t 0, the infinity gives off 15360, and the minus
    // infinity gives dur 0. The NaN in the velocity column gives 100, not 0.
    auto row = array ({ nan, inf, -inf, nan, inf, nan, nan, -inf, 0, 0, nan, nan, nan });
    auto* slot = new juce::DynamicObject();
    slot->setProperty ("ev", array ({ row }));
    slot->setProperty ("prog", array ({ array ({ nan, inf, -inf, nan }) }));
    slot->setProperty ("range", nan);
    slot->setProperty ("shift", inf);
    auto* message = new juce::DynamicObject();
    message->setProperty ("slots", array ({ juce::var (slot) }));
    message->setProperty ("keyOverride", nan);
    message->setProperty ("thruLevel", nan);
    message->setProperty ("anchor", inf);
    message->setProperty ("playing", -inf);

    TarovinProcessor p;
    p.applySync (juce::var (message));
    const auto& s = current (p);
    ASSERT_EQ (s.ev[0].size(), 1u);
    const auto& e = s.ev[0][0];
    EXPECT_EQ (e.t, 0);
    EXPECT_EQ (e.off, 15360);
    EXPECT_EQ (e.dur, 0);
    EXPECT_EQ (e.k, 0);
    EXPECT_EQ (e.oct, 10);
    EXPECT_EQ (e.vel, 100);
    EXPECT_EQ (e.pass, -12);
    EXPECT_EQ (e.bar, 0);
    EXPECT_FALSE (e.ghost || e.tri || e.triFour || e.fix);
    ASSERT_EQ (s.prog[0].size(), 1u);
    EXPECT_EQ (s.prog[0][0].tick, 0);
    EXPECT_EQ (s.prog[0][0].dur, 15360);
    EXPECT_EQ (s.prog[0][0].pitch, 0);
    EXPECT_EQ (s.prog[0][0].vel, 100);
    // NaN gives the default 2 here, whereas a value of another kind reads as 0 and ends at 1.
    EXPECT_EQ (s.range[0], 2);
    EXPECT_EQ (s.shift[0], 24);
    // The anchor has no musical upper limit; it stops at the largest 32-bit value.
    EXPECT_EQ (s.anchor, std::numeric_limits<int32_t>::max());
    EXPECT_EQ (p.appliedSettings().keyOverride, 0);
    EXPECT_FLOAT_EQ (p.appliedSettings().thruLevel, 1.0f);
    EXPECT_EQ (p.appliedSettings().playing, 0);
}

// Each list has its own limit of 2048 rows, and rows past it are dropped from the end.
TEST (SyncEvents, ListsKeepTheirFirst2048)
{
    // The row number is written as the tick, so the last kept row tells which part survived: 2047
    // means the first 2048. Rows have the shortest accepted form, 4 numbers for notes and 11 for
    // events.
    const auto rows = [] (int count, bool notes)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i > 0 ? "," : "")
                    + (notes ? "[" + std::to_string (i) + ",10,60,90]"
                             : "[" + std::to_string (i) + ",0,10,0,0,100,0,0,0,0,0]");
        return text;
    };

    TarovinProcessor p;
    // "ev2" has exactly 2048 rows and must keep them all, which catches a limit that is off by
    // one.
    p.applySync (slotsMessage (R"({"ev": [)" + rows (3000, false) + R"(], "ev2": [)" + rows (2048, false)
                               + R"(], "prog": [)" + rows (3000, true) + "]}"));
    const auto& s = current (p);
    ASSERT_EQ (s.ev[0].size(), 2048u);
    EXPECT_EQ (s.ev[0].back().t, 2047);
    EXPECT_EQ (s.ev2[0].size(), 2048u);
    ASSERT_EQ (s.prog[0].size(), 2048u);
    EXPECT_EQ (s.prog[0].back().tick, 2047);
}

// A chord note needs at least 4 numbers, and further ones are ignored. Its length is at least 1,
// unlike an event's, which may be 0; so [0,0,130,90] becomes tick 0, length 1, pitch 127, velocity
// 90.
TEST (SyncNotes, RowTable)
{
    struct Case
    {
        const char* row;
        bool kept;
        arp::Note expected;
    };
    const Case cases[] = {
        { "[0,0,130,90]", true, { 0, 1, 127, 90 } },
        { "[0,480,60]", false, {} },
        { "[100,1,-5,200,7]", true, { 100, 1, 0, 127 } },
        { "[100,2,64,80]", true, { 100, 2, 64, 80 } },
        { "[1.5,479.9,60.7,80.2]", true, { 1, 479, 60, 80 } },
        { "[1e12,1e12,60,-1e12]", true, { 15359, 15360, 60, 0 } },
        { "[-1e12,-1e12,60,80]", true, { 0, 1, 60, 80 } },
        { "60", false, {} },
    };

    for (const auto& c : cases)
    {
        TarovinProcessor p;
        p.applySync (slotsMessage (std::string (R"({"prog": [)") + c.row + "]}"));
        const auto& notes = current (p).prog[0];
        ASSERT_EQ (notes.size(), c.kept ? 1u : 0u) << c.row;
        if (c.kept)
            EXPECT_TRUE (synctest::sameNotes (notes, { c.expected })) << c.row;
    }
}

// Limits are 0 to 4095 for keyOverride, 0 to 7 for playing, and 0.05 to 1 for thruLevel, so a
// level of 0 does not become silence. The anchor cannot be negative.
TEST (SyncSettings, ClampTable)
{
    struct Case
    {
        const char* message;
        int keyOverride, playing, pageNotesMode, thru, syncAudition, anchor;
        float thruLevel;
    };
    // "mode" must match "cap" or "prog" exactly, so "Prog" and the number 1 leave pageNotesMode at
    // 0. syncAudition is the one switch that is on by default, and thru accepts the text "yes" as
    // on.
    const Case cases[] = {
        { "{}", 0, 0, 0, 0, 1, 0, 1.0f },
        { R"({"keyOverride": 5000})", 4095, 0, 0, 0, 1, 0, 1.0f },
        { R"({"keyOverride": -3})", 0, 0, 0, 0, 1, 0, 1.0f },
        { R"({"keyOverride": 1e12})", 4095, 0, 0, 0, 1, 0, 1.0f },
        { R"({"keyOverride": 2741.9})", 2741, 0, 0, 0, 1, 0, 1.0f },
        { R"({"playing": 9})", 0, 7, 0, 0, 1, 0, 1.0f },
        { R"({"playing": -2, "anchor": -5})", 0, 0, 0, 0, 1, 0, 1.0f },
        { R"({"anchor": 1e12})", 0, 0, 0, 0, 1, 2147483647, 1.0f },
        { R"({"anchor": 30720})", 0, 0, 0, 0, 1, 30720, 1.0f },
        { R"({"mode": "cap"})", 0, 0, 1, 0, 1, 0, 1.0f },
        { R"({"mode": "prog"})", 0, 0, 1, 0, 1, 0, 1.0f },
        { R"({"mode": "Prog"})", 0, 0, 0, 0, 1, 0, 1.0f },
        { R"({"mode": "follow"})", 0, 0, 0, 0, 1, 0, 1.0f },
        { R"({"mode": 1})", 0, 0, 0, 0, 1, 0, 1.0f },
        { R"({"thruLevel": 0})", 0, 0, 0, 0, 1, 0, 0.05f },
        { R"({"thruLevel": 2.5})", 0, 0, 0, 0, 1, 0, 1.0f },
        { R"({"thruLevel": 0.5, "thru": true})", 0, 0, 0, 1, 1, 0, 0.5f },
        { R"({"thruLevel": "0.25", "thru": "yes"})", 0, 0, 0, 1, 1, 0, 0.25f },
        { R"({"syncAudition": false, "thru": 0})", 0, 0, 0, 0, 0, 0, 1.0f },
        { R"({"syncAudition": "-2147483648"})", 0, 0, 0, 0, 1, 0, 1.0f },
    };

    // Each message goes to a fresh processor and to one whose earlier "sync" set every
    // setting the other way: whatever the message leaves, it sets.
    const auto opposite = json (R"({"keyOverride": 7, "playing": 6, "mode": "prog", "thru": true,
                                    "thruLevel": 0.3, "syncAudition": false, "anchor": 9})");
    for (const auto& c : cases)
    {
        for (const bool fresh : { true, false })
        {
            TarovinProcessor p;
            if (! fresh)
                p.applySync (opposite);
            p.applySync (json (c.message));
            // Read after the last message. If a field kept its earlier value when the message
            // omits it, the pass with fresh false would show it.
            const auto s = p.appliedSettings();
            EXPECT_EQ (s.keyOverride, c.keyOverride) << c.message << fresh;
            EXPECT_EQ (s.playing, c.playing) << c.message << fresh;
            EXPECT_EQ (s.pageNotesMode, c.pageNotesMode) << c.message << fresh;
            EXPECT_EQ (s.thru, c.thru) << c.message << fresh;
            EXPECT_EQ (s.syncAudition, c.syncAudition) << c.message << fresh;
            EXPECT_EQ (current (p).anchor, c.anchor) << c.message << fresh;
            EXPECT_FLOAT_EQ (s.thruLevel, c.thruLevel) << c.message << fresh;
        }
    }
}

// Latch is applied only if the message asks for it and the page text contains "f102":true. The
// text is searched, not parsed, which is why the last case works although its page text is no JSON
// object.
TEST (SyncSettings, LatchNeedsThePageMarker)
{
    struct Case
    {
        const char* message;
        int latch;
    };
    const Case cases[] = {
        { R"({"latch": true, "ui": "{\"a\":1}"})", 0 },
        { R"({"latch": true, "ui": "{\"a\":1,\"f102\":true}"})", 1 },
        { R"({"latch": true, "ui": "{\"f102\": true}"})", 0 }, // plain substring: the space breaks it
        { R"({"latch": false, "ui": "{\"f102\":true}"})", 0 },
        { R"({"ui": "{\"f102\":true}"})", 0 },
        { R"({"latch": 1, "ui": "\"f102\":true"})", 1 },
    };

    for (const auto& c : cases)
    {
        TarovinProcessor p;
        // Starting latched means that a refused or missing latch has to switch it off; leaving the
        // setting untouched would fail.
        p.applySync (json (R"({"latch": true, "ui": "{\"f102\":true}"})")); // latched before
        ASSERT_EQ (p.appliedSettings().latch, 1);
        p.applySync (json (c.message));
        EXPECT_EQ (p.appliedSettings().latch, c.latch) << c.message;
    }
}

TEST (SyncStrings, KeepsThePageStateAndTheWholeMessage)
{
    TarovinProcessor p;
    const auto message = json (R"({"ui": "{\"x\":\"é\\n\"}", "playing": 2,
                                   "slots": [{"ev": [[0,0,10,0,0,100,0,0,0,0,0]]}]})");
    p.applySync (message);
    // The page text comes back exactly as sent, with its accent and its inner escape.
    EXPECT_EQ (p.pageState(), message["ui"].toString());
    // The stored text is the whole message written again on one line, including parts that also
    // went into the snapshot.
    EXPECT_EQ (storedSync (p), juce::JSON::toString (message, true).toStdString());
    EXPECT_EQ (storedSync (p).find ('\n'), std::string::npos);

    // A page state that is not text does not leak JUCE's object description.
    p.applySync (json (R"({"ui": {"x": 1}})"));
    EXPECT_TRUE (pageText (p).empty());
    p.applySync (json ("{}"));
    EXPECT_TRUE (pageText (p).empty());
    EXPECT_EQ (storedSync (p), "{}");
}

// Anything that is no object acts like "{}". The first odd message has to clear range 4 and
// playing 3, and the later ones must keep the defaults.
TEST (SyncStrings, NonObjectMessagePublishesTheDefaults)
{
    TarovinProcessor p;
    p.applySync (json (R"({"slots": [{"range": 4}], "playing": 3})"));
    for (const auto& odd : { juce::var(), juce::var (5), json ("[1,2]"), juce::var ("sync") })
    {
        p.applySync (odd);
        EXPECT_EQ (current (p).range[0], 2);
        EXPECT_EQ (p.appliedSettings().playing, 0);
        EXPECT_EQ (storedSync (p), "{}"); // so the state restores to these same defaults
    }
}

// Notes 0 to 127 are spread over two 64-bit words: note n is bit n % 64 of word n / 64. So 60 is
// bit 60 of the first word, and 64 and 67 are bits 0 and 3 of the second. 200 and -1 have no bit
// and are skipped.
TEST (UiChord, SetsBitsAndIgnoresOutOfRange)
{
    TarovinProcessor p;
    p.setUiChord ({ 60, 64, 67, 200, -1 });
    EXPECT_EQ (p.uiChord[0].load(), uint64_t { 1 } << 60);
    EXPECT_EQ (p.uiChord[1].load(), (uint64_t { 1 } << 0) | (uint64_t { 1 } << 3));

    // Each call replaces the whole set, so the bits from above must be gone. 127.9 truncates to
    // 127, and the text "65" is read as a number and sets bit 1 of the second word. NaN, 128 and
    // 1e300 set nothing.
    p.setUiChord ({ 0, 63, 127, 127.9, "65", std::numeric_limits<double>::quiet_NaN(), 128, -0.5, 1e300 });
    EXPECT_EQ (p.uiChord[0].load(), (uint64_t { 1 } << 0) | (uint64_t { 1 } << 63));
    EXPECT_EQ (p.uiChord[1].load(), (uint64_t { 1 } << 63) | (uint64_t { 1 } << 1));

    // An empty list is the way to release the chord: both words go to 0.
    p.setUiChord ({});
    EXPECT_EQ (p.uiChord[0].load(), 0u);
    EXPECT_EQ (p.uiChord[1].load(), 0u);
}
