/*
 * Reads the subset of JSON that the parity table uses: objects, arrays, text, true, false, null
 * and whole numbers. parseJson runs a Parser over the text, and parseValue calls itself for nested
 * values while a single position moves forward through the text. Malformed input throws with the
 * offset reached, so callers never receive half a document. The result is then read by field name
 * or as a list of integers, and a missing field throws too.
 */
#include "MiniJson.h"

#include <stdexcept>

namespace
{
class Parser
{
public:
    explicit Parser (const std::string& t)
        : text (t)
    {
    }

    JsonValue parseDocument()
    {
        JsonValue v = parseValue();
        skipSpace();
        // One value must fill the whole text: "1 2" stops at the 2 and is refused.
        if (at != text.size())
            fail ("trailing text");
        return v;
    }

private:
    [[noreturn]] void fail (const char* what) const
    {
        throw std::runtime_error (std::string ("JSON: ") + what + " at offset " + std::to_string (at));
    }

    void skipSpace()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
            ++at;
    }

    // Skips white space before it looks, and that skip remains even when the character does not
    // match.
    bool take (char c)
    {
        skipSpace();
        if (at < text.size() && text[at] == c)
        {
            ++at;
            return true;
        }
        return false;
    }

    void expect (char c)
    {
        if (! take (c))
            fail ("unexpected character");
    }

    bool takeWord (const char* word)
    {
        const std::string w (word);
        // Near the end of the text compare sees fewer characters and reports a difference, so a
        // cut-off "tru" is not accepted. The position moves only on a match, which lets parseValue
        // try one word after another.
        if (text.compare (at, w.size(), w) != 0)
            return false;
        at += w.size();
        return true;
    }

    std::string parseText()
    {
        expect ('"');
        std::string out;
        while (at < text.size() && text[at] != '"')
        {
            // Steps over the backslash and keeps the next character as it stands, so an escaped
            // quote joins the text instead of ending it.
            if (text[at] == '\\' && at + 1 < text.size())
                ++at;
            out += text[at++];
        }
        if (at >= text.size())
            fail ("unterminated text");
        ++at;
        return out;
    }

    JsonValue parseValue()
    {
        skipSpace();
        if (at >= text.size())
            fail ("unexpected end");

        JsonValue v;
        const char c = text[at];
        if (c == '{')
        {
            ++at;
            v.kind = JsonValue::Kind::object;
            // The empty object is handled first because the loop below demands a member on each
            // pass. For the same reason a comma before the closing brace fails.
            if (take ('}'))
                return v;
            do
            {
                skipSpace();
                std::string name = parseText();
                expect (':');
                // If a name occurs twice, the later value replaces the earlier one.
                v.fields[name] = parseValue();
            } while (take (','));
            expect ('}');
        }
        else if (c == '[')
        {
            ++at;
            v.kind = JsonValue::Kind::array;
            if (take (']'))
                return v;
            do
                v.items.push_back (parseValue());
            while (take (','));
            expect (']');
        }
        else if (c == '"')
        {
            v.kind = JsonValue::Kind::text;
            v.text = parseText();
        }
        else if (takeWord ("true"))
        {
            v.kind = JsonValue::Kind::boolean;
            v.flag = true;
        }
        else if (takeWord ("false"))
        {
            v.kind = JsonValue::Kind::boolean;
        }
        else if (takeWord ("null"))
        {
        }
        else
        {
            v.kind = JsonValue::Kind::number;
            bool negative = text[at] == '-';
            if (negative)
                ++at;
            // Anything that matched no other kind ends up here, so a stray letter and a lone minus
            // sign are both reported as a bad number.
            if (at >= text.size() || text[at] < '0' || text[at] > '9')
                fail ("bad number");
            // "-120" grows as 1, 12, 120 and is negated afterwards. Reading stops at the first
            // non-digit, so in "12.5" the dot is left over and the caller rejects it.
            while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                v.number = v.number * 10 + (text[at++] - '0');
            if (negative)
                v.number = -v.number;
        }
        return v;
    }

    // A reference and not a copy: the string must outlive the parser, which holds in parseJson
    // because the parser is gone when the call returns.
    const std::string& text;
    size_t at = 0;
};
} // namespace

// Throws for an absent name instead of returning a default, so a replay stops with the name of the
// field it lacked. Values that are not objects have no fields and throw as well.
const JsonValue& JsonValue::operator[] (const std::string& name) const
{
    auto it = fields.find (name);
    if (it == fields.end())
        throw std::runtime_error ("JSON: no field " + name);
    return it->second;
}

// Only arrays have items, so any other kind of value gives an empty list and no error.
std::vector<int32_t> JsonValue::asInts() const
{
    std::vector<int32_t> out;
    for (const auto& item : items)
        out.push_back (item.asInt());
    return out;
}

JsonValue parseJson (const std::string& text) { return Parser (text).parseDocument(); }
