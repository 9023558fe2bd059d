/*
 * Checks how a TarovinProcessor writes itself into a state block and how it reads one back.
 * stateOf yields the block's bytes, one line of JSON with a closing zero, while restore and
 * setStateInformation feed a block in. The sync data travels inside as JSON text in the "sync"
 * string, so it is parsed on its own and can be refused while the other keys are still taken.
 * Tests that look at the restart request call settle first, so that a request left over from
 * set-up cannot pass for one made by the restore.
 */
#include "SyncTestHelpers.h"
#include "Common/SizeLimits.h"

using synctest::current;
using synctest::json;
using synctest::pageText;
using synctest::restartsAtTheNextBlock;
using synctest::restore;
using synctest::settle;
using synctest::stateOf;
using synctest::storedSync;

namespace
{
// The text is read up to its first zero byte, which is why the closing zero is checked before the
// pointer is handed over.
juce::var parseState (const std::vector<uint8_t>& bytes)
{
    EXPECT_FALSE (bytes.empty());
    EXPECT_EQ (bytes.back(), 0);
    return juce::JSON::parse (juce::String::fromUTF8 ((const char*) bytes.data()));
}

// Holds what a round trip could lose: a non-ASCII letter, nested escaped quotes, a slot that is no
// object, an unknown key and numbers of very different size. The page text contains the
// "f102":true marker, without which "latch" would not take effect.
const char* richSync = R"({"ui": "{\"cards\":[1,2],\"name\":\"Düsk \\\"vane\\\"\",\"f102\":true}",
    "keyOverride": 2741, "playing": 3, "mode": "prog", "anchor": 3840, "latch": true,
    "thru": true, "thruLevel": 0.35, "syncAudition": false,
    "slots": [{"ev": [[0,5,240,2,1,96,0,1,0,0,0,1,0],[480,-10,120,-3,0,70,1,0,1,1,7,2,1]],
               "prog": [[0,240,60,96],[480,120,67,70]], "range": 3, "vl": 1},
              {"ev2": [[0,0,1920,0,0,80,0,0,0,0,0,2,1]], "range2": 1, "shift": -12},
              5, {"range": 4, "extra": [1.5, 1e300, -0.001, 123456789012]}]})";

// Moves the stored values off their defaults so that a key lost on restore shows. "listen" stays
// at 1; a test that needs it off sets it itself.
void configure (TarovinProcessor& p)
{
    p.applySync (json (richSync));
    p.w = 1500;
    p.h = 900;
    p.sound = 3;
    p.volume = 1.2f;
    p.everyBeat = 1;
    p.setScFix ("0:9,7:4");
    p.setSpotFix ("3:60,1023:12");
}
} // namespace

