/*
 * Sends page commands through the fake page view and checks what they leave in the processor and
 * what the editor answers. rig.command parses JSON text and delivers it as "fromUi"; the effect is
 * then read from the processor's atomics, its saved state or the messages the page received. Plain
 * settings are stored silently, "size" answers with "resized", and "stop" and "clearChord" leave
 * flags for the audio thread. The size limit tests use deliverText instead, because there the raw
 * text of the whole message matters.
 */
#include "CommandRig.h"
#include "Common/SizeLimits.h"

#include <thread>

namespace
{
/** The "sync" text the processor keeps for its state, as getStateInformation stores it. */
std::string storedSync (TarovinProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return juce::JSON::parse (juce::String::fromUTF8 ((const char*) block.getData()))["sync"].toString().toStdString();
}

/** The page's own state text, as the next "init" hands it back. */
std::string pageText (const TarovinProcessor& p) { return p.pageState().toStdString(); }

// expected is a double so that one table type serves int, float and switch fields alike.
struct FieldCase
{
    const char* command;
    double expected;
};

/** Each command, sent to a processor whose field holds a value no case expects, stores
    the clamped or defaulted value. */
void expectStores (const char* field,
                   std::function<void (TarovinProcessor&)> spoil,
                   std::function<double (const TarovinProcessor&)> read,
                   std::initializer_list<FieldCase> cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (field) + " " + c.command);
        // A new rig for each case keeps one command's result from hiding the failure of the next.
        CommandRig rig;
        // The spoiled value lies outside the expected ones, so a command that stores nothing fails
        // even where the field's initial value would have matched.
        spoil (rig.proc);
        rig.command (c.command);
        EXPECT_NEAR (read (rig.proc), c.expected, 1e-6);
        EXPECT_TRUE (rig.page->emitted.empty()); // these commands never answer
    }
}
} // namespace

TEST (Commands, SoundIsClampedToTheFiveSounds)
{
    // The value is converted first, then limited to 0 to 4: 2.9 is cut to 2 and the text "3"
    // counts as 3. 1e300 has to end at the top, which a cast to int before the clamp could not
    // guarantee, since a double out of int's range has no defined int value.
    expectStores (
        "sound",
        [] (TarovinProcessor& p) { p.sound.store (-99); },
        [] (const TarovinProcessor& p) { return (double) p.sound.load(); },
        { { R"({"type":"sound","value":7})", 4 },
          { R"({"type":"sound","value":-2})", 0 },
          { R"({"type":"sound"})", 0 },
          { R"({"type":"sound","value":2.9})", 2 },
          { R"({"type":"sound","value":"3"})", 3 },
          { R"({"type":"sound","value":1e300})", 4 },
          { R"({"type":"sound","value":[2]})", 0 } });
}

TEST (Commands, VolumeIsClampedAndDefaultsToPointEight)
{
    // A missing value and an unreadable one differ: without "value" the default 0.8 applies, while
    // "nonsense" converts to 0 and mutes.
    expectStores (
        "volume",
        [] (TarovinProcessor& p) { p.volume.store (-9.0f); },
        [] (const TarovinProcessor& p) { return (double) p.volume.load(); },
        { { R"({"type":"volume","value":2})", 1.5 },
          { R"({"type":"volume"})", 0.8f },
          { R"({"type":"volume","value":-1})", 0 },
          { R"({"type":"volume","value":"0.25"})", 0.25 },
          { R"({"type":"volume","value":"nonsense"})", 0 } });
}

