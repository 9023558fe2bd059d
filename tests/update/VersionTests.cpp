/*
 * Checks compareVersions() on tables of pairs, each tried in both directions so that swapping the
 * arguments has to flip the result, and splitVersion() by the numbers and suffix it hands back.
 */
#include "Update/Versions.h"

#include <gtest/gtest.h>

using duskvane::compareVersions;

namespace
{
struct Pair
{
    const char* a;
    const char* b;
    int expected;
};

TEST (Versions, CompareAsTheTableSaysAndReversedTheOtherWay)
{
    // Missing numbers count as 0, so 1.2 equals 1.2.0, and numbers compare by value, so 1.10 is
    // above 1.9. A suffix ranks below none, and digits inside it compare as numbers too: rc2 is
    // below rc10.
    const Pair cases[] = {
        { "1.2", "1.2.0", 0 },
        { "1.10", "1.9", 1 },
        { "V2", "2", 0 },
        { "v1.10", "1.9", 1 },
        { "1.0", "1.0-beta", 1 },
        { "1.0-rc2", "1.0-rc10", -1 },
        { "1.0-beta", "1.0 beta", 0 },
        { "1.0-beta", "1.0-beta1", -1 },
        { "1.0-beta01", "1.0-beta1", 0 },
        { "1.0-alpha", "1.0-beta", -1 },
        { "2.0-alpha", "1.9", 1 },
        { " 1.2.3 ", "1.2.3", 0 },
        { "1.3a", "1.3", 0 },
        { "1..2", "1.0.2", 0 },
        { "", "0", 0 },
        { "1.0+build5", "1.0-build7", -1 },
        { "99999999999999", "2147483647", 0 }, // saturates instead of wrapping negative
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ (compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (Versions, SuffixesEqualButForLetterCaseStillHaveAnOrder)
{
    // Either order may win, but not both: one must be older than the other.
    const Pair cases[] = { { "1.0-Beta", "1.0-beta", 0 },
                           { "1.0-RC1", "1.0-rc1", 0 },
                           { "1.0-Beta2", "1.0-beta10", 0 } };
    for (const auto& c : cases)
    {
        const int ab = compareVersions (c.a, c.b);
        EXPECT_NE (ab, 0) << c.a << " vs " << c.b;
        EXPECT_EQ (compareVersions (c.b, c.a), -ab) << c.a << " vs " << c.b;
    }
}

TEST (Versions, SplitKeepsNumbersAndSuffix)
{
    juce::Array<int> numbers;
    juce::String suffix;
    // The leading v is dropped, the empty part between the two dots and x3 both give 0, and 4b
    // gives 4. The suffix is what follows the plus sign, trimmed.
    duskvane::splitVersion ("  v1.2..x3.4b+ build 7 ", numbers, suffix);
    EXPECT_EQ (numbers, juce::Array<int> ({ 1, 2, 0, 0, 4 }));
    EXPECT_EQ (suffix, "build 7");

    // The suffix is not cleared, so the second call has to overwrite "build 7" itself.
    numbers.clear();
    duskvane::splitVersion ("-beta", numbers, suffix);
    EXPECT_TRUE (numbers.isEmpty());
    EXPECT_EQ (suffix, "beta");
}
} // namespace
