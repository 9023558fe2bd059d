/*
 * Checks that text turned into a JSON string literal parses back unchanged and can stand inside a
 * script without ending the string or the script element. The last test takes a whole delivery
 * script apart and reads its two arguments as the page would.
 */
#include "WebView/JsonLiteral.h"

#include <gtest/gtest.h>

namespace
{
juce::String parsedBack (const std::string& literal)
{
    // fromString accepts a bare string at the top level, while JSON::parse expects an object or an
    // array.
    const auto v = juce::JSON::fromString (juce::String::fromUTF8 (literal.data(), (int) literal.size()));
    EXPECT_TRUE (v.isString()) << literal;
    return v.toString();
}
} // namespace

TEST (JsonLiteral, EveryTextComesBackUnchanged)
{
    // One literal is split before its "e" because that letter is a hex digit and would otherwise
    // be read as part of the \x9f escape.
    const char* texts[] = {
        "",
        "plain",
        "quote \" backslash \\ slash /",
        "</script><script>alert(1)</script>",
        "\xe2\x80\xa8 and \xe2\x80\xa9",
        "Gr\xc3\xbc\xc3\x9f"
        "e \xe5\x92\x8c\xe9\x9f\xb3 \xf0\x9f\x8e\xb9",
        "\n\r\t\x01\x1f\x7f",
        "${x} `y` ');alert(1);('",
    };
    for (auto* t : texts)
    {
        SCOPED_TRACE (t);
        const auto literal = webview::toJsonStringLiteral (t);
        EXPECT_EQ (parsedBack (literal), juce::String::fromUTF8 (t));
    }
}

TEST (JsonLiteral, NothingThatEndsAStringOrAScriptSurvivesRaw)
{
    const auto literal = webview::toJsonStringLiteral ("a\"b</script>\xe2\x80\xa8\n\\");
    // Without two characters, size() - 2 below would wrap around to a huge length.
    ASSERT_GE (literal.size(), 2u);
    const auto inner = literal.substr (1, literal.size() - 2);
    EXPECT_EQ (literal.front(), '"');
    EXPECT_EQ (literal.back(), '"');
    EXPECT_EQ (inner.find ('<'), std::string::npos);
    EXPECT_EQ (inner.find ('\n'), std::string::npos);
    EXPECT_EQ (inner.find ("\xe2\x80\xa8"), std::string::npos);
    for (size_t i = 0; i < inner.size(); ++i)
        if (inner[i] == '"')
            EXPECT_EQ (inner[i - 1], '\\') << "unescaped quote at " << i;
}

TEST (JsonLiteral, DeliveryScriptCarriesIdAndValueAsLiterals)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "toast");
    o->setProperty ("text", "it's \"done\" </script>");
    const auto script = webview::makeDeliveryScript ("to\"Ui", juce::var (o));

    const std::string head = "window.__JUCE__&&window.__JUCE__.backend.emitByBackend(";
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // script begins with head.
    ASSERT_EQ (script.rfind (head, 0), 0u);
    EXPECT_EQ (script.substr (script.size() - 2), ");");
    EXPECT_EQ (script.find ("</script>"), std::string::npos);

    // Split the two arguments and check what the page would parse.
    const auto args = script.substr (head.size(), script.size() - head.size() - 2);
    // The id contains a quote, so its literal is longer than the text; encoding it again gives the
    // length at which the comma must stand.
    const auto firstEnd = webview::toJsonStringLiteral ("to\"Ui").size();
    EXPECT_EQ (parsedBack (args.substr (0, firstEnd)), "to\"Ui");
    ASSERT_EQ (args[firstEnd], ',');
    // The value is encoded twice: parsedBack undoes the string literal, and the JSON text inside
    // it is then parsed into the object.
    const auto value = juce::JSON::parse (parsedBack (args.substr (firstEnd + 1)));
    EXPECT_EQ (value["text"].toString(), "it's \"done\" </script>");
    EXPECT_EQ (value["type"].toString(), "toast");
}