TEST (Commands, SwitchesCutTheValueBeforeTheTest)
{
    // A missing value switches listen on, unlike the two switches below. 0.5 is cut to 0 and so is
    // off, -3 is off because only values above zero count as on, and "2" is stored as 1, not as 2.
    expectStores (
        "listen",
        [] (TarovinProcessor& p) { p.listen.store (-5); },
        [] (const TarovinProcessor& p) { return (double) p.listen.load(); },
        { { R"({"type":"listen"})", 1 },
          { R"({"type":"listen","value":0})", 0 },
          { R"({"type":"listen","value":0.5})", 0 },
          { R"({"type":"listen","value":-3})", 0 },
          { R"({"type":"listen","value":"2"})", 1 },
          { R"({"type":"listen","value":true})", 1 } });

    // 1e12 doesn't fit in an int, yet must still read as on.
    expectStores (
        "everyBeat",
        [] (TarovinProcessor& p) { p.everyBeat.store (-5); },
        [] (const TarovinProcessor& p) { return (double) p.everyBeat.load(); },
        { { R"({"type":"everyBeat"})", 0 },
          { R"({"type":"everyBeat","value":0.5})", 0 },
          { R"({"type":"everyBeat","value":1})", 1 },
          { R"({"type":"everyBeat","value":1e12})", 1 } });

    // This command carries its flag in "on", not in "value".
    expectStores (
        "audition",
        [] (TarovinProcessor& p) { p.auditionOn.store (-5); },
        [] (const TarovinProcessor& p) { return (double) p.auditionOn.load(); },
        { { R"({"type":"audition"})", 0 },
          { R"({"type":"audition","on":true})", 1 },
          { R"({"type":"audition","on":false})", 0 },
          { R"({"type":"audition","on":1})", 1 } });
}

TEST (Commands, ListenReportsLatencyOnlyInTheInstrument)
{
    CommandRig rig;
    rig.proc.prepareToPlay (48000.0, 256);
    // The latency is one second, 48000 samples at this rate. It is expected before any "listen"
    // command, so a new processor starts out listening.
    const int listening = edition::isInstrument ? 48000 : 0;
    EXPECT_EQ (rig.proc.getLatencySamples(), listening);

    rig.command (R"({"type":"listen","value":0})");
    EXPECT_EQ (rig.proc.getLatencySamples(), 0);
    EXPECT_EQ ((int) juce::JSON::parse (stateText (rig.proc))["listen"], 0); // the saved state carries the flag

    rig.command (R"({"type":"listen","value":1})");
    EXPECT_EQ (rig.proc.getLatencySamples(), listening);
    EXPECT_EQ ((int) juce::JSON::parse (stateText (rig.proc))["listen"], 1);
}

TEST (Commands, UnknownOrMissingTypeChangesNothingAndSendsNothing)
{
    CommandRig rig;
    rig.ready();
    // Switched on so that a message wrongly taken for "stop" would be noticed: it would turn this
    // off.
    rig.proc.auditionOn.store (1);
    const auto before = stateText (rig.proc);

    // Near misses of real commands: wrong case, a leading space, a type that is not text, and JSON
    // that is no object at all. Names are matched exactly.
    for (const char* json : { R"({"type":"Sound","value":3})",
                              R"({"type":"STOP"})",
                              R"({"type":" size"})",
                              R"({"value":3})",
                              R"({"type":5,"value":3})",
                              R"({"type":null})",
                              R"(["stop"])",
                              R"("stop")",
                              R"(42)",
                              "" })
    {
        SCOPED_TRACE (json);
        rig.command (json);
    }
    rig.command (juce::var());

    EXPECT_EQ (stateText (rig.proc), before);
    // These are checked one by one because a request flag or the audition need not show up in the
    // saved state.
    EXPECT_EQ (rig.proc.auditionOn.load(), 1);
    EXPECT_EQ (rig.proc.stopRequest.load(), 0);
    EXPECT_EQ (rig.proc.clearChordRequest.load(), 0);
    EXPECT_TRUE (rig.page->emitted.empty());
}

TEST (Commands, RequestsAreLeftForTheAudioThread)
{
    CommandRig rig;
    rig.command (R"({"type":"clearChord"})");
    // No audio block runs in this test, so the flag stays at 1, as the audio thread would find it.
    EXPECT_EQ (rig.proc.clearChordRequest.load(), 1);

    rig.proc.auditionOn.store (1);
    // Both words are filled, so clearing just one of them would fail.
    rig.proc.uiChord[0].store (~uint64_t { 0 });
    rig.proc.uiChord[1].store (1);
    rig.command (R"({"type":"stop"})");
    EXPECT_EQ (rig.proc.auditionOn.load(), 0);
    EXPECT_EQ (rig.proc.uiChord[0].load(), 0u);
    EXPECT_EQ (rig.proc.uiChord[1].load(), 0u);
    EXPECT_EQ (rig.proc.stopRequest.load(), 1);
}

