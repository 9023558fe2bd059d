#include "Versions.h"

#include <limits>

namespace duskvane
{
namespace
{
bool isBlank (juce::juce_wchar c) { return c == ' ' || c == '\t'; }
bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

/** A leading decimal integer: white space and one sign first, then digits up to the
    first other character. Saturates instead of overflowing. */
int leadingInteger (const juce::String& piece)
{
    auto p = piece.getCharPointer();
    while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::int64 value = 0;
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    for (; isDigit (*p); ++p)
        value = juce::jmin (limit, value * 10 + (*p - '0'));

    if (negative)
        return (int) -value;
    return (int) juce::jmin (value, (juce::int64) std::numeric_limits<int>::max());
}

/** The suffix without its trailing decimal digits, and those digits. */
void splitStem (const juce::String& suffix, juce::String& stem, juce::String& digits)
{
    int end = suffix.length();
    while (end > 0 && isDigit (suffix[end - 1]))
        --end;
    stem = suffix.substring (0, end);
    digits = suffix.substring (end);
}

/** Compares two runs of decimal digits by value, however long they are (empty is 0). */
int compareDigitRuns (const juce::String& a, const juce::String& b)
{
    const auto strip = [] (const juce::String& s)
    {
        int i = 0;
        while (i < s.length() - 1 && s[i] == '0')
            ++i;
        return s.isEmpty() ? juce::String ("0") : s.substring (i);
    };
    const auto x = strip (a), y = strip (b);
    if (x.length() != y.length())
        return x.length() < y.length() ? -1 : 1;
    const int c = x.compare (y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

void splitVersion (const juce::String& text, juce::Array<int>& numbers, juce::String& suffix)
{
    auto t = text.trim();
    if (t.startsWithChar ('v') || t.startsWithChar ('V'))
        t = t.substring (1);

    int cut = -1;
    for (int i = 0; i < t.length(); ++i)
        if (t[i] == '-' || t[i] == '+' || isBlank (t[i]))
        {
            cut = i;
            break;
        }

    juce::String numeric = t;
    suffix = {};
    if (cut >= 0)
    {
        suffix = t.substring (cut + 1).trim();
        numeric = t.substring (0, cut);
    }

    if (numeric.isEmpty())
        return;

    juce::StringArray pieces;
    pieces.addTokens (numeric, ".", {});
    for (const auto& piece : pieces)
        numbers.add (leadingInteger (piece));
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    juce::Array<int> na, nb;
    juce::String sa, sb;
    splitVersion (a, na, sa);
    splitVersion (b, nb, sb);

    for (int i = 0; i < juce::jmax (na.size(), nb.size()); ++i)
    {
        const int x = na[i], y = nb[i]; // out of range reads 0
        if (x != y)
            return x < y ? -1 : 1;
    }

    if (sa.isEmpty() != sb.isEmpty())
        return sa.isEmpty() ? 1 : -1;
    if (sa == sb)
        return 0;

    juce::String stemA, digitsA, stemB, digitsB;
    splitStem (sa, stemA, digitsA);
    splitStem (sb, stemB, digitsB);

    if (stemA != stemB)
    {
        // Stems equal but for letter case would compare equal both ways and so each
        // be "newer" than the other; the exact letters decide such a tie.
        int c = sa.compareNatural (sb, false);
        if (c == 0)
            c = sa.compareNatural (sb, true);
        if (c == 0)
            c = sa.compare (sb);
        return c < 0 ? -1 : 1;
    }

    return compareDigitRuns (digitsA, digitsB);
}
} // namespace duskvane