TEST (State, FreshInstanceDocument)
{
    TarovinProcessor p;
    const auto bytes = stateOf (p);
    // One zero in the whole block, together with the check in parseState that the last byte is
    // zero, places it at the end.
    ASSERT_EQ (std::count (bytes.begin(), bytes.end(), 0), 1) << "exactly one terminating zero";
    const auto doc = parseState (bytes);
    ASSERT_TRUE (doc.isObject());

    const auto& props = doc.getDynamicObject()->getProperties();
    // Names are compared by position, so a moved or added key fails here even if its value is
    // right.
    const char* order[] = { "version", "sync", "w", "h", "sound", "volume", "listen", "everyBeat", "scFix", "scSpot" };
    ASSERT_EQ (props.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (props.getName (i).toString(), order[i]);

    EXPECT_EQ (doc["version"].toString(), "1.1.2");
    // The isString check matters: a missing key would also give an empty string.
    EXPECT_TRUE (doc["sync"].isString() && doc["sync"].toString().isEmpty());
    EXPECT_EQ ((int) doc["w"], 1240);
    EXPECT_EQ ((int) doc["h"], 800);
    EXPECT_EQ ((int) doc["sound"], 0);
    // The stored number is the float widened to double, about 0.80000001, so a comparison with the
    // double 0.8 would fail.
    EXPECT_EQ ((double) doc["volume"], (double) 0.8f);
    EXPECT_EQ ((int) doc["listen"], 1);
    EXPECT_EQ ((int) doc["everyBeat"], 0);
    EXPECT_TRUE (doc["scFix"].isString() && doc["scFix"].toString().isEmpty());
    EXPECT_TRUE (doc["scSpot"].isString() && doc["scSpot"].toString().isEmpty());

    const std::string text ((const char*) bytes.data());
    EXPECT_EQ (text.find ('\n'), std::string::npos);
}

TEST (State, RoundTripIsByteIdentical)
{
    TarovinProcessor source;
    configure (source);
    const auto first = stateOf (source);

    TarovinProcessor restored;
    restored.setStateInformation (first.data(), (int) first.size());
    // Comparing bytes instead of values also catches a changed key order, another number format or
    // a rewritten "sync" text.
    EXPECT_EQ (stateOf (restored), first);

    EXPECT_TRUE (synctest::samePlayData (synctest::current (restored), synctest::current (source)));
    EXPECT_EQ (pageText (restored), pageText (source));
    EXPECT_EQ (restored.w.load(), 1500);
    EXPECT_EQ (restored.h.load(), 900);
    EXPECT_EQ (restored.sound.load(), 3);
    EXPECT_FLOAT_EQ (restored.volume.load(), 1.2f);
    EXPECT_EQ (restored.everyBeat.load(), 1);
    EXPECT_EQ (restored.appliedSettings().keyOverride, 2741);
    EXPECT_EQ (restored.appliedSettings().playing, 3);
    EXPECT_EQ (restored.appliedSettings().pageNotesMode, 1);
    EXPECT_EQ (restored.appliedSettings().latch, 1);
    EXPECT_EQ (restored.appliedSettings().thru, 1);
    EXPECT_FLOAT_EQ (restored.appliedSettings().thruLevel, 0.35f);
    EXPECT_EQ (restored.appliedSettings().syncAudition, 0);
    EXPECT_EQ (restored.scFixString(), "0:9,7:4");
    EXPECT_EQ (restored.spotFixString(), "3:60,1023:12");

    // Restoring into the same instance again changes nothing either.
    restored.setStateInformation (first.data(), (int) first.size());
    EXPECT_EQ (stateOf (restored), first);
}

// A restore does not merge into the current values. Keys the document lacks go back to their
// defaults, so nothing of configure survives, except the sync snapshot, which is replaced only by
// a usable "sync".
TEST (State, MissingKeysTakeTheirDefaults)
{
    TarovinProcessor p;
    configure (p);
    p.listen = 0;
    settle (p);
    // Proves that no restart is pending, so the one expected at the end must come from the
    // restore.
    ASSERT_FALSE (restartsAtTheNextBlock (p));
    const auto serial = current (p).serial;
    const auto count = p.syncCount.load();

    restore (p, R"({"w": 5000, "h": 100})");
    // Both sizes are out of range and are clamped, 5000 to 2400 and 100 to 620. A missing size
    // would give 1240 or 800.
    EXPECT_EQ (p.w.load(), 2400);
    EXPECT_EQ (p.h.load(), 620);
    EXPECT_EQ (p.sound.load(), 0);
    EXPECT_FLOAT_EQ (p.volume.load(), 0.8f);
    EXPECT_EQ (p.listen.load(), 1);
    EXPECT_EQ (p.everyBeat.load(), 0);
    EXPECT_TRUE (p.scFixString().isEmpty());
    EXPECT_TRUE (p.spotFixString().isEmpty());
    EXPECT_EQ (current (p).serial, serial) << "no \"sync\": the snapshot stays";
    // A document that is an object counts once, even without "sync". Unreadable ones leave the
    // count alone.
    EXPECT_EQ (p.syncCount.load(), count + 1);
    EXPECT_TRUE (restartsAtTheNextBlock (p));
#if TAROVIN_INSTRUMENT
    EXPECT_EQ (p.getLatencySamples(), 44100);
#else
    EXPECT_EQ (p.getLatencySamples(), 0);
#endif
}

TEST (State, ListenOffReportsNoLatency)
{
    TarovinProcessor p;
    restore (p, R"({"listen": 0})");
    EXPECT_EQ (p.listen.load(), 0);
    EXPECT_EQ (p.getLatencySamples(), 0);

    // The MIDI effect stores "listen" but never reports latency.
    restore (p, R"({"listen": 1})");
    EXPECT_EQ (p.listen.load(), 1);
    EXPECT_EQ (p.getLatencySamples(), edition::isInstrument ? 44100 : 0);
}

// Values are converted first and clamped afterwards. The ranges are 900 to 2400 for w, 620 to 1600
// for h, 0 to 4 for sound and 0 to 1.5 for volume; both switches end as 0 or 1.
TEST (State, ValueClampTable)
{
    struct Case
    {
        const char* doc;
        int w, h, sound, listen, everyBeat;
        float volume;
    };
    // A key that is present but of an odd kind does not count as missing: a null "w" reads as 0
    // and is clamped to 900, while a missing one gives 1240. Strings are read as numbers, so
    // "1000" gives 1000 and "abc" gives 0. Numbers too large for a double end at the upper limit,
    // and -1e-99999999999 ends as 0.
    const Case cases[] = {
        { R"({"w": 100, "h": 5000, "sound": -1, "volume": -1, "listen": -1, "everyBeat": 2})",
          900,
          1600,
          0,
          0,
          1,
          0.0f },
        // The switches are integers: 0.5 truncates to 0 before the "above 0" test.
        { R"({"w": 1e12, "h": -1e12, "sound": 9, "volume": 9, "listen": 0.5, "everyBeat": 0.5})",
          2400,
          620,
          4,
          0,
          0,
          1.5f },
        { R"({"listen": 1.9, "everyBeat": -0.9})", 1240, 800, 0, 1, 0, 0.8f },
        { R"({"listen": -0.9, "everyBeat": 1e300})", 1240, 800, 0, 0, 1, 0.8f },
        { R"({"w": 1300.9, "sound": 2.9, "volume": 0.25, "listen": true, "everyBeat": false})",
          1300,
          800,
          2,
          1,
          0,
          0.25f },
        { R"({"w": "1000", "sound": "3", "volume": "abc", "listen": "0", "everyBeat": [1]})",
          1000,
          800,
          3,
          0,
          0,
          0.0f },
        { R"({"w": null, "h": {"a": 1}, "listen": null})", 900, 620, 0, 0, 0, 0.8f },
        { R"({"w": 99999999999999999999999, "volume": 1e99999999999, "sound": -1e-99999999999})",
          2400,
          800,
          0,
          1,
          0,
          1.5f },
    };

    for (const auto& c : cases)
    {
        TarovinProcessor p;
        restore (p, c.doc);
        EXPECT_EQ (p.w.load(), c.w) << c.doc;
        EXPECT_EQ (p.h.load(), c.h) << c.doc;
        EXPECT_EQ (p.sound.load(), c.sound) << c.doc;
        EXPECT_EQ (p.listen.load(), c.listen) << c.doc;
        EXPECT_EQ (p.everyBeat.load(), c.everyBeat) << c.doc;
        EXPECT_FLOAT_EQ (p.volume.load(), c.volume) << c.doc;
    }
}

// A document that does not parse to an object must change no value, even if it breaks off after a
// complete "w". The restart is requested all the same.
TEST (State, UnreadableDocumentsOnlyRequestAReset)
{
    // The 100000 brackets test nesting depth: parsing must fail without exhausting the stack.
    const std::vector<std::string> documents = {
        "",
        "   ",
        "null",
        "[]",
        "[1,2]",
        "42",
        "\"text\"",
        R"({"w": 2000, "h": )",
        R"({"w": 2000,)",
        std::string (100000, '['),
        "{\"w\": - x}",
        std::string ("\xff\xfe{\"w\": 2000}"),
    };

    for (const auto& d : documents)
    {
        TarovinProcessor p;
        configure (p);
        // Taken from a configured processor, so a partial restore or a fall back to defaults would
        // both differ from it.
        const auto before = stateOf (p);
        const auto count = p.syncCount.load();
        settle (p);
        restore (p, d);
        EXPECT_TRUE (restartsAtTheNextBlock (p)) << d.substr (0, 40);
        EXPECT_EQ (stateOf (p), before) << d.substr (0, 40);
        EXPECT_EQ (p.syncCount.load(), count) << d.substr (0, 40);
    }

    TarovinProcessor p;
    settle (p);
    // Neither a null pointer with a positive size nor a negative size may be read. "{}" is a valid
    // document, so if its size were ignored the count would rise to 1.
    p.setStateInformation (nullptr, 0);
    p.setStateInformation (nullptr, 100);
    p.setStateInformation ("{}", -5);
    EXPECT_TRUE (restartsAtTheNextBlock (p));
    EXPECT_EQ (p.syncCount.load(), 0);
}

TEST (State, BlocksWithoutOrWithEarlyZeroByte)
{
    // The host's block may lack the terminator, or hold bytes after it.
    const std::string text = R"({"w": 2000, "h": 700})";
    // The vector ends at the closing brace. A std::string would have a zero behind its last
    // character and hide a read past the given size.
    std::vector<char> unterminated (text.begin(), text.end());
    TarovinProcessor a;
    a.setStateInformation (unterminated.data(), (int) unterminated.size());
    EXPECT_EQ (a.w.load(), 2000);
    EXPECT_EQ (a.h.load(), 700);

    std::string withTail = R"({"w": 1000})";
    // The zero is appended as a character because a string literal passed as a pointer would end
    // at it.
    withTail += '\0';
    withTail += R"(, "h": 1000})";
    TarovinProcessor b;
    restore (b, withTail);
    EXPECT_EQ (b.w.load(), 1000);
    // 800 is the default: the "h" behind the zero is not seen.
    EXPECT_EQ (b.h.load(), 800);

    // Truncated mid-way by the size: not an object, nothing changes.
    TarovinProcessor c;
    // The missing brace is still there in memory, one byte past the given size, so this passes
    // only if the size is respected.
    c.setStateInformation (text.data(), (int) text.size() - 1);
    EXPECT_EQ (c.w.load(), 1240);
}

// "sync" has to be a string whose text parses to an object. The last document holds a real object
// in its place, and that is ignored as well.
TEST (State, StoredSyncThatIsNoObjectKeepsTheSnapshot)
{
    for (const char* doc : { R"({"sync": "[]"})",
                             R"({"sync": ""})",
                             R"({"sync": "{broken"})",
                             R"({"sync": 12})",
                             R"({"sync": {"playing": 3}})" })
    {
        TarovinProcessor p;
        p.applySync (json (R"({"playing": 5})"));
        const auto serial = current (p).serial;
        restore (p, doc);
        EXPECT_EQ (current (p).serial, serial) << doc;
        EXPECT_EQ (p.appliedSettings().playing, 5) << doc;
        EXPECT_EQ (p.syncCount.load(), 1) << doc;
    }
}

// Stored data passes the same limits as a live message: 1e12 becomes 4095, the highest
// keyOverride.
TEST (State, StoredSyncIsApplied)
{
    TarovinProcessor p;
    restore (p, R"({"sync": "{\"playing\": 4, \"slots\": [{\"range\": 1}], \"keyOverride\": 1e12}"})");
    EXPECT_EQ (p.appliedSettings().playing, 4);
    EXPECT_EQ (synctest::current (p).range[0], 1);
    EXPECT_EQ (p.appliedSettings().keyOverride, 4095);
    EXPECT_EQ (p.syncCount.load(), 1);
}

TEST (State, MalformedTextInsideTheStateIsMadeSafe)
{
    // Broken UTF-8 inside the stored strings, and a stored "sync" with hostile numbers.
    std::string doc = "{\"scFix\": \"1:2\xc0\xc1,3:4\", \"sync\": \"{\\\"ui\\\": \\\"\xe2\x82\\\", \\\"playing\\\": "
                      "99999999999999999999999999, \\\"anchor\\\": 1e-9999999999}\"}";
    TarovinProcessor p;
    restore (p, doc);
    // The huge number ends at the upper limit of 7 instead of wrapping, and the tiny exponent
    // gives an anchor of 0.
    EXPECT_EQ (p.appliedSettings().playing, 7);
    EXPECT_EQ (synctest::current (p).anchor, 0);
    // The entry with the broken bytes is dropped whole, not shortened to "1:2", and the one after
    // it is still read.
    EXPECT_EQ (p.scFixString(), "3:4");
    // A lead byte whose sequence breaks off, then a stray continuation byte: two U+FFFD.
    EXPECT_EQ (pageText (p), "\xef\xbf\xbd\xef\xbf\xbd");
}

TEST (State, AStoredSyncLargerThanThePluginKeepsIsLeftOut)
{
    TarovinProcessor p;
    p.applySync (juce::JSON::parse (R"({"ui":"kept","playing":3})"));

    const auto stateWithUi = [] (size_t uiBytes)
    {
        // The juce::var made from this pointer takes shared ownership, so nothing is deleted by
        // hand.
        auto* sync = new juce::DynamicObject();
        sync->setProperty ("ui", juce::String::repeatedString ("x", (int) uiBytes));
        sync->setProperty ("playing", 5);
        auto* state = new juce::DynamicObject();
        state->setProperty ("sync", juce::JSON::toString (juce::var (sync), true));
        state->setProperty ("sound", 2);
        const auto text = juce::JSON::toString (juce::var (state), true);
        // The extra byte takes the closing zero into the block.
        return std::string (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    };

    // The page text alone already has the full limit, so with its keys and quotes the "sync" text
    // goes over it.
    const auto large = stateWithUi (sizelimits::maxSyncBytes);
    p.setStateInformation (large.data(), (int) large.size());
    EXPECT_EQ (p.sound.load(), 2); // the rest of the state is read
    EXPECT_EQ (p.appliedSettings().playing, 3);
    EXPECT_EQ (pageText (p), "kept");

    // What the plug-in stores it restores.
    const auto fits = stateWithUi (sizelimits::maxSyncBytes - 64);
    p.setStateInformation (fits.data(), (int) fits.size());
    EXPECT_EQ (p.appliedSettings().playing, 5);
    // The 64 bytes held back leave room for the braces, keys and quotes around the page text,
    // which need fewer.
    EXPECT_EQ (pageText (p).size(), sizelimits::maxSyncBytes - 64);
}

// Unlike a restore, which skips just the "sync" part, a direct applySync that is too large returns
// false and changes nothing, not even the small "playing" beside the long text.
TEST (State, SyncDataLargerThanTheStateKeepsIsRefusedWhole)
{
    TarovinProcessor p;
    ASSERT_TRUE (p.applySync (juce::JSON::parse (R"({"ui":"kept","playing":3})")));
    const auto before = storedSync (p);
    // The address is kept as well, since equal content could also come from a newly published
    // snapshot.
    const auto* snapshot = &synctest::current (p);

    auto* big = new juce::DynamicObject();
    big->setProperty ("ui", juce::String::repeatedString ("x", (int) sizelimits::maxSyncBytes));
    big->setProperty ("playing", 6);
    EXPECT_FALSE (p.applySync (juce::var (big)));
    EXPECT_EQ (p.appliedSettings().playing, 3);
    EXPECT_EQ (storedSync (p), before);
    EXPECT_EQ (&synctest::current (p), snapshot);
}