TEST (Commands, StopIsSeenOnlyAfterAuditionAndPageChordAreOff)
{
    // The audio thread takes the stop request like this; when it sees the request,
    // the page chord and audition must already be gone, or it could start again.
    CommandRig rig;
    std::atomic<bool> finished { false };
    std::atomic<int> early { 0 }, taken { 0 };

    std::thread audio (
        [&]
        {
            while (! finished.load())
            {
                if (rig.proc.stopRequest.load() == 1)
                {
                    // Read before taking it: the next round starts only once it is taken.
                    if (rig.proc.auditionOn.load() != 0 || rig.proc.uiChord[0].load() != 0
                        || rig.proc.uiChord[1].load() != 0)
                        early.fetch_add (1);
                    rig.proc.stopRequest.exchange (0);
                    taken.fetch_add (1);
                }
            }
        });

    constexpr int rounds = 2000;
    for (int i = 0; i < rounds; ++i)
    {
        // The fields may be set again only once the last request is taken. Otherwise the audio
        // thread could see the new values beside the old request and count them as early, or two
        // stops could merge into one and leave taken short of rounds.
        while (rig.proc.stopRequest.load() != 0)
            std::this_thread::yield();
        rig.proc.auditionOn.store (1);
        rig.proc.uiChord[0].store (1);
        rig.proc.uiChord[1].store (1);
        rig.command (R"({"type":"stop"})");
    }
    // The last request has to be taken before finished is set; otherwise the thread could leave
    // its loop with that request still waiting, and taken would end at 1999.
    while (rig.proc.stopRequest.load() != 0)
        std::this_thread::yield();
    finished.store (true);
    // The join also waits for the last taken.fetch_add, which comes after the exchange that ends
    // the wait above.
    audio.join();

    // Shows that each round was really observed; an early count of 0 alone would also hold if the
    // thread had seen nothing.
    EXPECT_EQ (taken.load(), rounds);
    EXPECT_EQ (early.load(), 0);
}

TEST (Commands, SizeClampsAndAlwaysAnswers)
{
    struct Case
    {
        const char* command;
        int w, h;
    };
    // Width is kept within 900 to 2400 and height within 620 to 1600, with 1240 by 800 for missing
    // values. Fractions are cut, not rounded: 1999.9 gives 1999. true counts as 1 and so ends at
    // the minimum height of 620.
    for (const auto& c : { Case { R"({"type":"size","w":100,"h":5000})", 900, 1600 },
                           Case { R"({"type":"size"})", 1240, 800 },
                           Case { R"({"type":"size","w":"1500.7","h":true})", 1500, 620 },
                           Case { R"({"type":"size","w":1e300,"h":-1e300})", 2400, 620 },
                           Case { R"({"type":"size","w":1999.9,"h":1000})", 1999, 1000 } })
    {
        SCOPED_TRACE (c.command);
        CommandRig rig;
        // No case ends at 1000 by 700, so each one needs a real resize.
        rig.editor->setSize (1000, 700);
        rig.command (c.command);

        EXPECT_EQ (rig.editor->getWidth(), c.w);
        EXPECT_EQ (rig.editor->getHeight(), c.h);
        EXPECT_EQ (rig.proc.w.load(), c.w);
        EXPECT_EQ (rig.proc.h.load(), c.h);

        // Exactly one message: the resize itself must not cause a second answer.
        ASSERT_EQ (rig.types(), juce::StringArray ("resized"));
        const auto answer = rig.sent ("resized")[0];
        EXPECT_EQ (keysOf (answer), juce::StringArray ({ "w", "h", "type" }));
        // The types are checked before the casts below, which would also accept a double or a
        // text.
        EXPECT_TRUE (answer["w"].isInt() && answer["h"].isInt());
        EXPECT_EQ ((int) answer["w"], c.w);
        EXPECT_EQ ((int) answer["h"], c.h);
    }
}

TEST (Commands, SizeAtTheCurrentSizeAnswersWithoutResizing)
{
    CommandRig rig;
    rig.editor->setSize (1300, 900);
    rig.proc.w.store (1); // a resize would store the size again
    rig.command (R"({"type":"size","w":1300,"h":900})");
    EXPECT_EQ (rig.proc.w.load(), 1);
    // The page gets its answer even though nothing was resized.
    ASSERT_EQ (rig.sent ("resized").size(), 1u);
    EXPECT_EQ ((int) rig.sent ("resized")[0]["w"], 1300);
}

