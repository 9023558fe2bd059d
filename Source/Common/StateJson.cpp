#include "StateJson.h"

#include <cstring>

namespace statejson
{
namespace
{
// JUCE accumulates a number's integer digits in an int64 and its exponent digits in
// an int. Any integer part up to INT64_MAX fits (so every int64 JUCE writes reads
// back); exponents are cut far below INT_MAX, since beyond 309 they all mean the same.
constexpr std::string_view int64Max = "9223372036854775807";
constexpr int maxExponentDigits = 6;

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct NumberToken
{
    size_t end = 0;
    std::string_view integerPart; // significant digits: leading zeros left out
    int exponentDigits = 0;       // significant, likewise
    bool mantissaZero = true, exponentNegative = false;
};

NumberToken scanNumber (std::string_view s, size_t i) noexcept
{
    NumberToken n;
    bool leading = true;
    size_t firstSignificant = i;

    for (; i < s.size() && isDigit (s[i]); ++i)
    {
        if (s[i] != '0' && leading)
        {
            n.mantissaZero = leading = false;
            firstSignificant = i;
        }
    }
    if (! leading)
        n.integerPart = s.substr (firstSignificant, i - firstSignificant);

    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && isDigit (s[i]); ++i)
            if (s[i] != '0')
                n.mantissaZero = false;

    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            n.exponentNegative = s[i++] == '-';

        leading = true;
        for (; i < s.size() && isDigit (s[i]); ++i)
        {
            if (s[i] != '0')
                leading = false;
            if (! leading)
                ++n.exponentDigits;
        }
    }

    n.end = i;
    return n;
}

bool isContinuation (std::string_view s, size_t i, unsigned lo = 0x80, unsigned hi = 0xbf) noexcept
{
    if (i >= s.size())
        return false;
    const auto b = (unsigned) (unsigned char) s[i];
    return b >= lo && b <= hi;
}

/** Length of the well-formed UTF-8 sequence starting at a byte of 0x80 or above, or 0.
    Strict on purpose: JUCE sizes a new string by decoding it and then copies the raw
    bytes, so any sequence that decodes to a different length (overlong, truncated,
    stray continuation) would overrun the string it builds. */
