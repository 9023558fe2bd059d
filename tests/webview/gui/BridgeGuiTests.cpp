// The web-view layer with the real helper under Xvfb: a test page of our own, served
// from memory, echoes what it is sent.

#include "GuiSupport.h"
#include "WebView/WebBrowserComponent.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace
{
// The first script runs in the head and notes whether the bridge is there already. The page
// registers "echo", adds and removes a listener for "dropped", and sends "ready" last, so whoever
// has seen "ready" can count on "echo" being answered. The border style it reports comes from
// extra.css alone, which shows whether the linked sheet was applied.
constexpr const char* testPage = R"HTML(<!doctype html><html><head><meta charset="utf-8">
<script>window.bridgeBeforePageScripts = typeof window.__JUCE__ === 'object' && !!window.__JUCE__.backend;</script>
<style>body{margin:0;background:#1f5f8b;color:#fff;font:28px sans-serif}input{font-size:28px;margin:20px}</style>
<link rel="stylesheet" href="extra.css"></head><body>
<h1>Bridge test</h1><p>Text to make the picture busy: 0123456789 abcdefghijklmnopqrstuvwxyz</p>
<input id="field" autocomplete="off">
<a id="out" href="https://example.com/">outside</a>
<script>
const b = window.__JUCE__.backend;
b.addEventListener('echo', v => b.emitEvent('echoed', v));
const h = b.addEventListener('dropped', v => b.emitEvent('echoed', 'must not arrive'));
b.removeEventListener(h);
b.emitEvent('fromUi', { type: 'ready', early: window.bridgeBeforePageScripts,
                        css: getComputedStyle(document.body).borderTopStyle });
</script></body></html>)HTML";

// Copies the bytes of the text without a terminating zero; the size of data is the only mark of
// where it ends.
webview::Resource textResource (const std::string& text, const char* mime)
{
    webview::Resource r;
    r.data.resize (text.size());
    std::memcpy (r.data.data(), text.data(), text.size());
    r.mimeType = mime;
    return r;
}

// Talks at once on every side of "ready", as the plug-in's page does: its first large
// message follows "ready" straight away, and the listener it needs is in place first.
constexpr const char* eagerPage = R"HTML(<!doctype html><html><head><meta charset="utf-8">
<link rel="stylesheet" href="extra.css"></head><body><script>
const b = window.__JUCE__.backend;
b.addEventListener('echo', v => b.emitEvent('echoed', String(v).length));
b.emitEvent('fromUi', { type: 'ready' });
b.emitEvent('echoed', 'x'.repeat(3 * 1024 * 1024));
</script></body></html>)HTML";

/** A window holding one web view on the test page, with everything the page emits recorded. */
struct BridgeRig
{
    // The callbacks below capture this, so a rig has to stay where it was built. Messages are only
    // recorded here; a test reads them after pumping.
    explicit BridgeRig (const char* page = testPage)
        : pageText (page)
    {
        auto options = webview::Options {}
                           .withNativeIntegrationEnabled()
                           .withKeepPageLoadedWhenBrowserIsHidden()
                           .withResourceProvider (
                               [this] (const juce::String& path) -> std::optional<webview::Resource>
                               {
                                   // Recorded before the path is looked at, so requests that get
                                   // no resource are listed too.
                                   requested.add (path);
                                   if (path == "/")
                                       return textResource (pageText, "text/html");
                                   if (path == "/extra.css")
                                       return textResource ("body{border-top:3px dashed #fff}", "text/css");
                                   return std::nullopt;
                               })
                           .withEventListener ("fromUi",
                                               [this] (const juce::var& v)
                                               {
                                                   // Stored before the hook runs, so onFromUi already
                                                   // finds the message in fromUi.
                                                   fromUi.push_back (v);
                                                   if (onFromUi)
                                                       onFromUi();
                                               })
                           .withEventListener ("echoed", [this] (const juce::var& v) { echoed.push_back (v); });

        browser = std::make_unique<webview::WebBrowserComponent> (options);
        browser->onPageLoaded = [this] (const juce::String& url) { loaded.add (url); };
        browser->onNavigationRefused = [this] (const juce::String& url) { refused.add (url); };

        window = std::make_unique<juce::DocumentWindow> ("web view test", juce::Colours::black, 0);
        window->setUsingNativeTitleBar (true);
        // The window only refers to the browser, which stays owned by the rig.
        window->setContentNonOwned (browser.get(), false);
        window->setBounds (60, 60, 900, 640);
        window->setVisible (true);
        window->toFront (true);

        browser->goToURL (webview::PageView::getResourceProviderRoot());
    }

