// The plug-in's own editor, created by the processor as a host does, in a window under
// Xvfb: the embedded page loads, shakes hands and carries the editor's messages.

#include "EditorWindowRig.h"
#include "GuiSupport.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
juce::var toast (const juce::String& text)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("text", text);
    return o;
}
} // namespace

TEST (EditorGui, EmbeddedPageShakesHandsAndCarriesMessages)
{
    EditorWindowRig rig;
    ASSERT_NE (rig.browser(), nullptr);
    ASSERT_TRUE (rig.waitForReady()) << "the page never sent \"ready\"";

    EXPECT_EQ (rig.evaluate ("location.href").toString(), "juce://juce.backend/");

    rig.evaluate ("window.toasts = []; window.inits = []; window.ticks = 0;"
                  "window.__JUCE__.backend.addEventListener('toUi', m => {"
                  "  if (m.type === 'toast') toasts.push(m.text);"
                  "  if (m.type === 'init') inits.push(m);"
                  "  if (m.type === 'tick') ticks++; }); 1");

    // The timer's ticks arrive, and a host restore reaches the open page as a fresh "init".
    ASSERT_TRUE (guitest::pumpUntil ([&] { return (int) rig.evaluate ("ticks") >= 3; }, 5000));
    rig.proc.syncCount.fetch_add (1);
    ASSERT_TRUE (guitest::pumpUntil ([&] { return (int) rig.evaluate ("inits.length") == 1; }, 5000));
    EXPECT_EQ (rig.evaluate ("inits[0].version").toString(), "1.1.2");
    EXPECT_EQ ((int) rig.evaluate ("inits[0].w"), rig.editor->getWidth());

    const auto text = juce::String::fromUTF8 ("Saved \"Nächte – 夜\" to ~/Music/it's </script>\u2028here.mid");
    rig.editor->send ("toast", toast (text).getDynamicObject());
    ASSERT_TRUE (guitest::pumpUntil ([&] { return (int) rig.evaluate ("toasts.length") == 1; }, 5000));
    EXPECT_EQ (rig.evaluate ("toasts[0]").toString(), text);

    // Ten megabytes out to the page as one message, and back as the page's answer.
    juce::String big = juce::String::repeatedString ("QmFzZTY0IHRleHQgb2YgYSBmaWxl", 10 * 1024 * 1024 / 28);
    rig.editor->send ("toast", toast (big).getDynamicObject());
    ASSERT_TRUE (guitest::pumpUntil ([&] { return (int) rig.evaluate ("toasts.length") == 2; }, 60000));
    EXPECT_TRUE (rig.evaluate ("toasts[1]", 60000).toString() == big);
}

TEST (EditorGui, TypingReachesAFieldInThePageAndTheWindowIsDrawn)
{
    EditorWindowRig rig;
    ASSERT_TRUE (rig.waitForReady());

    const auto area = rig.browser()->getScreenBounds();
    EXPECT_EQ (area.getWidth(), 1240);
    EXPECT_TRUE (guitest::pumpUntil ([&] { return guitest::distinctColoursOnScreen (area) > 8; }, 5000))
        << "the window looks blank";

    const auto at =
        rig.evaluate ("(function(){const f=document.createElement('input');f.id='probe';"
                      "f.style.cssText='position:fixed;left:40px;top:40px;width:300px;height:40px;z-index:99';"
                      "document.body.appendChild(f);return [60, 60];})()");
    ASSERT_TRUE (at.isArray());
    ASSERT_TRUE (guitest::run (
        { "xdotool", "mousemove", juce::String (area.getX() + 60), juce::String (area.getY() + 60), "click", "1" }));
    // Keys typed before the focus has passed into the page go to the outer window: type
    // once the page's document has the keyboard focus and the field is its focus.
    ASSERT_TRUE (guitest::pumpUntil (
        [&] { return (bool) rig.evaluate ("document.hasFocus() && document.activeElement.id === 'probe'"); }, 10000))
        << rig.evaluate ("[document.hasFocus(), document.activeElement.id]").toString();
    ASSERT_TRUE (guitest::run ({ "xdotool", "type", "--delay", "30", "Am7 chords" }));
    EXPECT_TRUE (guitest::pumpUntil (
        [&] { return rig.evaluate ("document.getElementById('probe').value").toString() == "Am7 chords"; }, 5000))
        << rig.evaluate ("document.getElementById('probe').value").toString();
}

TEST (EditorGui, ClosingTheWindowLeavesNoHelperBehind)
{
    std::vector<int> processes;
    {
        EditorWindowRig rig;
        ASSERT_TRUE (rig.waitForReady());
        const int helper = rig.browser()->getHelperProcessId();
        processes = guitest::childProcesses (helper);
        processes.push_back (helper);
    }
    EXPECT_TRUE (guitest::allGone (processes, 5000));
}

TEST (EditorGui, ACrashedHostLeavesNoHelperBehind)
{
    // Another copy of this program opens the editor, writes down the helper's processes
    // and kills itself with SIGKILL, which no cleanup code survives; once with the helper
    // running and once with it stopped (a stopped process holds back most signals).
    for (const char* mode : { "--crash-after-ready", "--crash-with-stopped-helper" })
    {
        SCOPED_TRACE (mode);
        juce::TemporaryFile report;
        juce::ChildProcess host;
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        ASSERT_TRUE (host.start ({ self, mode, report.getFile().getFullPathName() }, 0));
        ASSERT_TRUE (host.waitForProcessToFinish (60000)) << "the host never crashed";

        std::vector<int> processes;
        for (const auto& token : juce::StringArray::fromTokens (report.getFile().loadFileAsString(), " ", ""))
            if (token.getIntValue() > 0)
                processes.push_back (token.getIntValue());
        ASSERT_FALSE (processes.empty()) << "the host wrote no report";
        EXPECT_TRUE (guitest::allGone (processes, 10000));

        for (auto p : processes) // left only if the test failed
            if (guitest::processAlive (p))
                kill (p, SIGKILL);
    }
}
