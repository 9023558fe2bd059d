/*
 * Drives the plug-in editor without a browser: a fake page view records what the editor emits, and
 * the tests play the page by delivering events and the clock by calling timerCallback by hand. The
 * expected conversation starts with the page's "ready", which is answered by "init"; after that,
 * each timer call sends a "tick", preceded by another "init" when syncCount has moved. Tests
 * change the processor's atomics directly to set up the state that these messages must carry.
 * Messages to a hidden page are dropped, and the look channel works beside this exchange under its
 * own event id.
 */
#include "FakePageView.h"
#include "Editor/PluginEditor.h"

#include <gtest/gtest.h>

namespace
{
/** A processor and an editor whose page view is the fake. */
struct EditorRig
{
    explicit EditorRig (int storedW = 1240, int storedH = 800)
    {
        // The size must be stored before reopen, because the editor picks its size from the
        // processor as it opens.
        proc.w.store (storedW);
        proc.h.store (storedH);
        reopen();
    }

    /** Closes the window, if open, and opens a new editor on the same processor. */
    void reopen()
    {
        // Assigning the new editor directly would destroy the old one only after the new one was
        // built, so two editors would briefly share the processor.
        editor.reset();
        editor = std::make_unique<TarovinEditor> (proc,
                                                  [this] (const webview::Options& o)
                                                  {
                                                      auto fake = std::make_unique<FakePageView> (o);
                                                      // Ownership of the fake leaves with the return
                                                      // value; page merely observes it and is renewed each
                                                      // time reopen runs the factory.
                                                      page = fake.get();
                                                      return fake;
                                                  });
    }

