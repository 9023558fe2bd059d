#pragma once

// Timing two plug-ins side by side fairly: an untimed warm-up of each, then rounds
// that alternate which one runs first (so neither always gets the warmer cache or
// the quieter moment of a busy machine), and the ratio's median, minimum and maximum
// over the rounds instead of one number.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace sidebyside
{
/** Median, minimum and maximum of a list of figures. */
struct Spread
{
    double median = 0.0, min = 0.0, max = 0.0;
};

inline Spread spreadOf (std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    std::sort (values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    s.min = values.front();
    s.max = values.back();
    return s;
}

/** Each run returns its busy seconds. Returns the per-round times of A and B and their ratios. */
struct Rounds
{
    std::vector<double> a, b, ratio;
};

inline Rounds interleave (int rounds, const std::function<double()>& runA, const std::function<double()>& runB)
{
    runA(); // warm-up: first-touch page faults and lazy set-up are neither one's cost
    runB();
    Rounds out;
    for (int r = 0; r < rounds; ++r)
    {
        double a = 0.0, b = 0.0;
        if (r % 2 == 0)
        {
            a = runA();
            b = runB();
        }
        else
        {
            b = runB();
            a = runA();
        }
        out.a.push_back (a);
        out.b.push_back (b);
        out.ratio.push_back (b > 0.0 ? a / b : 0.0);
    }
    return out;
}

inline std::string spreadText (const Spread& s, int decimals = 3)
{
    char text[128];
    std::snprintf (
        text, sizeof text, "median %.*f  min %.*f  max %.*f", decimals, s.median, decimals, s.min, decimals, s.max);
    return text;
}
} // namespace sidebyside
