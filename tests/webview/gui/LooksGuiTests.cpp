#include "EditorWindowRig.h"
#include "Screenshot.h"
#include "PrivateSettingsRoot.h"
#include "Stores/LooksStore.h"

#include <gtest/gtest.h>

class LooksGui : public ::testing::TestWithParam<const char*>
{
};

// Another product of the maker switched "All plugins" on: the plug-in window opens in that
// look, through the real look files, the editor's look channel and the page's module.
TEST_P (LooksGui, TheWindowOpensInTheSharedLookOfTheMaker)
{
    const juce::String look = GetParam();
    PrivateSettingsRoot settingsRoot;
    ASSERT_TRUE (
        duskvane::looks::Store::write (duskvane::looks::Store::file ("Shared"), { { "look", look }, { "on", "1" } }));

    EditorWindowRig rig;
    ASSERT_TRUE (rig.waitForReady());
    ASSERT_TRUE (guitest::pumpUntil (
        [&] { return rig.evaluate ("document.documentElement.getAttribute('data-dvn-look')").toString() == look; },
        10000))
        << rig.evaluate ("document.documentElement.getAttribute('data-dvn-look')").toString();
    EXPECT_EQ (rig.evaluate ("document.documentElement.getAttribute('data-skin')").toString(), "dvn");
    EXPECT_EQ (rig.evaluate ("document.getElementById('skin').value").toString(), look);
    // The page's own colours take the module's: the window really shows the look.
    EXPECT_EQ (rig.evaluate ("(function(){const s=getComputedStyle(document.documentElement);"
                             "return s.getPropertyValue('--bg0').trim()===s.getPropertyValue('--dvn-bg').trim();})()")
                   .toString(),
               juce::var (true).toString());

    // Let the page draw in its new look before the picture is taken.
    // WebKit under Xvfb paints the restyled page a moment later, longer on a busy machine.
    guitest::pump (800);
    const auto area = rig.browser()->getScreenBounds();
    EXPECT_TRUE (guitest::pumpUntil ([&] { return guitest::distinctColoursOnScreen (area) > 8; }, 10000));
    EXPECT_TRUE (guitest::saveScreenshot (area, guitest::screenshotFolder().getChildFile ("window-" + look + ".png")));
}

INSTANTIATE_TEST_SUITE_P (SharedLooks, LooksGui, ::testing::Values ("organic-flow", "console"));
