// Computer keys typed into the real plug-in window play: the page reports the keys it
// holds, the processor takes them as the held chord and says so in its "tick".

#include "EditorWindowRig.h"
#include "GuiSupport.h"

#include <gtest/gtest.h>

namespace
{
/** Audio blocks run on this thread, as a host with a stopped transport would run them. */
struct BlockRunner
{
    explicit BlockRunner (TarovinProcessor& p)
        : proc (p)
    {
        proc.prepareToPlay (48000.0, 256);
        buffer.setSize (juce::jmax (1, proc.getTotalNumInputChannels(), proc.getTotalNumOutputChannels()), 256);
    }

    void run()
    {
        buffer.clear();
        midi.clear();
        proc.processBlock (buffer, midi);
    }

    TarovinProcessor& proc;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** The held notes of the page's last "tick", as JSON text. */
juce::String lastHeld (EditorWindowRig& rig) { return rig.evaluate ("window.lastHeld || ''").toString(); }
} // namespace

TEST (KeyboardGui, TypedKeysPlayAndReleasingThemStops)
{
    EditorWindowRig rig;
    ASSERT_TRUE (rig.waitForReady());
    BlockRunner blocks (rig.proc);
#if TAROVIN_INSTRUMENT
    // Listening to the side chain would take the chord from there instead.
    rig.proc.setListen (0);
#endif
    rig.evaluate ("window.__JUCE__.backend.addEventListener('toUi', m => {"
                  "  if (m.type === 'tick') window.lastHeld = JSON.stringify(m.held); }); 1");

    // A click on the message line gives the page the keyboard focus and changes nothing.
    const auto at = rig.evaluate ("(function(){const r=document.getElementById('msg').getBoundingClientRect();"
                                  "return [Math.round(r.left + 4), Math.round(r.top + r.height / 2)];})()");
    ASSERT_TRUE (at.isArray() && at.size() == 2);
    const auto area = rig.browser()->getScreenBounds();
    ASSERT_TRUE (guitest::run ({ "xdotool",
                                 "mousemove",
                                 juce::String (area.getX() + (int) at[0]),
                                 juce::String (area.getY() + (int) at[1]),
                                 "click",
                                 "1" }));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return (bool) rig.evaluate ("document.hasFocus()"); }, 10000));

    ASSERT_TRUE (guitest::run ({ "xdotool", "keydown", "a", "keydown", "e", "keydown", "g" }));
    EXPECT_TRUE (guitest::pumpUntil (
        [&]
        {
            blocks.run();
            return lastHeld (rig) == "[60,63,67]";
        },
        10000))
        << lastHeld (rig).toStdString();

    ASSERT_TRUE (guitest::run ({ "xdotool", "keyup", "a", "keyup", "e", "keyup", "g" }));
    EXPECT_TRUE (guitest::pumpUntil (
        [&]
        {
            blocks.run();
            return lastHeld (rig) == "[]";
        },
        10000))
        << lastHeld (rig).toStdString();
}

TEST (KeyboardGui, ActivatingTheWindowUnderAWindowManagerLetsTypedKeysPlay)
{
    guitest::Spawned wm ({ "/usr/bin/openbox", "--sm-disable" });
    guitest::pump (500);
    EditorWindowRig rig;
    ASSERT_TRUE (rig.waitForReady());
    BlockRunner blocks (rig.proc);
#if TAROVIN_INSTRUMENT
    rig.proc.setListen (0);
#endif
    rig.evaluate ("window.__JUCE__.backend.addEventListener('toUi', m => {"
                  "  if (m.type === 'tick') window.lastHeld = JSON.stringify(m.held); }); 1");

    // Another window takes the focus, then the plug-in's window is activated without a click.
    juce::DocumentWindow other ("Other", juce::Colours::grey, 0);
    other.setUsingNativeTitleBar (true);
    other.setBounds (1400, 20, 200, 200);
    other.setVisible (true);
    guitest::pump (500);
    ASSERT_TRUE (guitest::processAlive (wm.pid())) << "openbox did not start";
    const auto otherId = (unsigned long) (juce::pointer_sized_uint) other.getWindowHandle();
    const auto ownId = (unsigned long) (juce::pointer_sized_uint) rig.window->getWindowHandle();
    ASSERT_NE (otherId, 0ul);
    ASSERT_NE (ownId, 0ul);
    ASSERT_TRUE (guitest::run ({ "xdotool", "windowactivate", "--sync", juce::String ((juce::int64) otherId) }));
    guitest::pump (300);
    ASSERT_FALSE ((bool) rig.evaluate ("document.hasFocus()"));
    ASSERT_TRUE (guitest::run ({ "xdotool", "windowactivate", "--sync", juce::String ((juce::int64) ownId) }));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return (bool) rig.evaluate ("document.hasFocus()"); }, 10000))
        << "the page never got the keyboard focus on activation";

    ASSERT_TRUE (guitest::run ({ "xdotool", "keydown", "a", "keydown", "w" }));
    EXPECT_TRUE (guitest::pumpUntil (
        [&]
        {
            blocks.run();
            return lastHeld (rig) == "[60,61]";
        },
        10000))
        << lastHeld (rig).toStdString();
    ASSERT_TRUE (guitest::run ({ "xdotool", "keyup", "a", "keyup", "w" }));
    EXPECT_TRUE (guitest::pumpUntil (
        [&]
        {
            blocks.run();
            return lastHeld (rig) == "[]";
        },
        10000));
}
