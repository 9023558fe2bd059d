/*
 * Checks the status messages the editor sends to its page: "init", which carries the whole state,
 * and "tick", which carries what is playing. Tests set fields of the processor directly, then
 * either deliver "ready", which is answered with "init", or call the timer by hand, which produces
 * a "tick". Change counters on the processor make the next timer call add more, such as a fresh
 * "init" after a state is restored. The rig keeps what reached the page in emitted, and that list
 * grows until a test clears it, so the order of calls decides what the expected lists hold.
 */
#include "CommandRig.h"

TEST (Status, InitCarriesEveryKeyInOrderForThisEdition)
{
    CommandRig rig;
    rig.editor->setSize (1500, 900);
    rig.proc.sound.store (2);
    rig.proc.volume.store (1.25f);
    rig.proc.listen.store (0);
    rig.proc.everyBeat.store (1);
    // Given out of order on purpose: the text read back below is "0:9,7:4", so the pairs are
    // sorted by their first number and not kept as typed.
    rig.proc.setScFix ("7:4,0:9");
    rig.proc.setSpotFix ("3:60");

    rig.command (R"({"type":"ready"})");
    ASSERT_EQ (rig.types(), juce::StringArray ("init"));
    const auto init = rig.sent ("init")[0];

    // The comparison covers order as well as names, so adding, dropping or moving a key in "init"
    // fails here. "type" comes last, after the content of the message.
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
    // A juce::var converts silently between number, bool and text, so the cast on the next line
    // would also accept 1 or 0. The kind is therefore checked on its own.
    EXPECT_TRUE (init["instrument"].isBool());
    EXPECT_EQ ((bool) init["instrument"], edition::isInstrument);
    EXPECT_EQ (init["version"].toString(), "1.1.2");
    EXPECT_TRUE (init["build"].toString().matchesWildcard ("??? ?? ???? ??:??:??", false));
    EXPECT_EQ ((int) init["w"], 1500);
    EXPECT_EQ ((int) init["h"], 900);
    EXPECT_EQ ((int) init["sound"], 2);
    EXPECT_TRUE (init["volume"].isDouble());
    EXPECT_DOUBLE_EQ ((double) init["volume"], 1.25);
    EXPECT_EQ ((int) init["listen"], 0);
    EXPECT_EQ ((int) init["everyBeat"], 1);
    EXPECT_EQ (init["scFix"].toString(), "0:9,7:4");
    EXPECT_EQ (init["scSpot"].toString(), "3:60");
    EXPECT_EQ (init["heard"].toString(), ""); // nothing has filled the heard table
    EXPECT_TRUE (init["lovedDir"].toString().endsWith ("Duskvane/Tarovin/Loved"));
    EXPECT_EQ (init["presets"].toString(), "[]"); // no presets file
    EXPECT_EQ (init["last"].toString(), "");
}

TEST (Status, InitReportsTheHeardTimelineWithEarlierPlaysMarked)
{
    CommandRig rig;
    rig.proc.heardGeneration.store (4);
    rig.proc.heard[0].store (9);
    rig.proc.heardGen[0].store (4);
    rig.proc.heard[2].store (14);
    rig.proc.heardGen[2].store (3);
    rig.command (R"({"type":"ready"})");
    // Slot 0 was stored in generation 4, the current one, so it is plain "9". Slot 1 is empty and
    // leaves nothing between the commas. Slot 2 is from generation 3, so its 14 gets the "~". The
    // empty slots after it add no commas.
    EXPECT_EQ (rig.sent ("init").at (0)["heard"].toString(), "9,,~14");

    // The timeline just sent is not sent again with the next tick.
    rig.page->emitted.clear();
    rig.editor->timerCallback();
    EXPECT_FALSE (rig.sent ("tick").at (0).hasProperty ("heard"));
}

