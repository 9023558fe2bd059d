/*
 * Drives the sync and state readers with generated input and stops at the first broken invariant.
 * One test takes a seed text, lets mutate damage it and passes the bytes to syncfuzz::runInput;
 * the other builds a juce::var tree with randomMessage and passes it to syncfuzz::runMessage. Both
 * calls return a description of what broke, or an empty text. The generators start from fixed
 * seeds, and each test uses one FuzzProcessor for its whole run.
 */
#include "SyncFuzzInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

// A seeded random driver over applySync and setStateInformation: mutated real
// documents, and message trees with values JSON cannot carry. Run it under the
// address sanitizer for memory faults; the invariants catch clamps that leak.

namespace
{
// TAROVIN_FUZZ_ITERATIONS sets the count directly and wins over the scale, also under the thread
// sanitizer. Text that is no number reads as 0 and is raised to 1, so a run is never empty.
int iterations()
{
    if (const auto* text = std::getenv ("TAROVIN_FUZZ_ITERATIONS"))
        return juce::jmax (1, std::atoi (text));
#if ! defined(__SANITIZE_THREAD__)
    // Random input finds nothing for the thread sanitizer; there it keeps its short run.
    if (const auto* scale = std::getenv ("TAROVIN_SYNC_SCALE"))
        return 1500 * juce::jlimit (1, 1000, std::atoi (scale));
#endif
    return 1500;
}

// A whole state document, a bare sync message and a list of number pairs. They already contain a
// few bad parts, such as a slot that is 5, an entry "12:x" and one with two colons, so that the
// edits start near the edge cases.
const char* const seeds[] = {
    R"({"version": "1.1.2", "sync": "{\"ui\": \"{\\\"f102\\\":true}\", \"latch\": true, \"playing\": 2, \"mode\": \"prog\", \"slots\": [{\"ev\": [[0,5,240,2,1,96,0,1,0,0,0,1,0]], \"prog\": [[0,240,60,96]], \"range\": 3, \"vl\": 1}, {\"ev2\": [[0,0,1920,0,0,80,0,0,0,0,0,2,1]], \"shift\": -12}]}", "w": 1500, "h": 900, "sound": 3, "volume": 1.2, "listen": 0, "everyBeat": 1, "scFix": "0:9,7:4", "scSpot": "3:60,1023:12"})",
    R"({"ui": "x", "keyOverride": 2741, "anchor": 3840, "thru": true, "thruLevel": 0.35, "syncAudition": false, "slots": [{"ev": [[480,-10,120,-3,0,70,1,0,1,1,7,2,1],[1,2,3,4,5,6,7,8,9,10,11]], "prog": [[480,120,67,70]]}, 5, {"range": 4}]})",
    "3:9,9:9,70:1,12:x,5:1:2",
};

// Pieces that random bytes would rarely form: brackets that open without closing, numbers beyond
// any type, cut UTF-8 sequences, known keys that lead into the row parsers, and JSON escapes for a
// zero character and a lone surrogate.
const char* const tokens[] = { "[",
                               "]",
                               "{",
                               "}",
                               "\"",
                               "\\",
                               ",",
                               ":",
                               "-",
                               "1e99999999",
                               "1e-9999999",
                               "nan",
                               "99999999999999999999",
                               "\xc0",
                               "\xe2\x82",
                               "\xff",
                               "null",
                               "true",
                               "2.5",
                               "\"slots\":",
                               "\"ev\":[[",
                               "\"prog\":[[",
                               "\"sync\":\"",
                               "0",
                               "\\u0000",
                               "\\ud800" };

// Applies one to eight edits, each working on the result of the one before, so damage can pile up
// or the text can become empty on the way.
std::string mutate (std::mt19937& rng, std::string text)
{
    const int edits = 1 + (int) (rng() % 8);
    for (int i = 0; i < edits; ++i)
    {
        // The position may equal the length, which lets an insertion append. Overwriting and
        // erasing need a character at the position and check for it.
        const auto at = text.empty() ? 0 : rng() % (text.size() + 1);
        switch (rng() % 5)
        {
            case 0:
                text.insert (at, tokens[rng() % std::size (tokens)]);
                break;
            case 1:
                if (at < text.size())
                    text[at] = (char) (rng() & 0xff);
                break;
            case 2:
                if (at < text.size())
                    text.erase (at, 1 + rng() % 8);
                break;
            case 3:
                // Cuts the text at the position, like a block that was stored incompletely.
                text.resize (at);
                break;
            default:
                // Repeats one character up to 80 times. A run of "[" gives deep nesting, a run of
                // "9" a very long number.
                text.insert (at, std::string (1 + rng() % 80, "[{\"0-9,"[rng() % 7]));
                break;
        }
    }
    return text;
}

