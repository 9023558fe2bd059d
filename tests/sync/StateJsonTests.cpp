/*
 * Tests the step that makes JSON text fit for parsing, the parsing itself, and the conversion of
 * loose values to bounded numbers. prepare() either returns a text, changed where needed, or
 * refuses it; parse() answers with a void value for text it cannot accept. The syncclamp cases
 * cover what numbers do when they are too large, not numeric or not a number at all.
 */
#include "Common/StateJson.h"
#include "Common/SyncClamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Integers beyond the 64-bit range become 1e19 or -1e19, while INT64_MAX itself is left alone and
// leading zeros do not count towards the size. An exponent of seven digits is replaced by 1e19 or
// 0, but one of six digits stays as written. Digits and brackets inside strings are not touched.
TEST (StateJson, PrepareTable)
{
    struct Case
    {
        // A std::string, because one case holds a real zero byte; its length of 7 is given so that
        // the text does not end there.
        std::string in;
        bool ok;
        std::string out;
    };
    const Case cases[] = {
        { R"({"a": [1, -2.5e3, 0.25]})", true, R"({"a": [1, -2.5e3, 0.25]})" },
        { R"({"a": 9223372036854775808})", true, R"({"a": 1e19})" }, // one above INT64_MAX
        { R"({"a": 9223372036854775807})", true, R"({"a": 9223372036854775807})" },
        { R"({"a": -0009223372036854775807.5})", true, R"({"a": -0009223372036854775807.5})" },
        { R"({"a": -99999999999999999999.5e2})", true, R"({"a": -1e19})" },
        { R"({"a": 000000000000000000000007})", true, R"({"a": 000000000000000000000007})" },
        { R"({"a": 1e9999999, "b": 1e-9999999, "c": 0e9999999})", true, R"({"a": 1e19, "b": 0, "c": 0})" },
        { R"({"a": 1e999999})", true, R"({"a": 1e999999})" },
        { R"({"a": "12345678901234567890123 - x \" 1e99999999 [[[["})",
          true,
          R"({"a": "12345678901234567890123 - x \" 1e99999999 [[[["})" },
        { R"({'a': '\' 99999999999999999999'})", true, R"({'a': '\' 99999999999999999999'})" },
        { R"({"a": - 5})", true, R"({"a": - 5})" },
        { R"({"a": -x5})", false, "" },
        { R"({"a": -})", false, "" },
        { "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\"", true, "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\"" },
        { "\"\xc0\x80|\xed\xa0\x80|\xf4\x90\x80\x80|\x80|\xe2\x82\"",
          true,
          "\"\xef\xbf\xbd\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd|"
          "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd|"
          "\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd\"" },
        { std::string (64, '[') + std::string (64, ']'), true, std::string (64, '[') + std::string (64, ']') },
        { std::string (65, '['), false, "" },
        { "[\"" + std::string (1000, '[') + "\"]", true, "[\"" + std::string (1000, '[') + "\"]" },
        { R"(["a\u0000b.mid", "\\u0000", "\u00e9\u0041"])",
          true,
          "[\"a\xef\xbf\xbd"
          "b.mid\", \"\\\\u0000\", \"\\u00e9\\u0041\"]" },
        { std::string ("[\"a\0b\"]", 7),
          true,
          "[\"a\xef\xbf\xbd"
          "b\"]" },
        { R"(["\ud83c\udfb9", "\ud800x", "\udfb9", "\ud83c\u0041"])",
          true,
          "[\"\xf0\x9f\x8e\xb9\", \"\xef\xbf\xbdx\", \"\xef\xbf\xbd\", \"\xef\xbf\xbd\\u0041\"]" },
    };

    for (const auto& c : cases)
    {
        const auto prepared = statejson::prepare (c.in);
        EXPECT_EQ (prepared.ok, c.ok) << c.in;
        // The text is compared only for accepted input; a refused case says nothing about it.
        if (c.ok)
            EXPECT_EQ (prepared.text, c.out) << c.in;
    }
}

TEST (StateJson, ParsesWhatJuceParsesAndRefusesTheRest)
{
    EXPECT_EQ ((int) statejson::parse (R"({"w": 1300})")["w"], 1300);
    // Text nested this deeply has to be refused before a recursive parser could run out of stack.
    EXPECT_TRUE (statejson::parse (std::string (100000, '[')).isVoid());
    EXPECT_TRUE (statejson::parse ("").isVoid());
    EXPECT_TRUE (statejson::parse ("{\"a\": ").isVoid());
    // The 22-digit number is beyond 64 bits, so it arrives as the same -1e19 that PrepareTable
    // expects.
    EXPECT_DOUBLE_EQ ((double) statejson::parse (R"({"a": -1234567890123456789012})")["a"], -1e19);
}

TEST (StateJson, ZeroTerminatedText)
{
    // There is no zero after the 'c', so the length has to bound the read. The text ends at the
    // zero or at the length, whichever comes first; a zero or negative length and a null pointer
    // give an empty text.
    const char bytes[] = { 'a', 'b', 0, 'c' };
    EXPECT_EQ (statejson::zeroTerminatedText (bytes, 4), "ab");
    EXPECT_EQ (statejson::zeroTerminatedText (bytes, 2), "ab");
    EXPECT_EQ (statejson::zeroTerminatedText (bytes, 1), "a");
    EXPECT_EQ (statejson::zeroTerminatedText (bytes, 0), "");
    EXPECT_EQ (statejson::zeroTerminatedText (bytes, -3), "");
    EXPECT_EQ (statejson::zeroTerminatedText (nullptr, 10), "");
}

TEST (SyncClamp, NumbersFromText)
{
    const auto inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ (syncclamp::numberFromText ("12"), 12.0);
    EXPECT_EQ (syncclamp::numberFromText ("  -7.5"), -7.5);
    EXPECT_EQ (syncclamp::numberFromText ("abc"), 0.0);
    // Exponents far too long for an int still give the right limit: infinity, or 0 when the
    // exponent is negative or the digits are 0.
    EXPECT_EQ (syncclamp::numberFromText ("1e99999999999"), inf);
    EXPECT_EQ (syncclamp::numberFromText ("-1e99999999999"), -inf);
    EXPECT_EQ (syncclamp::numberFromText ("1e-99999999999"), 0.0);
    EXPECT_EQ (syncclamp::numberFromText ("0e99999999999"), 0.0);
    // Text after a valid number is ignored, while text with no number at all gives 0.
    EXPECT_EQ (syncclamp::numberFromText ("2e3x"), 2000.0);
    EXPECT_TRUE (std::isnan (syncclamp::numberFromText ("nan")));
}

TEST (SyncClamp, IntegerConversionTable)
{
    struct Case
    {
        juce::var value;
        int expected;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // The range is -3 to 10. Fractions are cut towards zero, so 3.99 gives 3 and -2.99 gives -2.
    // Only NaN gives the fallback 7; an empty value and the text "x" give 0. 1 << 40 has to clamp
    // to 10, where keeping its low 32 bits would give 0.
    const Case cases[] = {
        { 5, 5 },
        { -5, -3 },
        { 99, 10 },
        { 3.99, 3 },
        { -2.99, -2 },
        { 1e300, 10 },
        { -1e300, -3 },
        { nan, 7 },
        { juce::var(), 0 },
        { "4", 4 },
        { "x", 0 },
        { true, 1 },
        { (juce::int64) 1 << 40, 10 },
        { "1e999999999999", 10 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (syncclamp::toInt (c.value, -3, 10, 7), c.expected) << c.value.toString();
}
