#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

/** JSON parsing for text from stored states, made safe for any bytes.

    JUCE's parser is fine for well-formed input but recurses once per nesting level
    and accumulates number digits in fixed-width integers without a bound. So before
    handing text over, this
    - refuses text nested deeper than maxJsonDepth (it reads as not JSON), and
    - rewrites a number whose integer part is above INT64_MAX or whose exponent is
      too long to read without overflow into a literal of the same sign and the same
      side of every clamp limit: a huge magnitude becomes 1e19, a vanishing one 0;
    - refuses a minus sign not followed by a digit, which JUCE would read as one;
    - replaces every malformed UTF-8 sequence with U+FFFD, since JUCE's string
      constructor overruns its buffer on them.
    - writes a zero character in a string (escaped or not, JUCE would end the text
      there and refuse it all) and a lone surrogate escape as U+FFFD, and a surrogate
      pair escape as its character (JUCE would write each half as malformed UTF-8).
    The text of strings is otherwise left untouched. */
namespace statejson
{

constexpr int maxJsonDepth = 64;

/** The text made safe to parse, or `ok` false when it cannot be (too deep, a stray
    minus sign). Exposed for tests. */
struct Prepared
{
    std::string text;
    bool ok = true;
};

Prepared prepare (std::string_view utf8);

/** The bytes with every malformed UTF-8 sequence replaced by U+FFFD: safe to hand to
    juce::String::fromUTF8. */
std::string validUtf8 (std::string_view bytes);

/** Parses UTF-8 JSON text; void when it is unreadable. */
juce::var parse (std::string_view utf8);

/** Reads a zero-terminated UTF-8 string from a host's memory block: stops at the first
    zero byte or at the end of the bytes, whichever comes first. Null or a non-positive
    size gives an empty string. */
std::string_view zeroTerminatedText (const void* data, int sizeInBytes) noexcept;

} // namespace statejson
