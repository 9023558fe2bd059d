/*
 * Turns numeric text into a double, scanning the exponent first so that JUCE parses only exponents
 * of up to six significant digits; longer ones become zero or a signed infinity here.
 */
#include "SyncClamp.h"

#include <limits>

namespace syncclamp
{
double numberFromText (const juce::String& text) noexcept
{
    // Walk the number the way CharacterFunctions::readDoubleValue will, counting the
    // exponent's significant digits, which it accumulates in an int.
    constexpr int maxExponentDigits = 6;

    auto t = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*t == '-' || *t == '+')
        negative = t.getAndAdvance() == '-';

    bool mantissaZero = true;
    // A dot sorts below '0', so it leaves mantissaZero set just as a zero digit does.
    while (t.isDigit() || *t == '.')
        if (t.getAndAdvance() > '0')
            mantissaZero = false;

    if (*t == 'e' || *t == 'E')
    {
        ++t;
        bool exponentNegative = false;
        if (*t == '-' || *t == '+')
            exponentNegative = t.getAndAdvance() == '-';

        int digits = 0;
        // Leading zeros don't count: 1e0000005 has one digit and goes to JUCE, 1e1000000 has seven
        // and gives infinity.
        for (bool leading = true; t.isDigit(); ++t)
        {
            if (*t != '0')
                leading = false;
            if (! leading)
                ++digits;
        }

        if (digits > maxExponentDigits)
        {
            if (exponentNegative || mantissaZero)
                return 0.0;
            const auto inf = std::numeric_limits<double>::infinity();
            return negative ? -inf : inf;
        }
    }

    return text.getDoubleValue();
}
} // namespace syncclamp
