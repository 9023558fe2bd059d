#include "EditorWindowRig.h"
#include "Stores/LooksStore.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
/** Saves what the screen shows in `area` as a PNG, so a reviewer can see the look. */
bool saveScreenshot (juce::Rectangle<int> area, const juce::File& png)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr || area.isEmpty())
        return false;
    auto* xImage = XGetImage (display,
                              DefaultRootWindow (display),
                              area.getX(),
                              area.getY(),
                              (unsigned) area.getWidth(),
                              (unsigned) area.getHeight(),
                              AllPlanes,
                              ZPixmap);
    bool saved = false;
    if (xImage != nullptr)
    {
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto p = XGetPixel (xImage, x, y);
                image.setPixelAt (
                    x, y, juce::Colour ((juce::uint8) (p >> 16), (juce::uint8) (p >> 8), (juce::uint8) p));
            }
        XDestroyImage (xImage);
        png.deleteFile();
        juce::FileOutputStream out (png);
        saved = out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }
    XCloseDisplay (display);
    return saved;
}

/** The per-user settings root moved into a private temporary folder for one test.
    HOME stays: the web view's own processes need the real one. */
struct PrivateSettingsRoot
{
    PrivateSettingsRoot()
    {
        hadOld = std::getenv ("XDG_CONFIG_HOME") != nullptr;
        old = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
        root.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", root.getFullPathName().toRawUTF8(), 1);
    }
    ~PrivateSettingsRoot()
    {
        if (hadOld)
            ::setenv ("XDG_CONFIG_HOME", old.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
        root.deleteRecursively();
    }
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tarovin-looks-test", {}, false);
    juce::String old;
    bool hadOld = false;
};

juce::File screenshotFolder()
{
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("screenshots");
    dir.createDirectory();
    return dir;
}
} // namespace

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
    guitest::pump (800);
    const auto area = rig.browser()->getScreenBounds();
    EXPECT_GT (guitest::distinctColoursOnScreen (area), 8);
    EXPECT_TRUE (saveScreenshot (area, screenshotFolder().getChildFile ("window-" + look + ".png")));
}

INSTANTIATE_TEST_SUITE_P (SharedLooks, LooksGui, ::testing::Values ("organic-flow", "console"));