    ~BridgeRig()
    {
        // The window goes first because it still refers to the browser. Both are reset here rather
        // than left to member destruction, which would destroy the recording lists before the
        // browser whose callbacks write to them.
        window = nullptr;
        browser = nullptr;
    }

    bool waitForReady (int timeoutMs = 20000)
    {
        // Any message on "fromUi" counts, which is enough because both pages send nothing but
        // "ready" there.
        return guitest::pumpUntil ([this] { return ! fromUi.empty(); }, timeoutMs);
    }

    // Turns the callback-based evaluation into a call that waits for its answer. A failure or
    // timeout comes back as a text starting with "evaluation failed: ", so a comparison that fails
    // on it prints the reason.
    juce::var evaluate (const juce::String& script, int timeoutMs = 10000)
    {
        // Shared with the callback: an answer that comes after the wait gave up lands here.
        auto result = std::make_shared<std::optional<webview::WebBrowserComponent::EvaluationResult>>();
        browser->evaluateJavascript (script, [result] (const auto& r) { *result = r; });
        guitest::pumpUntil ([&] { return result->has_value(); }, timeoutMs);
        if (! result->has_value() || ! (*result)->ok)
            return juce::var ("evaluation failed: " + (*result ? (*result)->error : juce::String ("timeout")));
        return (*result)->value;
    }

    // Points at the caller's text without copying it, and the provider reads it at each request
    // for "/", so the text must outlive the rig.
    const char* pageText;
    std::function<void()> onFromUi; // runs inside the listener, as the editor answers "ready"
    std::unique_ptr<webview::WebBrowserComponent> browser;
    std::unique_ptr<juce::DocumentWindow> window;
    std::vector<juce::var> fromUi, echoed;
    juce::StringArray loaded, refused, requested;
};
} // namespace

TEST (WebViewGui, PageLoadsFromTheRootWithTheBridgeInPlaceFirst)
{
    BridgeRig rig;
    ASSERT_FALSE (rig.browser->hasFailedToStart());
    ASSERT_TRUE (rig.waitForReady());

    EXPECT_EQ (rig.fromUi[0]["type"].toString(), "ready");
    EXPECT_TRUE ((bool) rig.fromUi[0]["early"]);           // before the page's first script
    EXPECT_EQ (rig.fromUi[0]["css"].toString(), "dashed"); // the linked sheet came from the provider
    EXPECT_TRUE (rig.requested.contains ("/") && rig.requested.contains ("/extra.css"));
    // "ready" is sent while the page is still being parsed, so the load report may follow later.
    // The result of the wait needs no check: with nothing loaded, loaded[0] is an empty string and
    // the comparison below fails.
    guitest::pumpUntil ([&] { return ! rig.loaded.isEmpty(); }, 5000);
    EXPECT_EQ (rig.loaded[0], "juce://juce.backend/");
}

TEST (WebViewGui, TextSurvivesBothWaysAndEventsKeepTheirOrder)
{
    BridgeRig rig;
    ASSERT_TRUE (rig.waitForReady());

    // Each text is awkward in its own way: quotes and backslashes, characters of several bytes
    // including one outside the 16-bit range, a closing script tag, the two Unicode separators
    // that older JavaScript took for line ends inside a string, control characters, and template
    // syntax.
    const juce::StringArray nasty {
        "quote \" and 'single' and back\\slash",
        juce::String::fromUTF8 ("Grüße, naïve café — ♪ 和音 🎹"),
        "</script><script>window.injected=1</script>",
        juce::String::fromUTF8 ("line\u2028separator\u2029paragraph"),
        "new\nline\ttab\r\x01 control",
        "${not a template} `backtick`",
    };

    for (const auto& text : nasty)
    {
        // The var made from it below takes a counted reference, so the object is freed with the
        // last var that holds it.
        auto* o = new juce::DynamicObject();
        o->setProperty ("text", text);
        rig.browser->emitEventIfBrowserIsVisible ("echo", juce::var (o));
    }
    // Sent without pumping in between, so a run of 200 events is under way at once and any swap or
    // gap shows in the numbers.
    for (int i = 0; i < 200; ++i)
        rig.browser->emitEventIfBrowserIsVisible ("echo", i);

    ASSERT_TRUE (guitest::pumpUntil ([&] { return rig.echoed.size() >= (size_t) nasty.size() + 200; }, 10000));
    // The wait above is content with more than enough echoes; this catches one that arrived twice.
    ASSERT_EQ (rig.echoed.size(), (size_t) nasty.size() + 200);
    for (int i = 0; i < nasty.size(); ++i)
        EXPECT_EQ (rig.echoed[(size_t) i]["text"].toString(), nasty[i]) << i;
    // The numbers follow the six texts, so number 0 is expected at index 6 and number 199 at index
    // 205.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ ((int) rig.echoed[(size_t) nasty.size() + (size_t) i], i);

    // Had the closing script tag in the third text been taken as markup, the script after it would
    // have set this.
    EXPECT_TRUE (rig.evaluate ("typeof window.injected").toString() == "undefined");
}