    // Members are destroyed in reverse order, so the editor goes first, while the processor it was
    // given still exists. Keep the processor declared above it.
    TarovinProcessor proc;
    FakePageView* page = nullptr;
    std::unique_ptr<TarovinEditor> editor;
};

juce::var typed (const char* type)
{
    // The object is reference counted and the returned var takes the reference, so nothing has to
    // delete it.
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", type);
    return o;
}

// Keys come back in the order they were set, which lets the tests compare order as well as
// content. Anything that isn't an object gives an empty list.
juce::StringArray keysOf (const juce::var& v)
{
    juce::StringArray keys;
    if (auto* o = v.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.add (p.name.toString());
    return keys;
}
} // namespace

TEST (Editor, OpensAtTheStoredSizeNotTheLimitsMinimum)
{
    struct Case
    {
        int storedW, storedH, expectW, expectH;
    };
    // Width and height are limited separately: 3000 comes down to 2400 while 100 goes up to 620.
    // The limited size is also written back, so the processor ends up holding 2400 by 620.
    for (auto c : { Case { 1500, 900, 1500, 900 },
                    Case { 1240, 800, 1240, 800 },
                    Case { 3000, 100, 2400, 620 },
                    Case { 900, 620, 900, 620 } })
    {
        SCOPED_TRACE (juce::String (c.storedW) + "x" + juce::String (c.storedH));
        EditorRig rig (c.storedW, c.storedH);
        EXPECT_EQ (rig.editor->getWidth(), c.expectW);
        EXPECT_EQ (rig.editor->getHeight(), c.expectH);
        EXPECT_EQ (rig.proc.w.load(), c.expectW);
        EXPECT_EQ (rig.proc.h.load(), c.expectH);
        // The page has to fill the whole editor right after opening, without waiting for a later
        // resize.
        EXPECT_EQ (rig.page->component.getBounds(), rig.editor->getLocalBounds());
    }
}

TEST (Editor, ResizeStoresTheSizeAndSendsNothing)
{
    EditorRig rig;
    rig.page->deliver ("fromUi", typed ("ready"));
    // Drops the "init" that answered "ready", so the final check sees just what the resize caused.
    rig.page->emitted.clear();

    rig.editor->setSize (1700, 1000);
    EXPECT_EQ (rig.proc.w.load(), 1700);
    EXPECT_EQ (rig.proc.h.load(), 1000);
    EXPECT_EQ (rig.page->component.getWidth(), 1700);
    EXPECT_TRUE (rig.page->emitted.empty());
}

TEST (Editor, NavigatesToTheResourceRootAndServesThePage)
{
    EditorRig rig;
    // Comparing the whole list also proves that opening navigates exactly once.
    EXPECT_EQ (rig.page->urls, juce::StringArray ("juce://juce.backend/"));
    EXPECT_TRUE (rig.page->options.getNativeIntegrationsEnabled());
    EXPECT_TRUE (rig.page->options.getKeepsPageLoadedWhenBrowserIsHidden());
    const auto page = rig.page->request ("/");
    ASSERT_TRUE (page.has_value());
    EXPECT_EQ (page->mimeType, "text/html");
    EXPECT_FALSE (rig.page->request ("/favicon.ico").has_value());
}

TEST (Editor, NothingIsSentBeforeReady)
{
    EditorRig rig;
    // The fake is visible from its construction, so the silence here comes from the missing
    // "ready" and not from a hidden page.
    for (int i = 0; i < 5; ++i)
        rig.editor->timerCallback();
    rig.page->deliver ("fromUi", typed ("Ready")); // letter case matters
    rig.page->deliver ("fromUi", juce::var());     // not an object
    rig.page->deliver ("fromUi", typed (""));
    rig.editor->timerCallback();
    EXPECT_TRUE (rig.page->emitted.empty());
    EXPECT_FALSE (rig.editor->isPageReady());
}

TEST (Editor, ReadyIsAnsweredWithInitThenTicksFollow)
{
    EditorRig rig (1500, 900);
    rig.proc.sound.store (3);
    // 1.25 is exact in binary, so widening the float to double leaves it unchanged for the
    // comparison below.
    rig.proc.volume.store (1.25f);
    {
        // The page's state as its last "sync" left it.
        juce::DynamicObject::Ptr sync = new juce::DynamicObject();
        // The state travels as a string of JSON text, not as an object. The accent and the escaped
        // quotes would show any wrong decoding or second round of escaping.
        sync->setProperty ("ui", juce::String::fromUTF8 ("{\"v\":1,\"name\":\"Café \\\"x\\\"\"}"));
        ASSERT_TRUE (rig.proc.applySync (juce::var (sync.get())));
    }

    rig.page->deliver ("fromUi", typed ("ready"));
    ASSERT_EQ (rig.page->toUiTypes(), juce::StringArray ("init"));

    const auto init = rig.page->emitted[0].second;
    // A StringArray comparison includes order, so a moved key fails here just as a missing or
    // added one does.
    EXPECT_EQ (keysOf (init),
               juce::StringArray ({ "ui",
                                    "version",
                                    "build",
                                    "w",
                                    "h",
                                    "presets",
                                    "last",
                                    "lovedDir",
                                    "instrument",
                                    "sound",
                                    "volume",
                                    "listen",
                                    "everyBeat",
                                    "scFix",
                                    "scSpot",
                                    "heard",
                                    "type" }));
    EXPECT_EQ (init["ui"].toString(), juce::String::fromUTF8 ("{\"v\":1,\"name\":\"Café \\\"x\\\"\"}"));
    EXPECT_EQ (init["version"].toString(), "1.1.2");
    // Only the shape is checked, since the value differs between builds. Each question mark takes
    // any one character, so a day padded with a space fits as well.
    EXPECT_TRUE (init["build"].toString().matchesWildcard ("??? ?? ???? ??:??:??", false));
    EXPECT_EQ ((int) init["w"], 1500);
    EXPECT_EQ ((int) init["h"], 900);
    EXPECT_EQ ((bool) init["instrument"], edition::isInstrument);
    EXPECT_EQ ((int) init["sound"], 3);
    EXPECT_DOUBLE_EQ ((double) init["volume"], 1.25);
    // The casts above would also accept a number sent as text, so the types are checked on their
    // own.
    EXPECT_TRUE (init["w"].isInt() && init["volume"].isDouble() && init["instrument"].isBool());

    rig.editor->timerCallback();
    rig.editor->timerCallback();
    EXPECT_EQ (rig.page->toUiTypes(), juce::StringArray ({ "init", "tick", "tick" }));
    for (const auto& [id, value] : rig.page->emitted)
        EXPECT_EQ (id, "toUi");
}

TEST (Editor, TickCarriesStatusInOrder)
{
    EditorRig rig;
    rig.page->deliver ("fromUi", typed ("ready"));
    rig.proc.sigNumerator.store (7);
    rig.proc.sigDenominator.store (8);
    // Each word is a mask of 64 notes. Bits 0 and 63 of the first word are notes 0 and 63; in the
    // second word they are 64 + 0 = 64 and 64 + 63 = 127. This covers both edges of each word,
    // where a wrong shift width or offset would show.
    rig.proc.chordNotes[0].store ((1ull << 0) | (1ull << 63));
    rig.proc.chordNotes[1].store ((1ull << 0) | (1ull << 63));
    rig.proc.position.store (960.5);

    rig.page->emitted.clear();
    rig.editor->timerCallback();
    ASSERT_EQ (rig.page->toUiTypes(), juce::StringArray ("tick"));
    const auto tick = rig.page->emitted[0].second;

    // The MIDI effect has no side chain: its ticks end with "held".
    juce::StringArray keys { "tick", "sig",     "running", "host", "bpm", "bpmOk",
                             "slot", "pending", "key",     "now",  "vl",  "held" };
    if (edition::isInstrument)
        keys.addArray ({ "sc", "hb" });
    // "type" closes the list in both editions, so it is added after the optional keys.
    keys.add ("type");
    EXPECT_EQ (keysOf (tick), keys);
    EXPECT_EQ (tick["sig"].toString(), "7/8");
    EXPECT_DOUBLE_EQ ((double) tick["tick"], 960.5);
    juce::Array<juce::var> held { 0, 63, 64, 127 };
    EXPECT_EQ (*tick["held"].getArray(), held);
    if (edition::isInstrument)
    {
        EXPECT_EQ (keysOf (tick["sc"]),
                   juce::StringArray ({ "connected",
                                        "signal",
                                        "root",
                                        "qual",
                                        "conf",
                                        "keyRoot",
                                        "keyMinor",
                                        "keyConf",
                                        "onsets",
                                        "groove" }));
        EXPECT_EQ (tick["sc"]["groove"].size(), 32);
    }
}

TEST (Editor, HeardTravelsOnlyWhenItChanged)
{
    if (! edition::isInstrument)
        GTEST_SKIP() << "the MIDI effect sends no heard timeline in its ticks";
    EditorRig rig;
    rig.page->deliver ("fromUi", typed ("ready"));
    rig.page->emitted.clear();

    // The first tick has no "heard" because the count hasn't moved since "init", which already
    // carried it. The count then rises once, so the second tick brings the timeline and the third
    // leaves it out again.
    rig.editor->timerCallback();
    rig.proc.heardChangeCount.fetch_add (1);
    rig.editor->timerCallback();
    rig.editor->timerCallback();

    ASSERT_EQ (rig.page->emitted.size(), 3u);
    EXPECT_FALSE (rig.page->emitted[0].second.hasProperty ("heard"));
    EXPECT_TRUE (rig.page->emitted[1].second.hasProperty ("heard"));
    EXPECT_FALSE (rig.page->emitted[2].second.hasProperty ("heard"));
}

TEST (Editor, OnlyAPlainTickMayGiveWayToTheNext)
{
    EditorRig rig;
    rig.page->deliver ("fromUi", typed ("ready"));
    rig.editor->timerCallback();
    rig.proc.heardChangeCount.fetch_add (1); // the instrument's next tick carries "heard"
    rig.editor->timerCallback();
    // A moved syncCount makes the next timer call send two messages, "init" and then "tick", which
    // is why three timer calls give five of the six entries below, together with the first "init".
    rig.proc.syncCount.fetch_add (1);
    rig.editor->timerCallback();
    rig.editor->send ("toast", new juce::DynamicObject());

    // An empty key marks a message that must arrive. A plain tick may be replaced because the next
    // one repeats its status, but "heard" is sent once per change, so replacing that tick would
    // lose it. The MIDI effect's ticks carry no "heard" and stay replaceable.
    const juce::String none, tick ("tick"), heardTick = edition::isInstrument ? none : tick;
    EXPECT_EQ (rig.page->toUiTypes(), juce::StringArray ({ "init", "tick", "tick", "init", "tick", "toast" }));
    const juce::StringArray expectedKeys { none, tick, heardTick, none, tick, none };
    // The fake adds one key per emitted message, so both lists line up entry by entry.
    EXPECT_EQ (rig.page->replaceKeys, expectedKeys);
}

TEST (Editor, RestoredStateSendsInitBeforeTheNextTick)
{
    EditorRig rig;
    rig.page->deliver ("fromUi", typed ("ready"));
    rig.editor->timerCallback();
    rig.proc.syncCount.fetch_add (1);
    // This single call sends both "init" and "tick", in that order, so the page has the restored
    // state before new status arrives. The call after it sends a tick alone, as the change has
    // been dealt with.
    rig.editor->timerCallback();
    rig.editor->timerCallback();
    EXPECT_EQ (rig.page->toUiTypes(), juce::StringArray ({ "init", "tick", "init", "tick", "tick" }));
}

TEST (Editor, HiddenPageGetsNothingAndNothingIsQueued)
{
    EditorRig rig;
    // Hidden before "ready" is delivered, so even the answering "init" is dropped.
    rig.page->component.setVisible (false);
    rig.page->deliver ("fromUi", typed ("ready"));
    rig.editor->timerCallback();
    rig.editor->send ("toast", new juce::DynamicObject());
    EXPECT_TRUE (rig.page->emitted.empty());
    // The handshake counts although its answer was lost, so ticks can resume later without another
    // "ready".
    EXPECT_TRUE (rig.editor->isPageReady());

    // Shown again: the next tick arrives, the dropped messages never do.
    rig.page->component.setVisible (true);
    rig.editor->timerCallback();
    EXPECT_EQ (rig.page->toUiTypes(), juce::StringArray ("tick"));
}

TEST (Editor, SecondReadySendsInitAgain)
{
    EditorRig rig;
    rig.page->deliver ("fromUi", typed ("ready"));
    // A page that loads again has lost its state, so a repeated "ready" must get a full "init" and
    // not be ignored as already handled.
    rig.page->deliver ("fromUi", typed ("ready"));
    EXPECT_EQ (rig.page->toUiTypes(), juce::StringArray ({ "init", "init" }));
}

TEST (PageEmitter, EmitterOutlivingThePageViewDoesNothing)
{
    webview::Options options;
    auto view = std::make_unique<FakePageView> (options);
    editorpage::PageEmitter slot;
    // The slot gets a raw pointer and doesn't own the view, so it can't notice by itself when the
    // view is destroyed.
    slot.attach (view.get());
    auto emit = slot.makeEmitter();

    emit ("dvnlook", 1);
    EXPECT_EQ (view->emitted.size(), 1u);

    // The slot must be cleared before the view is destroyed. The emitter made earlier looks
    // through the slot, so it finds nothing to call from here on.
    slot.clear();
    view.reset();
    emit ("dvnlook", 2); // would touch freed memory without the cleared slot
}

TEST (Editor, TheLookChannelAnswersALoadWithTheStoredState)
{
    EditorRig rig;
    rig.page->component.setVisible (true);
    // No "ready" comes first: a load on this channel is answered without the handshake.
    rig.page->deliver ("dvnlook", typed ("load"));

    int states = 0;
    // Counts just the "state" messages on this channel, so other traffic doesn't matter, but a
    // missing or doubled answer fails.
    for (const auto& [id, value] : rig.page->emitted)
        if (id == "dvnlook" && value.getProperty ("type", {}) == "state")
            ++states;
    EXPECT_EQ (states, 1);
}
