#pragma once

#include <juce_core/juce_core.h>

namespace duskvane
{
/** Splits a version text such as "v1.2.0-beta3" into its numbers {1, 2, 0} and its
    suffix "beta3". A leading "v" goes; the suffix starts after the first "-", "+" or
    blank; a piece without digits reads 0 ("3a" is 3). */
void splitVersion (const juce::String& text, juce::Array<int>& numbers, juce::String& suffix);

/** −1 when a is older than b, 0 when they are the same version, 1 when a is newer.
    Missing numbers count 0 (1.2 equals 1.2.0); a release is newer than any suffixed
    build of it (1.0 is newer than 1.0-beta); suffixes that share their stem compare by
    their trailing number (rc2 is older than rc10). */
int compareVersions (const juce::String& a, const juce::String& b);
} // namespace duskvane
