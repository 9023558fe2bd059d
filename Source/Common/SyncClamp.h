#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

/** Conversions of values that arrive from the page, the host or a stored file.

    Everything goes through a double first and is clamped there: casting an
    out-of-range double to an integer is undefined behaviour, and JUCE's own
    var-to-int conversion does exactly that cast. A value of another kind converts
    by JUCE's rules (a numeric string reads as its number, true as 1, an object or
    array as 0); NaN, which has no place in any range, takes the fallback. */
namespace syncclamp
{

/** JUCE's reading of a numeric text, except that an exponent too long for JUCE's int
    accumulator reads as the zero or infinity it stands for. */
double numberFromText (const juce::String& text) noexcept;

inline double toDouble (const juce::var& value, double fallback) noexcept
{
    const auto d = value.isString() ? numberFromText (value.toString()) : static_cast<double> (value);
    return std::isnan (d) ? fallback : d;
}

/** Truncates toward zero after clamping to lo..hi. */
inline int32_t toInt (const juce::var& value, int32_t lo, int32_t hi, int32_t fallback) noexcept
{
    const auto d = toDouble (value, (double) fallback);
    if (d <= (double) lo)
        return lo;
    if (d >= (double) hi)
        return hi;
    return (int32_t) d;
}

/** Full 32-bit range: the value as it is, with only the undefined cases made safe. */
inline int32_t toInt32 (const juce::var& value, int32_t fallback) noexcept
{
    return toInt (value, INT32_MIN, INT32_MAX, fallback);
}

inline float toFloat (const juce::var& value, float lo, float hi, float fallback) noexcept
{
    const auto d = toDouble (value, (double) fallback);
    return (float) juce::jlimit ((double) lo, (double) hi, d);
}

/** "Non-zero" for an integer field: 0.5 truncates to 0 and so counts as false. */
inline bool nonZero (const juce::var& value) noexcept { return toInt32 (value, 0) != 0; }

/** JUCE's boolean reading of a value, without its string-to-int conversion, which
    negates INT_MIN for a text such as "-2147483648". */
inline bool toBool (const juce::var& value) noexcept
{
    if (value.isString())
    {
        const auto text = value.toString().trim();
        return nonZero (value) || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
    }
    return (bool) value;
}

/** A property of an object, or the fallback when the key is missing or the value is no object. */
inline juce::var property (const juce::var& object, const juce::Identifier& key, const juce::var& fallback)
{
    if (auto* o = object.getDynamicObject())
        if (auto* found = o->getProperties().getVarPointer (key))
            return *found;
    return fallback;
}

} // namespace syncclamp
