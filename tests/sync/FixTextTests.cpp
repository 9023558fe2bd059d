#include "SyncTestHelpers.h"
#include "ProcessorProbe.h"

#include <algorithm>
#include <map>

namespace
{
template <typename Table>
std::map<int, int> entries (const Table& table)
{
    std::map<int, int> set;
    for (size_t i = 0; i < table.size(); ++i)
        if (const auto v = table[i].load(); v != -1)
            set[(int) i] = v;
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
        p.setScFix (juce::String::fromUTF8 (c.text));
        EXPECT_EQ (entries (ProcessorProbe (p).scFix), c.expected) << c.text;
    }
}

TEST (FixText, SpotFixTable)
{
    struct Case
    {
        const char* text;
        std::map<int, int> expected;
    };
    const Case cases[] = {
        { "1023:60,1024:1,00001:5,000001:5,7:0061", { { 1023, 60 }, { 1, 5 } } },
        { "0:0,10:61,99999:1,5:060", { { 0, 0 }, { 5, 60 } } },
        { "4294967299:1", {} },
        { "12:34:5", {} },
    };

    for (const auto& c : cases)
    {
        TarovinProcessor p;
        p.setSpotFix ("9:9");
        p.setSpotFix (c.text);
        EXPECT_EQ (entries (ProcessorProbe (p).spotFix), c.expected) << c.text;
    }
}

TEST (FixText, TextFormsListSetEntriesInIndexOrder)
{
    TarovinProcessor p;
    EXPECT_TRUE (p.scFixString().isEmpty());
    EXPECT_TRUE (p.spotFixString().isEmpty());

    ProcessorProbe (p).scFix[7] = 4;
    ProcessorProbe (p).scFix[0] = 9;
    EXPECT_EQ (p.scFixString(), "0:9,7:4");

    ProcessorProbe (p).spotFix[1023] = 60;
    ProcessorProbe (p).spotFix[2] = 0;
    EXPECT_EQ (p.spotFixString(), "2:0,1023:60");

    // Parsing the text form gives the same table back.
    TarovinProcessor q;
    q.setScFix (p.scFixString());
    q.setSpotFix (p.spotFixString());
    EXPECT_EQ (entries (ProcessorProbe (q).scFix), entries (ProcessorProbe (p).scFix));
    EXPECT_EQ (entries (ProcessorProbe (q).spotFix), entries (ProcessorProbe (p).spotFix));
}

TEST (FixText, HeardTimeline)
{
    TarovinProcessor p;
    EXPECT_TRUE (p.heardString().isEmpty());

    ProcessorProbe (p).heardGeneration = 3;
    p.heard[0] = 9;
    ProcessorProbe (p).heardGen[0] = 3;
    p.heard[2] = 14;
    ProcessorProbe (p).heardGen[2] = 2;
    EXPECT_EQ (p.heardString(), "9,,~14");

    p.heard[1023] = 0;
    ProcessorProbe (p).heardGen[1023] = 3;
    const auto text = p.heardString();
    EXPECT_TRUE (text.startsWith ("9,,~14,,"));
    EXPECT_TRUE (text.endsWith (",0"));
    const auto utf8 = text.toStdString();
    EXPECT_EQ (std::count (utf8.begin(), utf8.end(), ','), 1023);
}