TEST (WebViewGui, TenMegabytePayloadRoundTrips)
{
    BridgeRig rig;
    ASSERT_TRUE (rig.waitForReady());

    juce::String big;
    {
        juce::MemoryOutputStream text;
        // A fixed seed gives the same text on each run, so a failure can be repeated.
        juce::Random random (7);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 10 * 1024 * 1024; ++i)
            text.writeByte (alphabet[random.nextInt (64)]);
        big = text.toString();
    }

    auto* o = new juce::DynamicObject();
    o->setProperty ("b64", big);
    rig.browser->emitEventIfBrowserIsVisible ("echo", juce::var (o));
    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! rig.echoed.empty(); }, 60000));
    EXPECT_EQ (rig.echoed[0]["b64"].toString().length(), big.length());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of ten million
    // characters.
    EXPECT_TRUE (rig.echoed[0]["b64"].toString() == big);
}

TEST (WebViewGui, NothingIsLostBetweenLoadAndReady)
{
    // The page's big message right after "ready", a big answer sent from inside the
    // "ready" listener (as the editor sends "init") and one sent when loading finishes.
    const auto big = juce::String::repeatedString ("0123456789abcdef", 2 * 1024 * 1024 / 16);
    BridgeRig rig (eagerPage);
    // Set before the first pump of this test, so that the first "ready" finds it in place.
    rig.onFromUi = [&] { rig.browser->emitEventIfBrowserIsVisible ("echo", big); };
    // Takes the place of the rig's own handler, so rig.loaded stays empty in this test.
    rig.browser->onPageLoaded = [&] (const juce::String&)
    { rig.browser->emitEventIfBrowserIsVisible ("echo", "loaded"); };

    ASSERT_TRUE (guitest::pumpUntil ([&] { return rig.echoed.size() >= 3; }, 30000))
        << rig.echoed.size() << " of 3 arrived";
    // The page's own message arrives as its full text of 3145728 characters, while the other two
    // are answered with lengths: 2097152 for the big one and 6 for "loaded". Their places also
    // check the order: the page's message, the answer to "ready", then the one sent on load.
    EXPECT_EQ (rig.echoed[0].toString().length(), 3 * 1024 * 1024);
    EXPECT_EQ ((int) rig.echoed[1], big.length());
    EXPECT_EQ ((int) rig.echoed[2], 6);
    // A second "ready" would mean that the page had been loaded again on the way.
    EXPECT_EQ (rig.fromUi.size(), 1u);
}

TEST (WebViewGui, HiddenViewDropsEventsInsteadOfQueueing)
{
    BridgeRig rig;
    ASSERT_TRUE (rig.waitForReady());

    // The event has to be sent between the two visibility changes with no pumping, so it meets a
    // hidden view.
    rig.browser->setVisible (false);
    rig.browser->emitEventIfBrowserIsVisible ("echo", "while hidden");
    rig.browser->setVisible (true);
    rig.browser->emitEventIfBrowserIsVisible ("echo", "shown");

    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! rig.echoed.empty(); }, 10000));
    // Leaves time for an event that was held back and delivered late, which the count below would
    // then show.
    guitest::pump (300);
    ASSERT_EQ (rig.echoed.size(), 1u);
    EXPECT_EQ (rig.echoed[0].toString(), "shown");
}