// Builds a tree of limited depth: past depth 3 only the five scalar cases can be drawn, so the
// recursion ends.
juce::var randomValue (std::mt19937& rng, int depth)
{
    // Besides the non-finite values, these lie on or just past limits: 2147483648 and -2147483649
    // are one outside a 32-bit int, 4095.5 is above the highest keyOverride, and 15360 is one
    // above the last start tick.
    static const double specials[] = { std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       1e300,
                                       -1e300,
                                       2147483648.0,
                                       -2147483649.0,
                                       0.5,
                                       -0.5,
                                       4095.5,
                                       15360.0,
                                       1e12 };
    switch (rng() % (depth > 3 ? 5 : 8))
    {
        case 0:
            return specials[rng() % std::size (specials)];
        case 1:
            return (int) rng();
        case 2:
            return (juce::int64) (((uint64_t) rng() << 32) | rng());
        case 3:
            // The cast binds before the remainder, so the number runs from -199 to 199. Half of
            // the strings get an exponent that no double can hold.
            return juce::String (std::to_string ((int) rng() % 200)) + (rng() % 2 ? "e99999999999" : "");
        case 4:
            return rng() % 2 == 0;
        case 5:
        case 6:
        {
            juce::Array<juce::var> list;
            const int n = (int) (rng() % 16);
            for (int i = 0; i < n; ++i)
                list.add (randomValue (rng, depth + 1));
            return list;
        }
        default:
        {
            // The names are ones the parser looks for, but the values under them are of any kind.
            // A name drawn twice overwrites its earlier value, so the object may end with fewer
            // than n entries.
            static const char* const keys[] = { "ev",     "prog",  "range", "vl",          "ev2",         "range2",
                                                "shift",  "slots", "ui",    "keyOverride", "playing",     "mode",
                                                "anchor", "latch", "thru",  "thruLevel",   "syncAudition" };
            auto* object = new juce::DynamicObject();
            const int n = (int) (rng() % 8);
            for (int i = 0; i < n; ++i)
                object->setProperty (keys[rng() % std::size (keys)], randomValue (rng, depth + 1));
            return juce::var (object);
        }
    }
}

/** A sync message shaped like the page's, with random values in every field. */
juce::var randomMessage (std::mt19937& rng)
{
    // Starting at depth 3 allows one level of lists or objects with scalars inside. The
    // well-formed part, the slots, is added below.
    auto message = randomValue (rng, 3);
    if (message.getDynamicObject() == nullptr) // JUCE counts arrays as objects
        message = juce::var (new juce::DynamicObject());

    juce::Array<juce::var> slots;
    // Up to nine slots, one more than the processor keeps. The count is drawn once, in the loop's
    // initialiser, not again on each pass.
    for (int s = 0, n = (int) (rng() % 10); s < n; ++s)
    {
        auto* slot = new juce::DynamicObject();
        for (const char* key : { "ev", "ev2", "prog" })
        {
            juce::Array<juce::var> rows;
            for (int r = 0, count = (int) (rng() % 40); r < count; ++r)
            {
                juce::Array<juce::var> row;
                // Rows have 3 to 14 values, which covers both sides of the shortest accepted rows:
                // 4 values for "prog" and 11 for the event lists.
                for (int i = 0, len = 3 + (int) (rng() % 12); i < len; ++i)
                    row.add (randomValue (rng, 4));
                rows.add (row);
            }
            slot->setProperty (key, rows);
        }
        for (const char* key : { "range", "range2", "shift", "vl" })
            slot->setProperty (key, randomValue (rng, 4));
        slots.add (juce::var (slot));
    }
    // Replaces a "slots" value that randomValue may have put there.
    message.getDynamicObject()->setProperty ("slots", slots);
    return message;
}
} // namespace

TEST (SyncFuzz, MutatedDocumentsKeepEveryInvariant)
{
    syncfuzz::FuzzProcessor f;
    std::mt19937 rng (20261231);
    const int count = iterations();
    for (int i = 0; i < count; ++i)
    {
        // The input is kept in a variable so that a failure can print exactly the text that caused
        // it.
        const auto input = mutate (rng, seeds[rng() % std::size (seeds)]);
        const auto broken = syncfuzz::runInput (f, reinterpret_cast<const uint8_t*> (input.data()), input.size());
        ASSERT_TRUE (broken.empty()) << broken << "\ninput: " << input;
    }
}

TEST (SyncFuzz, RandomMessageTreesKeepEveryInvariant)
{
    syncfuzz::FuzzProcessor f;
    std::mt19937 rng (7);
    // Message trees are far larger than the mutated texts, so a fifth of the count is run: 300 for
    // 1500. Small counts would divide to 0 and are raised to 1.
    const int count = juce::jmax (1, iterations() / 5);
    for (int i = 0; i < count; ++i)
    {
        const auto message = randomMessage (rng);
        const auto broken = syncfuzz::runMessage (f, message);
        ASSERT_TRUE (broken.empty()) << broken
                                     << "\nmessage: " << juce::JSON::toString (message, true).substring (0, 400);
    }
}
