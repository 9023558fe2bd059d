/*
 * Checks how the processor reads chord-fix texts, lists of "index:value" pairs, and writes them
 * back, along with the text of its heard timeline. The table cases pass a text to a setter, read
 * the table back as text and compare it as a map. entries() builds that map and also checks the
 * form of the text, so a badly written list fails even if its numbers are right.
 */
#include "SyncTestHelpers.h"

#include <algorithm>
#include <map>

namespace
{
/** The entries of a table from its text form, "index:value" in index order. A text
    not in that form gives an entry at -1, which no case expects. */
std::map<int, int> entries (const juce::String& text)
{
    std::map<int, int> set;
    // Starts below zero so that index 0 is accepted as the first entry.
    int last = -1;
    for (const auto& item : juce::StringArray::fromTokens (text, ",", ""))
    {
        const auto index = item.upToFirstOccurrenceOf (":", false, false);
        const auto value = item.fromFirstOccurrenceOf (":", false, false);
        // The two isNotEmpty() checks are needed because containsOnly() is true for an empty
        // string. Requiring a larger index than the last one rejects both duplicates and wrong
        // order.
        const bool wellFormed = item.containsChar (':') && index.containsOnly ("0123456789")
                                && value.containsOnly ("0123456789") && index.isNotEmpty() && value.isNotEmpty()
                                && index.getIntValue() > last;
        if (! wellFormed)
        {
            set[-1] = 0;
            continue;
        }
        last = index.getIntValue();
        set[last] = value.getIntValue();
    }
    return set;
}
} // namespace

TEST (FixText, ScFixTable)
{
    struct Case
    {
        const char* text;
        std::map<int, int> expected;
    };
    // Bad pairs are dropped one at a time and the rest still count: of the five in the first row
    // only 3:9 survives. 4294967299 is 2^32 + 3, which would read as 3 if cut to 32 bits.
    const Case cases[] = {
        { "3:9,9:9,70:1,12:x,5:1:2", { { 3, 9 } } },
        { " 3:9", {} },
        { "3:9 ", {} },
        { "", {} },
        { ",,,", {} },
        { "0:59,59:0,,1:2", { { 0, 59 }, { 59, 0 }, { 1, 2 } } },
        { "4:5,4:6", { { 4, 6 } } },         // a later pair replaces an earlier one
        { "4294967299:1,1:4294967299", {} }, // 32-bit wrap-round must not give 3:1 or 1:3
        { "0000000000000000000003:00000009", { { 3, 9 } } },
        { "3:,:9,3,-1:2,2:-1,+2:3", {} },
        { "3\xc3\xa9:9,8:9", { { 8, 9 } } },
    };

    for (const auto& c : cases)
    {
        TarovinProcessor p;
        p.setScFix ("1:2,2:3"); // proves the table is cleared first
        // One case holds a non-ASCII letter, so the bytes have to be decoded as UTF-8.
        p.setScFix (juce::String::fromUTF8 (c.text));
        EXPECT_EQ (entries (p.scFixString()), c.expected) << c.text;
    }
}

TEST (FixText, SpotFixTable)
{
    struct Case
    {
        const char* text;
        std::map<int, int> expected;
    };
    // The edges are index 1023, with 1024 dropped, and value 60, with 61 dropped. Leading zeros do
    // not change a value: 060 is 60 and 0061 is still too large.
    const Case cases[] = {
        { "1023:60,1024:1,00001:5,000001:5,7:0061", { { 1023, 60 }, { 1, 5 } } },
        { "0:0,10:61,99999:1,5:060", { { 0, 0 }, { 5, 60 } } },
        { "4294967299:1", {} },
        { "12:34:5", {} },
    };

    for (const auto& c : cases)
    {
        TarovinProcessor p;
        // This entry has to be gone after the next call, since no case expects index 9.
        p.setSpotFix ("9:9");
        p.setSpotFix (c.text);
        EXPECT_EQ (entries (p.spotFixString()), c.expected) << c.text;
    }
}

TEST (FixText, TextFormsListSetEntriesInIndexOrder)
{
    TarovinProcessor p;
    EXPECT_TRUE (p.scFixString().isEmpty());
    EXPECT_TRUE (p.spotFixString().isEmpty());

    p.setScFix ("7:4,0:9");
    EXPECT_EQ (p.scFixString(), "0:9,7:4");

    p.setSpotFix ("1023:60,2:0");
    EXPECT_EQ (p.spotFixString(), "2:0,1023:60");

    // Parsing the text form gives the same table back.
    TarovinProcessor q;
    q.setScFix (p.scFixString());
    q.setSpotFix (p.spotFixString());
    EXPECT_EQ (entries (q.scFixString()), entries (p.scFixString()));
    EXPECT_EQ (entries (q.spotFixString()), entries (p.spotFixString()));
}

TEST (FixText, HeardTimeline)
{
    TarovinProcessor p;
    EXPECT_TRUE (p.heardString().isEmpty());

    // An entry whose generation equals the current one, 3, is written plainly; entry 2 is from
    // generation 2 and gets a "~". Entry 1 was never set and stays empty, and nothing follows the
    // last set entry.
    p.heardGeneration = 3;
    p.heard[0] = 9;
    p.heardGen[0] = 3;
    p.heard[2] = 14;
    p.heardGen[2] = 2;
    EXPECT_EQ (p.heardString(), "9,,~14");

    // A heard value of 0 is still written, unlike an entry never set. With the last index filled
    // the text has 1024 fields, hence 1023 commas.
    p.heard[1023] = 0;
    p.heardGen[1023] = 3;
    const auto text = p.heardString();
    EXPECT_TRUE (text.startsWith ("9,,~14,,"));
    EXPECT_TRUE (text.endsWith (",0"));
    const auto utf8 = text.toStdString();
    EXPECT_EQ (std::count (utf8.begin(), utf8.end(), ','), 1023);
}
