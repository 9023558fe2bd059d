/*
 * Sends the web page's commands to the update bridge and checks the events that come back, the
 * requests made and the addresses opened. The fixture replaces fetching and the browser with
 * functions that record their calls, and keeps the stored state in a temporary folder. Checks
 * finish in background jobs, so a test calls settle before it looks at their events or at the
 * request count.
 */
#include "Editor/WebUpdateBridge.h"
#include "Update/UpdateState.h"
#include "UpdateTestSupport.h"

using namespace updatetest;

namespace
{
constexpr juce::int64 hourMs = 3600000;

class Bridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.set ("DUSKVANE_UPDATE_STATE", temp.folder.getChildFile ("state.json").getFullPathName());
        env.set ("DUSKVANE_UPDATE_URL", "https://duskvane.invalid/updates.json");
        env.unset ("DUSKVANE_SITE_URL");
    }

    void TearDown() override { EXPECT_TRUE (settle()); }

    // Each bridge reports into the fixture's own lists, with ids and events filled in step. The
    // replaced fetch offers version 1.2.0 whatever the address, so a test can tell a fetched
    // answer from a stored 1.3.0.
    std::unique_ptr<duskvane::WebUpdateBridge> makeBridge (duskvane::PluginInfo info = tarovin)
    {
        auto b = std::make_unique<duskvane::WebUpdateBridge> (info,
                                                              [this] (const juce::Identifier& id, const juce::var& v)
                                                              {
                                                                  ids.add (id.toString());
                                                                  events.add (v);
                                                              });
        b->updater.fetchText = [this] (const juce::URL&)
        {
            ++requests;
            return feedText ("1.2.0");
        };
        b->updater.openInBrowser = [this] (const juce::String& a)
        {
            browsed.add (a);
            return true;
        };
        return b;
    }

    static juce::var command (const juce::String& type)
    {
        // The var takes a counted reference to the object, so nothing has to delete it.
        auto* o = new juce::DynamicObject();
        o->setProperty ("type", type);
        return juce::var (o);
    }

    /** A stored answer offering `version`, fetched `ageMs` ago. */
    static void storeAnswer (const juce::String& version, juce::int64 ageMs, const juce::String& skip = {})
    {
        auto* entry = new juce::DynamicObject();
        // The answer is stored as JSON text inside a string property, not as a nested object.
        entry->setProperty ("answer", "{\"tarovin\": {\"version\": \"" + version + "\"}}");
        entry->setProperty ("checkedAt", (double) (juce::Time::currentTimeMillis() - ageMs));
        entry->setProperty ("skip", skip);
        duskvane::UpdateState::save ("tarovin", juce::var (entry));
    }

    bool settle()
    {
        // Jobs share ownership of the core, so a use count of 1 means that only the bridge still
        // holds it.
        return pumpUntil ([this] { return bridge == nullptr || bridge->updater.core.use_count() == 1; });
    }

    TempFolder temp;
    ScopedEnvironment env;
    juce::StringArray ids, browsed;
    juce::Array<juce::var> events;
    int requests = 0;
    // Declared last so that it is built after the members its callbacks write to and destroyed
    // before them. As a member initializer it also runs before SetUp sets the environment.
    std::unique_ptr<duskvane::WebUpdateBridge> bridge = makeBridge();
};

TEST_F (Bridge, WithNothingStoredAutoSaysNothingUntilTheQuietCheckAnswers)
{
    bridge->handle (command ("auto"));
    // The check runs as a job, and its event arrives only while settle waits.
    EXPECT_TRUE (events.isEmpty());
    ASSERT_TRUE (settle());
    ASSERT_EQ (events.size(), 1);
    EXPECT_EQ (ids[0], "dvxUpdate");
    EXPECT_EQ (events[0]["type"].toString(), "info");
    EXPECT_TRUE ((bool) events[0]["auto"]);
    EXPECT_EQ (requests, 1);
}