TEST (Status, TickKeysDependOnTheEdition)
{
    CommandRig rig;
    rig.ready();
    // Without this step the tick would have no "heard" even for the instrument, because the
    // timeline is sent only after its counter has moved.
    rig.proc.heardChangeCount.fetch_add (1); // the instrument adds "heard" for this
    rig.editor->timerCallback();
    const auto tick = rig.sent ("tick").at (0);

    juce::StringArray expected { "tick", "sig",     "running", "host", "bpm", "bpmOk",
                                 "slot", "pending", "key",     "now",  "vl",  "held" };
    if (edition::isInstrument)
        expected.addArray ({ "sc", "hb", "heard" });
    // Added after the edition's own keys because "type" closes the message in both editions, and
    // keysOf keeps the order.
    expected.add ("type");
    EXPECT_EQ (keysOf (tick), expected);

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
        EXPECT_TRUE (tick["sc"]["conf"].isDouble() && tick["sc"]["connected"].isBool());
    }
}

TEST (Status, TickValuesAndKinds)
{
    CommandRig rig;
    rig.ready();
    rig.proc.position.store (960.5);
    rig.proc.sigNumerator.store (7);
    rig.proc.sigDenominator.store (8);
    rig.proc.running.store (5); // any non-zero value is true
    rig.proc.hostBpm.store (97.25);
    rig.proc.slotPending.store (-1);
    rig.proc.keyWord.store (0xAB5);
    // The sum is 65536 + 512 + 1 = 66049, and the page has to receive that same number, unsplit,
    // as "vl".
    rig.proc.voicingWord.store (65536 + 256 * 2 + 1);
    rig.editor->timerCallback();
    auto tick = rig.sent ("tick").at (0);

    EXPECT_TRUE (tick["tick"].isDouble());
    EXPECT_DOUBLE_EQ ((double) tick["tick"], 960.5);
    EXPECT_EQ (tick["sig"].toString(), "7/8");
    EXPECT_TRUE (tick["running"].isBool() && (bool) tick["running"]);
    EXPECT_TRUE (tick["host"].isBool() && ! (bool) tick["host"]);
    EXPECT_DOUBLE_EQ ((double) tick["bpm"], 97.25);
    EXPECT_EQ ((int) tick["pending"], -1);
    EXPECT_EQ ((int) tick["key"], 0xAB5);
    EXPECT_EQ ((int) tick["vl"], 65536 + 513);
    EXPECT_EQ (tick["held"].size(), 0); // an empty chord set is an empty array
    EXPECT_TRUE (tick["held"].isArray());

    // The two 64-bit words hold 128 notes: bit b of word w is note 64 * w + b. Bits 0 and 63 of
    // word 0 give 0 and 63, the same bits of word 1 give 64 and 127. The ull suffix matters, since
    // an int cannot be shifted by 63.
    rig.proc.chordNotes[0].store ((1ull << 0) | (1ull << 63));
    rig.proc.chordNotes[1].store ((1ull << 0) | (1ull << 63));
    rig.page->emitted.clear();
    rig.editor->timerCallback();
    tick = rig.sent ("tick").at (0);
    EXPECT_EQ (*tick["held"].getArray(), juce::Array<juce::var> ({ 0, 63, 64, 127 }));
}

