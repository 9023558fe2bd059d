#include "EditorWindowRig.h"
#include "PrivateSettingsRoot.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

namespace
{
// The nine embedded faces, loaded and checked as the Chromium test checks them.
constexpr const char* loadFaces =
    "(function(){const f=['500 12px \"Chakra Petch\"','600 12px \"Chakra Petch\"','700 12px \"Chakra Petch\"',"
    "'400 12px \"IBM Plex Mono\"','500 12px \"IBM Plex Mono\"','600 12px \"IBM Plex Mono\"',"
    "'400 12px \"IBM Plex Sans\"','500 12px \"IBM Plex Sans\"','600 12px \"IBM Plex Sans\"'];"
    "window.__faces=null;Promise.all(f.map(x=>document.fonts.load(x))).then(()=>{"
    "window.__faces=JSON.stringify(f.map(x=>document.fonts.check(x)));},e=>{window.__faces=String(e);});return 1;})()";

// "true" when every shown item of the action bar stands in one row inside the bar.
constexpr const char* actionBarInOneRow =
    "(function(){const b=document.querySelector('.actions');const k=[...b.children]"
    ".filter(e=>e.getClientRects().length).map(e=>e.getBoundingClientRect());"
    "return String(Math.max(...k.map(r=>r.top))<Math.min(...k.map(r=>r.bottom))"
    "&&k[k.length-1].right<=b.getBoundingClientRect().right+0.5);})()";

void chooseLook (EditorWindowRig& rig, const juce::String& look)
{
    rig.evaluate ("(function(){const m=document.getElementById('skin');m.value='" + look
                  + "';m.dispatchEvent(new Event('change',{bubbles:true}));return 1;})()");
}
} // namespace

// The real plug-in window in WebKitGTK shows the embedded faces (never a fallback), and
// the looks at the S and L sizes are kept as pictures for a reviewer.
TEST (PageLooksGui, EmbeddedFacesAndTheLooksAtSAndL)
{
    PrivateSettingsRoot settingsRoot;
    EditorWindowRig rig;
    ASSERT_TRUE (rig.waitForReady());

    rig.evaluate (loadFaces);
    ASSERT_TRUE (guitest::pumpUntil ([&] { return rig.evaluate ("window.__faces").isString(); }, 10000));
    EXPECT_EQ (rig.evaluate ("window.__faces").toString(), "[true,true,true,true,true,true,true,true,true]");
    // The word mark asks for its own face first in every look.
    EXPECT_TRUE (rig.evaluate ("getComputedStyle(document.querySelector('.brand .mark')).fontFamily")
                     .toString()
                     .startsWith ("\"Chakra Petch\""));
    // Nothing is fetched from outside the page for its fonts.
    EXPECT_EQ ((int) rig.evaluate ("performance.getEntriesByType('resource').filter(r=>/\\.(woff2?|ttf|otf)/"
                                   ".test(r.name)).length"),
               0);

    const struct
    {
        const char* button;
        int w, h;
        const char* name;
    } sizes[] = { { "960", 900, 620, "S" }, { "1480", 1520, 960, "L" } };

    for (const auto& size : sizes)
    {
        rig.evaluate (juce::String ("document.querySelector('#sizes [data-w=\"") + size.button + "\"]').click(); 1");
        ASSERT_TRUE (guitest::pumpUntil ([&] { return (int) rig.evaluate ("innerWidth") == size.w; }, 5000))
            << size.name;
        for (const char* look : { "clean", "clean-dark", "aurora", "studio" })
        {
            chooseLook (rig, look);
            ASSERT_TRUE (guitest::pumpUntil (
                [&] { return rig.evaluate ("document.documentElement.getAttribute('data-skin')").toString() == look; },
                5000));
            // WebKit under Xvfb repaints slowly; the picture waits for it.
            guitest::pump (2500);
            EXPECT_LE ((int) rig.evaluate ("document.documentElement.scrollHeight"), size.h)
                << look << " " << size.name;
            // Fitting works in the Clean looks only and never goes under 10 px.
            EXPECT_EQ (rig.evaluate ("Array.from(document.querySelectorAll('[style*=\"font-size\"]'))"
                                     ".filter(e=>parseFloat(e.style.fontSize)<10).length")
                           .toString(),
                       "0");
            // One row of actions in every look; the S window shows the short labels.
            EXPECT_EQ (rig.evaluate (actionBarInOneRow).toString(), "true") << look << " " << size.name;
            EXPECT_EQ (rig.evaluate ("document.getElementById('aSurp').innerText.trim()").toString(),
                       size.w < 1300 ? "Surprise" : "Surprise me")
                << look << " " << size.name;
            const auto area = rig.browser()->getScreenBounds();
            EXPECT_GT (guitest::distinctColoursOnScreen (area), 8);
            EXPECT_TRUE (guitest::saveScreenshot (
                area,
                guitest::screenshotFolder().getChildFile (juce::String ("look-") + look + "-" + size.name + ".png")));
        }
    }
}