TEST (Commands, FixTextsReachTheProcessorTables)
{
    struct Case
    {
        const char* command;
        const char* scFix;
        const char* scSpot;
    };
    // Entries outside a table's range are dropped while the rest of the text is kept: "70:1" goes
    // and "3:9" stays, "1024:1" goes and "1023:60" stays. A missing value or a plain number
    // empties the table.
    for (const auto& c : { Case { R"({"type":"scFix","value":"3:9,70:1"})", "3:9", "" },
                           Case { R"({"type":"scFix"})", "", "" },
                           Case { R"({"type":"scSpot","value":"1023:60,1024:1"})", "", "1023:60" },
                           Case { R"({"type":"scSpot","value":12})", "", "" } })
    {
        SCOPED_TRACE (c.command);
        CommandRig rig;
        // Both tables start filled. That shows that a command replaces its table instead of
        // merging into it ("1:2" is gone after "3:9") and that it leaves the other one alone.
        rig.proc.setScFix ("1:2");
        rig.proc.setSpotFix ("5:6");
        rig.command (c.command);
        // Each case is compared only in the column of its own table; the other table has to keep
        // the text set above.
        const bool isScFix = juce::String (c.command).contains ("scFix");
        EXPECT_EQ (rig.proc.scFixString(), isScFix ? c.scFix : "1:2");
        EXPECT_EQ (rig.proc.spotFixString(), isScFix ? "5:6" : c.scSpot);
    }
}

TEST (Commands, UiChordTakesOnlyAnArray)
{
    struct Case
    {
        const char* command;
        uint64_t low, high;
    };
    // The first word holds notes 0 to 63 and the second 64 to 127, one bit a note. So 60 is bit 60
    // of the low word, 64 and 67 are bits 0 and 3 of the high word, and 127 is its bit 63.
    for (const auto& c : { Case { R"({"type":"uiChord","notes":[60,64,67]})", 1ull << 60, (1ull << 0) | (1ull << 3) },
                           Case { R"({"type":"uiChord","notes":[0,127]})", 1, 1ull << 63 },
                           Case { R"({"type":"uiChord"})", 0, 0 },
                           Case { R"({"type":"uiChord","notes":"60"})", 0, 0 },
                           Case { R"({"type":"uiChord","notes":{"0":60}})", 0, 0 } })
    {
        SCOPED_TRACE (c.command);
        CommandRig rig;
        // Starting with notes held shows that anything but an array clears the chord rather than
        // leaving it as it was.
        rig.proc.uiChord[0].store (0xff);
        rig.proc.uiChord[1].store (0xff);
        rig.command (c.command);
        EXPECT_EQ (rig.proc.uiChord[0].load(), c.low);
        EXPECT_EQ (rig.proc.uiChord[1].load(), c.high);
    }
}

TEST (Commands, SyncHandsTheDataOverAndInitReturnsThePageState)
{
    CommandRig rig;
    // "ui" is a text that happens to contain JSON. It has to come back character for character,
    // not as a parsed object.
    rig.command (R"({"type":"sync","data":{"ui":"{\"v\":7}","playing":3}})");
    EXPECT_EQ (rig.proc.appliedSettings().playing, 3);

    // Sent directly, because rig.ready() would clear the "init" answer that is checked next.
    rig.command (R"({"type":"ready"})");
    ASSERT_EQ (rig.sent ("init").size(), 1u);
    EXPECT_EQ (rig.sent ("init")[0]["ui"].toString(), "{\"v\":7}");

    // Without "data" the empty message applies: the defaults come back.
    rig.command (R"({"type":"sync"})");
    // Going from 3 back to 0 shows that the message was applied and not ignored.
    EXPECT_EQ (rig.proc.appliedSettings().playing, 0);
}

