/*
 * Checks arpsynth::sine against std::sin by the largest absolute error over evenly spaced points,
 * then at multiples of a quarter turn.
 */
#include "Synth/Sine.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SynthSine, MatchesTheLibrarySineOverTheVoicesRangeAndBeyond)
{
    struct Range
    {
        double from, to;
        int steps;
        double tolerance;
    };

    // The voice loops pass a few radians; farther arguments, tiny ones and multiples of π/2 too.
    const Range ranges[] = { { -10.0, 20.0, 1000003, 1e-13 },
                             { -1.0e4, 1.0e4, 200003, 1e-11 },
                             { -1e-300, 1e-300, 11, 1e-300 } };

    for (const auto& range : ranges)
    {
        double worst = 0.0, worstAt = 0.0;

        for (int i = 0; i < range.steps; ++i)
        {
            // Dividing by steps - 1 includes both ends: with 11 steps, i = 0 gives from and i = 10
            // gives to.
            const double x = range.from + (range.to - range.from) * i / (range.steps - 1);
            const double error = std::abs (arpsynth::sine (x) - std::sin (x));

            if (error > worst)
            {
                worst = error;
                worstAt = x;
            }
        }

        EXPECT_LE (worst, range.tolerance) << "worst at " << worstAt;
    }

    // Both functions get the same rounded argument, so the expected value is std::sin's result and
    // not an exact 0 or 1.
    for (int k = -8; k <= 8; ++k)
        EXPECT_NEAR (arpsynth::sine (k * M_PI / 2), std::sin (k * M_PI / 2), 1e-13) << k;
}
