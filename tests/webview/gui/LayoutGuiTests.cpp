#include "EditorWindowRig.h"
#include "PrivateSettingsRoot.h"
#include "Screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
// The controls of the page's header, deck, action bar and cards that every window size shows.
constexpr const char* everyControl = "['pgArp','pgRhy','pgMix','ideaPill','play','bpm','syncAud','setBtn','helpBtn',"
                                     "'charMod','knobs','range','rate','fx','pf','newIdeas','busyK','undo','msg',"
                                     "'slots','roll','grip']";

juce::String hiddenControls (EditorWindowRig& rig)
{
    return rig
        .evaluate (juce::String ("JSON.stringify(") + everyControl
                   + ".filter(id=>{const e=document.getElementById(id);return !e||e.getClientRects().length===0;}))")
        .toString();
}
} // namespace

// The S, M and L buttons resize the real window; at each size every control shows (the
// pictures are taken playing), and the page's changes reach the processor's saved state.
TEST (LayoutGui, EachWindowSizeShowsEveryControl)
{
    PrivateSettingsRoot settingsRoot;
    EditorWindowRig rig;
    ASSERT_TRUE (rig.waitForReady());

    const struct
    {
        const char* button;
        int w, h;
        const char* picture;
    } sizes[] = { { "960", 900, 620, "window-900x620.png" },
                  { "1480", 1520, 960, "window-1520x960.png" },
                  { "1200", 1240, 800, "window-1240x800.png" } };

    // Playing, as the audio thread publishes it: the pictures show the play head.
    rig.proc.slotPlaying = 0;
    rig.proc.position = 2400.0;
    rig.proc.running = 1;
    rig.proc.chordNotes[0] = (1ull << 48) | (1ull << 52) | (1ull << 55); // C major held

    for (const auto& size : sizes)
    {
        rig.evaluate (juce::String ("document.querySelector('#sizes [data-w=\"") + size.button + "\"]').click(); 1");
        ASSERT_TRUE (guitest::pumpUntil (
            [&] { return rig.editor->getWidth() == size.w && rig.editor->getHeight() == size.h; }, 5000))
            << size.button << ": " << rig.editor->getWidth() << " x " << rig.editor->getHeight();
        ASSERT_TRUE (guitest::pumpUntil ([&] { return (int) rig.evaluate ("innerWidth") == size.w; }, 5000));
        // WebKit under Xvfb repaints a resized view slowly; the pictures wait for it.
        guitest::pump (size.picture != nullptr ? 1500 : 400);
        EXPECT_EQ (hiddenControls (rig), juce::String ("[]")) << size.w << " x " << size.h;
        EXPECT_EQ (rig.evaluate ("document.querySelector('#sizes [data-w=\"" + juce::String (size.button)
                                 + "\"]').getAttribute('aria-pressed')")
                       .toString(),
                   "true");
        if (size.picture != nullptr)
            EXPECT_TRUE (guitest::saveScreenshot (rig.browser()->getScreenBounds(),
                                                  guitest::screenshotFolder().getChildFile (size.picture)));
    }

    // A knob turned with its keys is in the state the host saves, through "sync".
    rig.evaluate ("(function(){const k=document.querySelector('.knob[data-key=\"energy\"]');k.focus();"
                  "k.dispatchEvent(new KeyboardEvent('keydown',{key:'End',bubbles:true}));return 1;})()");
    ASSERT_TRUE (guitest::pumpUntil (
        [&]
        { return rig.proc.pageState().contains ("\"energy\":1,") || rig.proc.pageState().contains ("\"energy\":1}"); },
        5000))
        << rig.proc.pageState().substring (0, 200);
}

// A HiDPI screen: GTK draws the page at twice the pixels. The canvases take the page's
// pixel ratio (sharp, not scaled up), and the window keeps its stored size in JUCE's units.
class HiDpiGui : public ::testing::TestWithParam<float>
{
};

TEST_P (HiDpiGui, CanvasesFollowThePagesPixelRatioAndTheWindowItsSize)
{
    const auto juceScale = GetParam();
    PrivateSettingsRoot settingsRoot;
    ::setenv ("GDK_SCALE", "2", 1);
    juce::Desktop::getInstance().setGlobalScaleFactor (juceScale);
    {
        EditorWindowRig rig;
        ASSERT_TRUE (rig.waitForReady());
        guitest::pump (600);
        const auto report =
            rig.evaluate ("JSON.stringify((function(){const r=document.getElementById('roll');"
                          "const m=document.querySelector('#slots canvas.mini');return {dpr:devicePixelRatio,"
                          "roll:[r.width,Math.round(r.clientWidth*Math.min(3,devicePixelRatio))],"
                          "mini:[m.width,Math.round(m.clientWidth*Math.min(3,devicePixelRatio))]};})())")
                .toString();
        const auto parsed = juce::JSON::parse (report);
        EXPECT_EQ ((double) parsed["dpr"], 2.0) << report;
        EXPECT_EQ ((int) parsed["roll"][0], (int) parsed["roll"][1]) << report;
        EXPECT_EQ ((int) parsed["mini"][0], (int) parsed["mini"][1]) << report;
        EXPECT_EQ (rig.editor->getWidth(), 1240);
        EXPECT_EQ (rig.editor->getHeight(), 800);
        std::printf ("HiDPI at JUCE scale %.0f: %s\n", juceScale, report.toRawUTF8());
    }
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    ::unsetenv ("GDK_SCALE");
}

INSTANTIATE_TEST_SUITE_P (JuceScales, HiDpiGui, ::testing::Values (1.0f, 2.0f));