TEST (Commands, HeardClearEmptiesTheTimelineForTheNextMessage)
{
    CommandRig rig;
    for (int i : { 0, 5, 1023 })
        rig.proc.heard[(size_t) i].store (9);
    rig.ready();
    // This tick goes out while the entries are still filled, so the one after the clear has to
    // report the change to empty.
    rig.editor->timerCallback();
    rig.page->emitted.clear();

    rig.command (R"({"type":"scHeardClear"})");
    for (const auto& entry : rig.proc.heard)
        ASSERT_EQ (entry.load(), -1);
    // The clear sends nothing itself; the page learns of it from the next tick.
    EXPECT_TRUE (rig.page->emitted.empty());

    rig.editor->timerCallback();
    const auto tick = rig.sent ("tick").at (0);
    if (edition::isInstrument)
    {
        // Asserted first because a missing property would also read as an empty text below.
        ASSERT_TRUE (tick.hasProperty ("heard"));
        EXPECT_EQ (tick["heard"].toString(), "");
    }
    else
    {
        EXPECT_FALSE (tick.hasProperty ("heard"));
    }

    // Either way the page's next "init" carries the empty timeline.
    rig.command (R"({"type":"ready"})");
    EXPECT_EQ (rig.sent ("init").at (0)["heard"].toString(), "");
}

TEST (Commands, PageMessagesTooLargeToKeepAreRefusedWithAMessage)
{
    CommandRig rig;
    // The baseline that a refused message must leave untouched.
    rig.command (R"({"type":"sync","data":{"ui":"kept","playing":3}})");

    const auto syncWithUi = [] (size_t uiBytes, int playing)
    {
        // Builds the whole envelope as text. 'x' needs no escaping in JSON, so uiBytes is exactly
        // the length the text takes up.
        return R"({"id":"fromUi","value":{"type":"sync","data":{"playing":)" + std::to_string (playing) + R"(,"ui":")"
               + std::string (uiBytes, 'x') + R"("}}})";
    };
    // In the first two cases the "ui" text alone fills the limit, so the JSON around it goes past.
    // The third leaves 64 bytes for what surrounds the text, {"playing":7,"ui":""}, which is 21
    // characters as built here. The accepted case must stay last: it overwrites the baseline that
    // the refused ones are compared with.
    const struct
    {
        const char* what;
        std::string message;
        bool kept;
    } cases[] = {
        { "past the page-message limit: not even parsed", syncWithUi (sizelimits::maxPageMessageBytes, 5), false },
        { "within it, but more than the state keeps", syncWithUi (sizelimits::maxSyncBytes, 6), false },
        { "just within what the state keeps", syncWithUi (sizelimits::maxSyncBytes - 64, 7), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        rig.page->emitted.clear();
        const auto before = storedSync (rig.proc);
        rig.page->deliverText (c.message);
        if (c.kept)
        {
            EXPECT_TRUE (rig.page->emitted.empty());
            EXPECT_EQ (rig.proc.appliedSettings().playing, 7);
            // The full length arrives, so nothing was cut to make it fit.
            EXPECT_EQ (pageText (rig.proc).size(), sizelimits::maxSyncBytes - 64);
            continue;
        }
        ASSERT_EQ (rig.types(), juce::StringArray ("toast"));
        EXPECT_EQ (rig.sent ("toast")[0]["text"].toString(), sizelimits::tooLargeText);
        EXPECT_EQ (rig.proc.appliedSettings().playing, 3); // nothing of it applied
        EXPECT_EQ (pageText (rig.proc), "kept");
        // The saved state is compared as well, so a refused message can't slip into it while the
        // live settings look right.
        EXPECT_EQ (storedSync (rig.proc), before);
    }

    // Any command past the page-message limit is refused, not only "sync"; one within
    // it reaches its command as before.
    const auto sizeMessage = [] (size_t padding) {
        return R"({"id":"fromUi","value":{"type":"size","w":1000,"h":700,"pad":")" + std::string (padding, 'x')
               + R"("}})";
    };
    rig.page->emitted.clear();
    rig.page->deliverText (sizeMessage (sizelimits::maxPageMessageBytes));
    EXPECT_EQ (rig.types(), juce::StringArray ("toast"));
    rig.page->emitted.clear();
    // This much padding was too large inside a "sync" above, but passes here: the smaller limit
    // belongs to what the state keeps, not to messages in general.
    rig.page->deliverText (sizeMessage (sizelimits::maxSyncBytes));
    EXPECT_EQ (rig.types(), juce::StringArray ("resized"));
}