size_t utf8SequenceLength (std::string_view s, size_t i) noexcept
{
    const auto lead = (unsigned) (unsigned char) s[i];
    if (lead >= 0xc2 && lead <= 0xdf)
        return isContinuation (s, i + 1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef)
    {
        const unsigned lo = lead == 0xe0 ? 0xa0 : 0x80, hi = lead == 0xed ? 0x9f : 0xbf;
        return isContinuation (s, i + 1, lo, hi) && isContinuation (s, i + 2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4)
    {
        const unsigned lo = lead == 0xf0 ? 0x90 : 0x80, hi = lead == 0xf4 ? 0x8f : 0xbf;
        return isContinuation (s, i + 1, lo, hi) && isContinuation (s, i + 2) && isContinuation (s, i + 3) ? 4 : 0;
    }
    return 0;
}

/** Appends the sequence that starts at byte i (0x80 or above), or U+FFFD when it is
    malformed; returns the index of its last byte. */
size_t appendUtf8Sequence (std::string& out, std::string_view s, size_t i)
{
    if (const auto length = utf8SequenceLength (s, i); length > 0)
    {
        out.append (s.data() + i, length);
        return i + length - 1;
    }
    out += "\xef\xbf\xbd";
    return i;
}

/** The literal that stands in for a number too long to read, or empty when it reads safely. */
const char* replacementFor (const NumberToken& n) noexcept
{
    const auto& digits = n.integerPart;
    if (digits.size() > int64Max.size() || (digits.size() == int64Max.size() && digits > int64Max))
        return "1e19";
    if (n.exponentDigits > maxExponentDigits)
        return (n.exponentNegative || n.mantissaZero) ? "0" : "1e19";
    return nullptr;
}
/** The value of four hex digits at s[i], or -1. */
int hex4 (std::string_view s, size_t i) noexcept
{
    if (i + 4 > s.size())
        return -1;
    int v = 0;
    for (size_t k = i; k < i + 4; ++k)
    {
        const char c = s[k];
        const int d = isDigit (c)              ? c - '0'
                      : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                               : -1;
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

void appendUtf8 (std::string& out, uint32_t c)
{
    if (c < 0x800)
    {
        out += (char) (0xc0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += (char) (0xe0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3f));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
}

/** A "\u" escape whose text JUCE would get wrong, starting at s[i] (the "u"): a zero,
    which JUCE reads as the end of the text and so refuses the whole message, and
    surrogates, which it writes out one half at a time as malformed UTF-8. Written
    into out in place of the escape as U+FFFD or the pair's own character;
    the index of the escape's last character, or 0 when the escape is left as it is. */
size_t rewriteEscape (std::string& out, std::string_view s, size_t i)
{
    const int v = hex4 (s, i + 1);
    if (v < 0 || (v != 0 && (v < 0xd800 || v > 0xdfff)))
        return 0;

    out.resize (out.size() - 2); // the "\\u" already written
    if (v >= 0xd800 && v <= 0xdbff && i + 6 < s.size() && s[i + 5] == '\\' && s[i + 6] == 'u')
    {
        const int low = hex4 (s, i + 7);
        if (low >= 0xdc00 && low <= 0xdfff)
        {
            appendUtf8 (out, 0x10000 + (((uint32_t) v - 0xd800) << 10) + ((uint32_t) low - 0xdc00));
            return i + 10;
        }
    }
    appendUtf8 (out, 0xfffd);
    return i + 4;
}
} // namespace

Prepared prepare (std::string_view s)
{
    Prepared result;
    auto& out = result.text;
    out.reserve (s.size());

    int depth = 0;
    char quote = 0;
    bool escaped = false;

    for (size_t i = 0; i < s.size(); ++i)
    {
        const char c = s[i];

        if ((unsigned char) c >= 0x80)
        {
            // Only ever part of a string's text; a broken sequence becomes U+FFFD.
            i = appendUtf8Sequence (out, s, i);
            escaped = false;
            continue;
        }

        if (quote != 0)
        {
            if (c == 0)
            {
                // A zero byte would end the text for JUCE in the middle of a string.
                appendUtf8 (out, 0xfffd);
                escaped = false;
                continue;
            }
            out += c;
            if (escaped && c == 'u')
            {
                escaped = false;
                if (const auto last = rewriteEscape (out, s, i))
                    i = last;
            }
            else if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
            continue;
        }

        if (c == '"' || c == '\'')
        {
            quote = c;
            out += c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxJsonDepth)
                return { {}, false };
            out += c;
        }
        else if (c == ']' || c == '}')
        {
            depth = juce::jmax (0, depth - 1);
            out += c;
        }
        else if (c == '-')
        {
            // JUCE reads the character after a minus as a digit whatever it is, and then
            // accumulates the digits behind it; valid JSON always has a digit there.
            size_t j = i + 1;
            while (j < s.size() && isSpace (s[j]))
                ++j;
            if (j >= s.size() || ! isDigit (s[j]))
                return { {}, false };
            out += c;
        }
        else if (isDigit (c))
        {
            const auto token = scanNumber (s, i);
            if (const auto* replacement = replacementFor (token))
                out += replacement;
            else
                out.append (s.data() + i, token.end - i);
            i = token.end - 1;
        }
        else
        {
            out += c;
        }
    }

    return result;
}

std::string validUtf8 (std::string_view s)
{
    std::string out;
    out.reserve (s.size());
    for (size_t i = 0; i < s.size(); ++i)
    {
        if ((unsigned char) s[i] >= 0x80)
            i = appendUtf8Sequence (out, s, i);
        else
            out += s[i];
    }
    return out;
}

juce::var parse (std::string_view utf8)
{
    const auto prepared = prepare (utf8);
    if (! prepared.ok)
        return {};

    // The prepared text is zero-terminated, so a truncated UTF-8 sequence at its end
    // cannot make the decoder read past it.
    return juce::JSON::parse (juce::String::fromUTF8 (prepared.text.c_str()));
}

std::string_view zeroTerminatedText (const void* data, int sizeInBytes) noexcept
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, (size_t) sizeInBytes));
    return { bytes, zero != nullptr ? (size_t) (zero - bytes) : (size_t) sizeInBytes };
}

} // namespace statejson