TEST (WebViewGui, NavigationStaysLockedToThePageRoot)
{
    BridgeRig rig;
    ASSERT_TRUE (rig.waitForReady());

    rig.browser->goToURL ("file:///etc/passwd");
    // Checked without pumping, so goToURL must report the refusal before it returns.
    EXPECT_TRUE (rig.refused.contains ("file:///etc/passwd"));

    // The closing 1 gives the script a plain value to return, whatever becomes of the navigation.
    rig.evaluate ("location.href = 'https://example.com/'; 1");
    // This address begins with the same characters as the root up to "backend", so a comparison
    // that left out the slash after the host would let it through.
    rig.evaluate ("location.href = 'juce://juce.backend.example/'; 1");
    // One refusal comes from goToURL and two from the page's own scripts.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return rig.refused.size() >= 3; }, 5000));
    // A navigation that was refused and yet carried out would need a moment to show in the address
    // or in a second "ready".
    guitest::pump (300);
    EXPECT_EQ (rig.evaluate ("location.href").toString(), "juce://juce.backend/");
    EXPECT_EQ (rig.fromUi.size(), 1u); // the page never reloaded
}

TEST (WebViewGui, KeyboardReachesAFieldAndThePageIsDrawn)
{
    BridgeRig rig;
    ASSERT_TRUE (rig.waitForReady());

    const auto area = rig.browser->getScreenBounds();
    // An empty or plainly filled area has very few colours, while smoothed text on the page brings
    // many shades.
    EXPECT_TRUE (guitest::pumpUntil ([&] { return guitest::distinctColoursOnScreen (area) > 8; }, 5000));

    // Click into the field the way a user would; focus travels into the page by XEmbed.
    const auto field = rig.evaluate ("(function(){const r=document.getElementById('field').getBoundingClientRect();"
                                     "return [r.left + 10, r.top + r.height / 2];})()");
    // A failed evaluation returns a text instead of the pair of coordinates, and it is printed
    // here.
    ASSERT_TRUE (field.isArray()) << field.toString();
    // The page measures from its own top left corner and xdotool from the screen's, so the view's
    // screen position is added. This takes one page pixel as one screen pixel.
    const auto x = area.getX() + (int) field[0], y = area.getY() + (int) field[1];
    ASSERT_TRUE (guitest::run ({ "xdotool", "mousemove", juce::String (x), juce::String (y), "click", "1" }));
    // Keys typed before the XEmbed focus hand-over has finished go to the outer window,
    // which takes longer on a busy machine: type once the page itself has the focus.
    ASSERT_TRUE (guitest::pumpUntil (
        [&] { return (bool) rig.evaluate ("document.hasFocus() && document.activeElement.id === 'field'"); }, 10000))
        << rig.evaluate ("[document.hasFocus(), document.activeElement.id]").toString();
    ASSERT_TRUE (guitest::run ({ "xdotool", "type", "--delay", "30", "Tarovin 42" }));

    ASSERT_TRUE (guitest::pumpUntil (
        [&] { return rig.evaluate ("document.getElementById('field').value").toString() == "Tarovin 42"; }, 5000))
        << rig.evaluate ("document.getElementById('field').value").toString();
}

TEST (WebViewGui, HelperAndItsChildrenEndWithTheComponent)
{
    // Declared outside the block so that the process numbers outlive the rig, whose destruction at
    // the end of the block is what is being tested.
    std::vector<int> processes;
    {
        BridgeRig rig;
        ASSERT_TRUE (rig.waitForReady());
        const auto helper = rig.browser->getHelperProcessId();
        ASSERT_GT (helper, 0);
        // Collected while the helper still runs: once it has ended, its children have another
        // parent and can no longer be found through it.
        processes = guitest::childProcesses (helper);
        processes.push_back (helper);
        EXPECT_GE (processes.size(), 2u); // WebKit's own processes run below the helper
    }
    EXPECT_TRUE (guitest::allGone (processes, 5000));
}

TEST (WebViewGui, AKilledHelperIsReplacedAndThePageComesBack)
{
    BridgeRig rig;
    ASSERT_TRUE (rig.waitForReady());
    const auto first = rig.browser->getHelperProcessId();
    ASSERT_GT (first, 0);

    // SIGKILL cannot be caught, so the helper gets no chance to say goodbye or tidy up.
    kill (first, SIGKILL);
    // The first "ready" came from the killed helper's page, so a second one shows that the page
    // was loaded anew.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return rig.fromUi.size() >= 2; }, 20000)) << "the page did not come back";
    EXPECT_NE (rig.browser->getHelperProcessId(), first);

    rig.browser->emitEventIfBrowserIsVisible ("echo", "after the restart");
    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! rig.echoed.empty(); }, 10000));
    EXPECT_EQ (rig.echoed.back().toString(), "after the restart");
}

