#include "EditorWindowRig.h"
#include "PrivateSettingsRoot.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

// The instrument window with a restored project's fixes and a heard song: the side-chain
// line and the chord timeline show them, and a spot fix picked in the dialog reaches the
// processor. The picture of the open timeline is for a reviewer.
TEST (SideChainGui, TimelineShowsTheProjectsFixesAndSendsASpotFix)
{
    PrivateSettingsRoot settingsRoot;
    EditorWindowRig rig;

    // As the listener and a restored project leave the processor: C in bars 1-2, 5-6 and
    // 9-10, F7 in bars 3-4 and 7-8; C plays Am for the whole song, half bar 4 as heard.
    rig.proc.setScFix ("0:46");
    rig.proc.setSpotFix ("4:60,9:24");
    for (int h = 0; h < 20; ++h)
        rig.proc.heard[(size_t) h].store (h % 8 < 4 ? 0 : 27);
    rig.proc.heardChangeCount.fetch_add (1);
    rig.proc.currentHalf.store (6);
    rig.proc.scConnected.store (1);
    rig.proc.scSignal.store (1);
    rig.proc.scRoot.store (0);
    rig.proc.scQual.store (0);
    rig.proc.scConf.store (0.72f);
    rig.proc.scKeyRoot.store (9);
    rig.proc.scKeyMinor.store (1);
    rig.proc.scKeyConf.store (0.4f);
    rig.proc.scOnsets.store (12);
    for (size_t i = 0; i < rig.proc.scGroove.size(); ++i)
        rig.proc.scGroove[i].store (i % 4 == 0 ? 0.9f : (i % 2 == 0 ? 0.4f : 0.1f));

    ASSERT_TRUE (rig.waitForReady());
    const auto text = [&] (const char* script) { return rig.evaluate (script).toString(); };
    ASSERT_TRUE (guitest::pumpUntil (
        [&]
        {
            return text ("document.getElementById('scTxt').textContent")
                   == juce::String::fromUTF8 ("C → Am · key A minor · groove");
        },
        5000))
        << text ("document.getElementById('scTxt').textContent");
    EXPECT_EQ (text ("document.getElementById('scConf').textContent"), "fair");
    EXPECT_EQ ((int) rig.evaluate ("document.querySelectorAll('#scGroove i').length"), 16);

    rig.evaluate ("document.getElementById('tlBtn').click(); 1");
    ASSERT_TRUE (guitest::pumpUntil (
        [&] { return (int) rig.evaluate ("document.querySelectorAll('#tlGrid .tlc').length") == 32; }, 5000));
    EXPECT_EQ (
        text ("JSON.stringify([0,4,6,9,19].map(h=>{const c=document.querySelector('#tlGrid .tlc[data-h=\"'+h+'\"]');"
              "return c.querySelector('b').textContent+' '+c.querySelector('small').textContent+' '+c.className;}))"),
        juce::String::fromUTF8 (R"(["C →Am tlc gl","F7 =heard tlc sp","F7  tlc now","C →Em7 tlc sp","C →Am tlc gl"])"));
    EXPECT_EQ (text ("document.getElementById('tlCount').textContent"), "2 spot fixes");

    rig.evaluate ("document.querySelector('#tlGrid .tlc[data-h=\"12\"]').click(); 1");
    guitest::pump (1500);
    EXPECT_TRUE (guitest::saveScreenshot (rig.browser()->getScreenBounds(),
                                          guitest::screenshotFolder().getChildFile ("chord-timeline.png")));

    rig.evaluate ("(function(){const s=document.getElementById('tlPick');s.value='5';"
                  "s.dispatchEvent(new Event('change'));return 1;})()");
    ASSERT_TRUE (guitest::pumpUntil ([&] { return rig.proc.spotFixString() == "4:60,9:24,12:5"; }, 5000))
        << rig.proc.spotFixString();
}