TEST (Status, RestoreWhileOpenSendsInitBeforeTheNextTick)
{
    CommandRig rig;
    rig.ready();
    rig.editor->timerCallback();

    // Another instance's state, with its own settings and page state.
    TarovinProcessor other;
    other.sound.store (3);
    other.setScFix ("2:5");
    // The page state is itself JSON text inside a string, hence the escaped quotes. It must come
    // back in "init" as the same text, not as a parsed object.
    other.applySync (juce::JSON::parse (R"({"ui":"{\"restored\":1}"})"));
    juce::MemoryBlock state;
    other.getStateInformation (state);

    rig.proc.setStateInformation (state.getData(), (int) state.getSize());
    rig.editor->timerCallback();
    rig.editor->timerCallback();

    // The first "tick" is from before the restore. The next timer call sends "init" ahead of its
    // own "tick", and the one after that sends only a "tick", so one restore gives one "init".
    EXPECT_EQ (rig.types(), juce::StringArray ({ "tick", "init", "tick", "tick" }));
    const auto init = rig.sent ("init").at (0);
    EXPECT_EQ (init["ui"].toString(), "{\"restored\":1}");
    EXPECT_EQ ((int) init["sound"], 3);
    EXPECT_EQ (init["scFix"].toString(), "2:5");

    // An unreadable state changes nothing, so no "init" follows it.
    rig.page->emitted.clear();
    rig.proc.setStateInformation ("x", 1);
    rig.editor->timerCallback();
    EXPECT_EQ (rig.types(), juce::StringArray ({ "tick" })); // not an object: syncCount unchanged
}

TEST (Status, MessagesDroppedWhileHiddenAreNotSentLater)
{
    CommandRig rig;
    rig.ready();
    rig.proc.heardChangeCount.fetch_add (1);
    rig.proc.syncCount.fetch_add (1);
    // Together with the two counters above, this gives the next timer call three extra things to
    // report.
    rig.proc.capture.beginWrite();
    rig.proc.capture.setRelaxed (rig.proc.capture.count, 1);
    rig.proc.capture.endWrite();

    rig.page->component.setVisible (false);
    rig.editor->timerCallback(); // builds init, tick (with heard) and capture, drops them
    EXPECT_TRUE (rig.page->emitted.empty());

    rig.page->component.setVisible (true);
    rig.editor->timerCallback();
    // The editor notes a change as handled when it builds the message, not when the page receives
    // it. A page that was hidden therefore misses these changes for good, unless it asks again
    // with "ready".
    EXPECT_EQ (rig.types(), juce::StringArray ("tick")); // no init, no capture
    EXPECT_FALSE (rig.sent ("tick").at (0).hasProperty ("heard"));
}

TEST (Status, FixesFromThePageComeBackInInitAfterASaveAndRestore)
{
    // Texts as the page writes them: ascending, every pair in range, spot 60 plays as heard.
    const std::string scFix = "0:46,2:9,59:0", scSpot = "0:5,3:60,1023:24";
    CommandRig rig;
    rig.ready();
    // deliverText takes the whole envelope with "id" and "value", while command is given only the
    // inner message. The fix texts hold just digits, colons and commas, so they can be pasted into
    // the JSON without escaping.
    rig.page->deliverText (R"({"id":"fromUi","value":{"type":"scFix","value":")" + scFix + R"("}})");
    rig.page->deliverText (R"({"id":"fromUi","value":{"type":"scSpot","value":")" + scSpot + R"("}})");
    EXPECT_TRUE (rig.page->emitted.empty()); // neither command answers

    juce::MemoryBlock state;
    rig.proc.getStateInformation (state);

    // The project is opened again: a new instance, a new window.
    CommandRig reopened;
    // The state is set before "ready", as when a host loads a project and then opens the window,
    // so the first "init" must already carry it.
    reopened.proc.setStateInformation (state.getData(), (int) state.getSize());
    reopened.command (R"({"type":"ready"})");
    const auto init = reopened.sent ("init").at (0);
    EXPECT_EQ (init["scFix"].toString().toStdString(), scFix);
    EXPECT_EQ (init["scSpot"].toString().toStdString(), scSpot);

    // Clearing from the page is kept too.
    reopened.page->deliverText (R"({"id":"fromUi","value":{"type":"scSpot","value":""}})");
    reopened.proc.getStateInformation (state);
    CommandRig third;
    third.proc.setStateInformation (state.getData(), (int) state.getSize());
    third.command (R"({"type":"ready"})");
    // An empty text has to be saved as a real value: were it skipped on saving or loading, the old
    // spots could return. The other fix text must survive this second round trip unchanged.
    EXPECT_EQ (third.sent ("init").at (0)["scSpot"].toString(), "");
    EXPECT_EQ (third.sent ("init").at (0)["scFix"].toString().toStdString(), scFix);
}