TEST (WebViewGui, AStoppedHelperHoldsNothingUpAndIsReplaced)
{
    BridgeRig rig;
    ASSERT_TRUE (rig.waitForReady());
    const auto first = rig.browser->getHelperProcessId();
    ASSERT_GT (first, 0);
    // Listed before the stop, so that the end of the whole old group can be checked after the
    // replacement.
    auto processes = guitest::childProcesses (first);
    processes.push_back (first);

    ASSERT_EQ (kill (first, SIGSTOP), 0);
    // A signal may take effect a little after kill returns, and sends timed before then could
    // still find a helper that reads.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return guitest::processStopped (first); }, 5000));

    // More than the pipe holds: a send that wrote to the pipe itself would wait on the
    // stopped helper until it gave up on it.
    const juce::String big = juce::String::repeatedString ("0123456789abcdef", 3 * 1024 * 1024 / 16);
    // Only the sends are timed, with no pumping between them: three messages of 3 MiB each.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < 3; ++i)
        rig.browser->emitEventIfBrowserIsVisible ("echo", big);
    const auto took = juce::Time::getMillisecondCounterHiRes() - before;
    // A send that waited until the helper was given up on would take about the whole silence
    // limit, so half of it separates the two cases and leaves room for a slow machine.
    EXPECT_LT (took, webview::HelperProcess::silenceLimitMs / 2) << "sending waited on the stopped helper";

    // Silent for too long, it is killed with its web engine, and a new helper brings the page back.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return rig.fromUi.size() >= 2; }, 60000)) << "the page did not come back";
    EXPECT_NE (rig.browser->getHelperProcessId(), first);
    // The web engine's processes are included, as they could outlive a helper that was killed
    // alone.
    EXPECT_TRUE (guitest::allGone (processes, 10000));

    rig.browser->emitEventIfBrowserIsVisible ("echo", "after the replacement");
    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! rig.echoed.empty(); }, 10000));
    EXPECT_EQ (rig.echoed.back().toString(), "after the replacement");

    for (auto p : processes) // left only if the test failed
        if (guitest::processAlive (p))
            kill (p, SIGKILL);
}

TEST (WebViewGui, AClickedOutsideLinkOpensInTheUsersBrowserWithoutAShell)
{
    // A stand-in for xdg-open, first on PATH, writes down the arguments it was given.
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto record = folder.getFile().getChildFile ("opened.txt");
    // The script writes the number of its arguments and then each argument, all followed by a bar,
    // so a single argument u is recorded as "1|u|".
    const auto opener = folder.getFile().getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText (
        "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + record.getFullPathName() + "\"\n", false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    // Copied into a string, because the pointer from getenv may no longer hold once setenv has
    // changed the variable.
    const juce::String oldPath = juce::String::fromUTF8 (std::getenv ("PATH"));
    setenv ("PATH", (folder.getFile().getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    BridgeRig rig; // its helper inherits the PATH above
    // The helper keeps the environment it was started with, so this process can have its own PATH
    // back at once.
    setenv ("PATH", oldPath.toRawUTF8(), 1);
    ASSERT_TRUE (rig.waitForReady());

    // A shell would split this address at the space and the semicolon and run the command in the
    // brackets; passed directly, it is one argument.
    rig.evaluate ("document.getElementById('out').href = \"https://example.com/a b;$(touch x)'q\"; 1");
    const auto at = rig.evaluate ("(function(){const r=document.getElementById('out').getBoundingClientRect();"
                                  "return [r.left + 5, r.top + r.height / 2];})()");
    ASSERT_TRUE (at.isArray());
    const auto area = rig.browser->getScreenBounds();
    ASSERT_TRUE (guitest::run ({ "xdotool",
                                 "mousemove",
                                 juce::String (area.getX() + (int) at[0]),
                                 juce::String (area.getY() + (int) at[1]),
                                 "click",
                                 "1" }));

    // The shell creates the file before printf has written to it, so existence alone could mean an
    // empty record.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return record.existsAsFile() && record.getSize() > 0; }, 10000))
        << "xdg-open never ran; refused: " << rig.refused.joinIntoString (" ");
    const auto args = record.loadFileAsString();
    // Compared only up to the space, since the web engine writes some of the later characters as
    // percent codes.
    EXPECT_TRUE (args.startsWith ("1|https://example.com/a")) << args; // one argument, as given
    EXPECT_FALSE (folder.getFile().getChildFile ("x").exists());
    // The click was handed to the other program, and the view itself stayed on its page.
    EXPECT_EQ (rig.evaluate ("location.href").toString(), "juce://juce.backend/");
}
