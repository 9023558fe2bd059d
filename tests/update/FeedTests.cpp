/*
 * Feeds good, malformed and borderline texts to parseUpdates and compares the flags and fields it
 * returns, then checks the site, feed and page addresses. The answers depend on environment
 * variables as well as on the text, so the fixture clears three of them before each test, and a
 * test that needs one sets it before the call. Two kinds of refusal are kept apart: a bad version
 * or unreadable text leaves ok false, while a bad digest leaves ok true and only withdraws
 * canInstall.
 */
#include "Update/SiteAddresses.h"
#include "Update/UpdateInfo.h"
#include "UpdateTestSupport.h"

using namespace updatetest;
using duskvane::parseUpdates;

namespace
{
class Feed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.unset ("DUSKVANE_SITE_URL");
        env.unset ("DUSKVANE_UPDATE_URL");
        env.unset ("DUSKVANE_TEST_MACOS");
    }
    ScopedEnvironment env;
};

TEST_F (Feed, AGoodEntryIsReadWhole)
{
    const auto before = juce::Time::currentTimeMillis();
    // The digest goes in as upper case and the macOS minimum with blanks around it; the
    // expectations below want "ab" pairs and "12.0", so both are normalised while parsing.
    const auto info = parseUpdates (feedText ("1.2.0",
                                              "https://duskvane.invalid/T.pkg",
                                              juce::String::repeatedString ("AB", 32),
                                              ", \"minMacOS\": \" 12.0 \""),
                                    tarovin);
    EXPECT_TRUE (info.ok);
    EXPECT_TRUE (info.newer);
    EXPECT_TRUE (info.canInstall);
    EXPECT_FALSE (info.osTooOld);
    EXPECT_EQ (info.current, "1.1.2");
    EXPECT_EQ (info.latest, "1.2.0");
    EXPECT_EQ (info.notes, "Better.");
    EXPECT_EQ (info.minMacOS, "12.0");
    EXPECT_EQ (info.sha256, juce::String::repeatedString ("ab", 32));
    EXPECT_EQ (info.bytes, 1234);
    EXPECT_EQ (info.page, "https://duskvane.invalid/plugins/tarovin.html");
    EXPECT_GE (info.checkedAt, before);

    const auto page = info.toVar();
    EXPECT_EQ (page["type"].toString(), "info");
    // The package address and digest stay in the UpdateInfo that the installer uses; the page is
    // given only canInstall.
    EXPECT_FALSE (page.hasProperty ("url"));
    EXPECT_FALSE (page.hasProperty ("sha256"));
    juce::StringArray keys;
    for (const auto& p : page.getDynamicObject()->getProperties())
        keys.add (p.name.toString());
    // Comparing the joined names pins the order as well as the set, so a property added to toVar
    // has to be added here too.
    EXPECT_EQ (keys.joinIntoString (","),
               "type,ok,newer,skipped,canInstall,osTooOld,minMacOS,current,latest,notes,page,bytes,checkedAt");
}

TEST_F (Feed, VersionsThatAreRefusedMakeTheAnswerNotOk)
{
    // The last entry has 33 characters, one more than the 32 that are accepted at the end of this
    // test.
    const char* refused[] = { "1.2.0-Beta", "1.2.0 beta", "1.2+3", "", "   ", "123456789012345678901234567890123" };
    for (auto* v : refused)
    {
        const auto info = parseUpdates (feedText (v), tarovin);
        EXPECT_FALSE (info.ok) << v;
        EXPECT_FALSE (info.newer || info.canInstall || info.osTooOld || info.skipped) << v;
        // A refused answer carries no check time, yet current and page are still filled in, so
        // there is something to show.
        EXPECT_EQ (info.checkedAt, 0) << v;
        EXPECT_EQ (info.current, "1.1.2");
        EXPECT_EQ (info.page, "https://duskvane.invalid/plugins/tarovin.html");
    }
    EXPECT_TRUE (parseUpdates (feedText ("12345678901234567890123456789012"), tarovin).ok);
}

