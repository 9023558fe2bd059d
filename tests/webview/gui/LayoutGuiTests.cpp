#include "EditorWindowRig.h"
#include "Screenshot.h"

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

// The S, M and L buttons resize the real window; at each size every control shows, and
// the page's changes reach the processor's saved state.
TEST (LayoutGui, EachWindowSizeShowsEveryControl)
{
    EditorWindowRig rig;
    ASSERT_TRUE (rig.waitForReady());

    const struct
    {
        const char* button;
        int w, h;
        const char* picture;
    } sizes[] = { { "960", 900, 620, "window-900x620.png" },
                  { "1480", 1520, 960, nullptr },
                  { "1200", 1240, 800, "window-1240x800.png" } };

    for (const auto& size : sizes)
    {
        rig.evaluate (juce::String ("document.querySelector('#sizes [data-w=\"") + size.button + "\"]').click(); 1");
        ASSERT_TRUE (guitest::pumpUntil (
            [&] { return rig.editor->getWidth() == size.w && rig.editor->getHeight() == size.h; }, 5000))
            << size.button << ": " << rig.editor->getWidth() << " x " << rig.editor->getHeight();
        ASSERT_TRUE (guitest::pumpUntil ([&] { return (int) rig.evaluate ("innerWidth") == size.w; }, 5000));
        guitest::pump (400);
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
