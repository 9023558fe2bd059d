/*
 * Turns an event into script text for the page. The value is serialised to JSON first, then the id
 * and that JSON each pass through the same escaper, which walks the UTF-8 byte by byte and adds
 * the surrounding quotes itself.
 */
#include "JsonLiteral.h"

namespace webview
{
std::string toJsonStringLiteral (const std::string& utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    // Two bytes for the quotes and an eighth spare for escapes: 80 bytes reserve 92. Heavier
    // escaping just makes the string grow.
    out.reserve (utf8.size() + utf8.size() / 8 + 2);
    out.push_back ('"');

    const auto size = utf8.size();
    for (size_t i = 0; i < size; ++i)
    {
        const auto c = (unsigned char) utf8[i];
        switch (c)
        {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '<':
                out += "\\u003c";
                continue;
            default:
                break;
        }

        if (c < 0x20 || c == 0x7f)
        {
            out += "\\u00";
            out.push_back (hex[c >> 4]);
            out.push_back (hex[c & 15]);
            continue;
        }

        // U+2028 and U+2029 (E2 80 A8 / E2 80 A9) end a line in older script parsers.
        if (c == 0xe2 && i + 2 < size && (unsigned char) utf8[i + 1] == 0x80
            && ((unsigned char) utf8[i + 2] == 0xa8 || (unsigned char) utf8[i + 2] == 0xa9))
        {
            out += (unsigned char) utf8[i + 2] == 0xa8 ? "\\u2028" : "\\u2029";
            // The loop's own increment passes the third byte.
            i += 2;
            continue;
        }

        out.push_back ((char) c);
    }

    out.push_back ('"');
    return out;
}

std::string makeDeliveryScript (const juce::String& eventId, const juce::var& value)
{
    const auto json = juce::JSON::toString (value, true);
    std::string script = "window.__JUCE__&&window.__JUCE__.backend.emitByBackend(";
    script += toJsonStringLiteral (eventId.toStdString());
    script += ',';
    // Escaped a second time on purpose: {"a":1} travels as "{\"a\":1}".
    script += toJsonStringLiteral (json.toStdString());
    script += ");";
    return script;
}
} // namespace webview