TEST_F (Feed, TextThatIsNoFeedOfOursIsNoAnswer)
{
    // In order: nothing, no JSON, an array, no entry for the plug-in, an entry that is no object,
    // a version that is no text, and JSON cut off before its closing braces.
    const char* texts[] = { "",
                            "not json",
                            "[1,2]",
                            "{\"other\": {\"version\": \"2.0\"}}",
                            "{\"tarovin\": 3}",
                            "{\"tarovin\": {\"version\": {\"a\": 1}}}",
                            "{\"tarovin\": {\"version\": \"2.0\"" };
    for (auto* t : texts)
        EXPECT_FALSE (parseUpdates (t, tarovin).ok) << t;

    // Nested far deeper than any feed: refused without recursing through it.
    const auto deep = "{\"tarovin\": " + juce::String::repeatedString ("[", 100000) + "}";
    // The brackets are never closed, so the text is invalid in any case; what counts here is that
    // the call returns instead of using up the stack.
    EXPECT_FALSE (parseUpdates (deep, tarovin).ok);
}

TEST_F (Feed, MinMacOSIsKeptOnlyWhenShortAndNumeric)
{
    // The pretended system is older than 13, so a minimum that survives parsing must show up as
    // osTooOld.
    env.set ("DUSKVANE_TEST_MACOS", "11.0");
    struct Case
    {
        const char* minMacOS;
        const char* kept;
    } cases[] = { { "13.0.1.2.3.4", "13.0.1.2.3.4" }, { "13.0.1.2.3.45", "" }, { "13 .0", "" }, { "13-0", "" } };
    // Length decides between the first two: "13.0.1.2.3.4" has 12 characters and is kept,
    // "13.0.1.2.3.45" has 13 and is dropped. A dropped minimum counts as none, so the install
    // stays allowed.
    for (const auto& c : cases)
    {
        const auto info = parseUpdates (feedText ("1.2.0",
                                                  "https://duskvane.invalid/x",
                                                  juce::String::repeatedString ("a", 64),
                                                  ", \"minMacOS\": \"" + juce::String (c.minMacOS) + "\""),
                                        tarovin);
        EXPECT_EQ (info.minMacOS, c.kept) << c.minMacOS;
        EXPECT_EQ (info.osTooOld, juce::String (c.kept).isNotEmpty()) << c.minMacOS;
        EXPECT_EQ (info.canInstall, ! info.osTooOld) << c.minMacOS;
    }

    // Not newer: never too old, whatever the feed asks for.
    const auto same = parseUpdates (
        feedText (
            "1.1.2", "https://duskvane.invalid/x", juce::String::repeatedString ("a", 64), ", \"minMacOS\": \"99\""),
        tarovin);
    EXPECT_FALSE (same.newer);
    EXPECT_FALSE (same.osTooOld);
}

TEST_F (Feed, PackageAddressesComeOnlyFromTheMakersDomain)
{
    struct Case
    {
        const char* url;
        bool accepted;
    } cases[] = {
        { "https://duskvane.invalid/x", true },
        { "https://dl.duskvane.invalid/x", true },
        { "https://u@duskvane.invalid/x", true },
        { "https://duskvane.invalid:8443/x", true },
        { "https://DUSKVANE.invalid/x?y#z", true },
        { "https://xduskvane.invalid/x", false },
        { "https://duskvane.invalid@evil.example/x", false },
        { "https://duskvane.invalid.evil.example/x", false },
        { "http://duskvane.invalid/x", false },
        { "HTTPS://duskvane.invalid/x", false },
        { "file:///tmp/x.pkg", false },
        { "ftp://duskvane.invalid/x", false },
        { "", false },
    };
    const auto sha = juce::String::repeatedString ("0", 64);
    for (const auto& c : cases)
        EXPECT_EQ (parseUpdates (feedText ("1.2.0", c.url, sha), tarovin).canInstall, c.accepted) << c.url;

    // A file:// package only with a file:// feed (a local test feed).
    env.set ("DUSKVANE_UPDATE_URL", "file:///tmp/feed.json");
    // The same package address is accepted here and refused below; only the feed address differs,
    // so it is read anew at each parse.
    EXPECT_TRUE (parseUpdates (feedText ("1.2.0", "file:///tmp/x.pkg", sha), tarovin).canInstall);
    env.set ("DUSKVANE_UPDATE_URL", "https://duskvane.invalid/feed.json");
    EXPECT_FALSE (parseUpdates (feedText ("1.2.0", "file:///tmp/x.pkg", sha), tarovin).canInstall);
}