TEST_F (Bridge, AStoredAnswerIsShownAndAskedAgainOnlyWhenOlderThanTwentyHours)
{
    const struct
    {
        juce::int64 age;
        // The two ages lie on either side of the 20 hour limit. At 19 h the stored answer is
        // enough; at 21 h it is shown first and the fetched 1.2.0 follows as a second event.
        int infos, requests;
    } cases[] = { { 19 * hourMs, 1, 0 }, { 21 * hourMs, 2, 1 } };
    for (const auto& c : cases)
    {
        events.clear();
        requests = 0;
        storeAnswer ("1.3.0", c.age);
        bridge->handle (command ("auto"));
        ASSERT_TRUE (settle());
        ASSERT_EQ (events.size(), c.infos) << c.age / hourMs << " h";
        EXPECT_EQ (requests, c.requests);
        EXPECT_EQ (events[0]["latest"].toString(), "1.3.0"); // the stored answer first
        EXPECT_TRUE ((bool) events[0]["auto"]);
        EXPECT_NEAR ((double) events[0]["checkedAt"], (double) (juce::Time::currentTimeMillis() - c.age), 60000.0);
        if (c.infos == 2)
            EXPECT_EQ (events[1]["latest"].toString(), "1.2.0");
    }
}

TEST_F (Bridge, AStoredOfferIsJudgedAgainstTheRunningVersion)
{
    storeAnswer ("1.2.0", hourMs);
    // The same stored text would be an offer to an older plug-in, so whether it is newer has to be
    // worked out when it is read, not when it is saved.
    bridge = makeBridge ({ "tarovin", "Tarovin", "1.2.0" });
    bridge->handle (command ("auto"));
    ASSERT_TRUE (settle());
    ASSERT_EQ (events.size(), 1);
    EXPECT_TRUE ((bool) events[0]["ok"]);
    EXPECT_FALSE ((bool) events[0]["newer"]);
}

TEST_F (Bridge, ASkippedVersionComesBackSkipped)
{
    storeAnswer ("1.3.0", hourMs);
    bridge->handle (command ("auto"));
    ASSERT_TRUE (settle());
    EXPECT_FALSE ((bool) events[0]["skipped"]);

    // The skip names no version: it applies to the 1.3.0 last shown, even though that came from
    // the store and not from a fetch. It sends no event itself, so two autos give two events.
    bridge->handle (command ("skip"));
    bridge->handle (command ("auto"));
    ASSERT_TRUE (settle());
    ASSERT_EQ (events.size(), 2);
    EXPECT_TRUE ((bool) events[1]["skipped"]);
    EXPECT_EQ (duskvane::UpdateState::load ("tarovin")["skip"].toString(), "1.3.0");
}

TEST_F (Bridge, CommandsAreExactAndOthersAreIgnored)
{
    const juce::var payloads[] = { command ("Check"),
                                   command ("AUTO"),
                                   command (" check"),
                                   command ({}),
                                   juce::var(),
                                   juce::var ("check"),
                                   juce::var (juce::Array<juce::var> { "check" }) };
    for (const auto& p : payloads)
        bridge->handle (p);
    ASSERT_TRUE (settle());
    EXPECT_EQ (requests, 0);
    EXPECT_TRUE (events.isEmpty());
    EXPECT_TRUE (browsed.isEmpty());

    // An exact command after the ignored ones shows that the bridge still responds, and that none
    // of them left a check pending.
    bridge->handle (command ("check"));
    ASSERT_TRUE (settle());
    EXPECT_EQ (requests, 1);
    EXPECT_EQ (events.size(), 1);
}

TEST_F (Bridge, OpenShowsThePluginsPage)
{
    bridge->handle (command ("open"));
    // There is no settle before this line, so the address must reach the opener before handle
    // returns.
    EXPECT_EQ (browsed, juce::StringArray ("https://duskvane.invalid/plugins/tarovin.html"));
}

TEST_F (Bridge, TheBrowserOpensOnlyWebAddresses)
{
    // The site address may come from the environment; nothing else is handed to the opener.
    const duskvane::Updater updater (tarovin);
    // This updater keeps its own opener, unlike the fixture's bridge, so the refusal tested is the
    // real one. Two of the addresses end like a proper plug-in page, which must not be enough.
    for (const char* address :
         { "file:///etc/passwd/plugins/tarovin.html", "javascript:alert(1)", "/bin/sh", "-e/plugins/tarovin.html", "" })
        EXPECT_FALSE (updater.openInBrowser (address)) << address;
}

TEST_F (Bridge, StopWithNothingInstallingIsStillAnswered)
{
    bridge->handle (command ("cancel"));
    ASSERT_TRUE (settle());
    ASSERT_EQ (events.size(), 1);
    EXPECT_EQ (events[0]["stage"].toString(), "download");
    EXPECT_EQ (events[0]["message"].toString(), "Stopped. Nothing was installed.");
    // The flag stays set although there was nothing to stop, so an install has to clear it before
    // it starts.
    EXPECT_TRUE (bridge->updater.core->cancel.load()); // cleared by the next install
}
} // namespace
