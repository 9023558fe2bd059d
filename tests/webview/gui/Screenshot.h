#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace guitest
{
/** Saves what the screen shows in `area` as a PNG, for a reviewer to look at. */
bool saveScreenshot (juce::Rectangle<int> area, const juce::File& png);

/** "screenshots" beside the test's working folder (ctest: the build's test folder). */
juce::File screenshotFolder();
} // namespace guitest
