#pragma once

#include <cstdint>

namespace arpsynth
{

/** sin(x) to within 1e-13 for |x| up to 20 (1e-11 up to 10000), several times
    faster than std::sin and inlined into the voice loops. The voice loops call it once
    per sample with arguments of a few radians; rendered samples are floats, so
    the error is far below anything they can carry. */
inline double sine (double x) noexcept
{
    // Reduce to r in [-π/2, π/2] with x = r + qπ, π split in two parts so that
    // r keeps its precision; then sin(x) = (-1)^q sin(r).
    constexpr double invPi = 0.318309886183790671537767526745;
    constexpr double piHigh = 3.14159265358979311600;    // the double nearest π
    constexpr double piLow = 1.22464679914735317720e-16; // π - piHigh
    const auto q = static_cast<int64_t> (x * invPi + (x >= 0.0 ? 0.5 : -0.5));
    const double r = (x - static_cast<double> (q) * piHigh) - static_cast<double> (q) * piLow;
    const double r2 = r * r;

    // Taylor series to the r^17 term: the first term left out is below 5e-14 at π/2.
    double p = 1.0 / 355687428096000.0;
    p = p * r2 - 1.0 / 1307674368000.0;
    p = p * r2 + 1.0 / 6227020800.0;
    p = p * r2 - 1.0 / 39916800.0;
    p = p * r2 + 1.0 / 362880.0;
    p = p * r2 - 1.0 / 5040.0;
    p = p * r2 + 1.0 / 120.0;
    p = p * r2 - 1.0 / 6.0;
    const double s = r + r * r2 * p;

    return (q & 1) != 0 ? -s : s;
}

} // namespace arpsynth