TEST_F (Feed, DigestsMustBeSixtyFourHexDigits)
{
    struct Case
    {
        juce::String sha;
        bool accepted;
    } cases[] = {
        { juce::String::repeatedString ("AF", 32), true },
        { " " + juce::String::repeatedString ("af", 32) + " ", true },
        { juce::String::repeatedString ("a", 63), false },
        { juce::String::repeatedString ("a", 65), false },
        { juce::String::repeatedString ("a", 63) + "g", false },
        { "", false },
    };
    for (const auto& c : cases)
    {
        const auto info = parseUpdates (feedText ("1.2.0", "https://duskvane.invalid/x", c.sha), tarovin);
        // A bad digest leaves the news of the version intact and takes away only the install.
        EXPECT_TRUE (info.ok);
        EXPECT_EQ (info.canInstall, c.accepted) << c.sha;
    }
}

TEST_F (Feed, OddFieldsReadAsEmptyOrZero)
{
    const auto info = parseUpdates (
        "{\"tarovin\": {\"version\": \"1.3\", \"notes\": {\"x\": 1}, \"pkg\": {\"bytes\": 1e300}}}", tarovin);
    EXPECT_TRUE (info.ok);
    EXPECT_EQ (info.notes, ""); // never "Object 0x..." in the page
    // 1e300 is far beyond a 64-bit integer; it may not turn into zero or a negative size, but the
    // exact result is left open.
    EXPECT_GT (info.bytes, 0);
    // The fraction is cut towards zero, and a negative size is passed on as it is.
    EXPECT_EQ (parseUpdates ("{\"tarovin\": {\"version\": \"1.3\", \"pkg\": {\"bytes\": -5.9}}}", tarovin).bytes, -5);

    const auto longNotes = juce::String::repeatedString ("n", 500);
    EXPECT_EQ (parseUpdates ("{\"tarovin\": {\"version\": \"1.3\", \"notes\": \"" + longNotes + "\"}}", tarovin)
                   .notes.length(),
               400);
}

TEST_F (Feed, SiteAndPageAddresses)
{
    EXPECT_EQ (duskvane::siteBase(), "https://duskvane.invalid");
    EXPECT_EQ (duskvane::feedAddress(), "https://duskvane.invalid/updates.json");

    // Both trailing slashes go, so that paths can be appended with a single one.
    env.set ("DUSKVANE_SITE_URL", "https://example.test/sub//");
    EXPECT_EQ (duskvane::siteBase(), "https://example.test/sub");
    const struct
    {
        // A slug of 40 characters still gets its page; 41, an empty one, a capital letter or a
        // path step fall back to the site's root, so no odd slug reaches the address.
        juce::String slug, page;
    } cases[] = {
        { "tarovin", "https://example.test/sub/plugins/tarovin.html" },
        { "a-1", "https://example.test/sub/plugins/a-1.html" },
        { juce::String::repeatedString ("a", 40),
          "https://example.test/sub/plugins/" + juce::String::repeatedString ("a", 40) + ".html" },
        { juce::String::repeatedString ("a", 41), "https://example.test/sub/" },
        { "", "https://example.test/sub/" },
        { "Tarovin", "https://example.test/sub/" },
        { "../x", "https://example.test/sub/" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (duskvane::pageUrl (c.slug), c.page) << c.slug;

    // This replaces the whole feed address, although DUSKVANE_SITE_URL is still set.
    env.set ("DUSKVANE_UPDATE_URL", "file:///tmp/f.json");
    EXPECT_EQ (duskvane::feedAddress(), "file:///tmp/f.json");
}
} // namespace
