#include "EditorWindowRig.h"
#include "Update/Updater.h"

#include <gtest/gtest.h>

namespace
{
/** Environment variables set for one test, the old values put back after it. */
struct ScopedVariables
{
    void set (const char* name, const juce::String& value)
    {
        const char* old = std::getenv (name);
        saved.emplace_back (name, old != nullptr ? std::optional<std::string> (old) : std::nullopt);
        ::setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedVariables()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            if (it->second)
                ::setenv (it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv (it->first.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

juce::String cardText (EditorWindowRig& rig)
{
    return rig
        .evaluate ("(function(){var c=document.querySelector('.dvx-card:not(.dvx-closing)');"
                   "return c?c.textContent:'';})()")
        .toString();
}

// The whole road of an update in the real window: the stored answer is missing, the
// page's "auto" starts a quiet check of a local feed, the offer shows with its dot,
// "Update now" downloads and checks the package, and on this system the signature
// cannot be checked, so nothing is opened and the package stays for the user.
TEST (UpdateGui, AnOfferDownloadsThePackageAndSaysWhyNothingWasInstalled)
{
    const juce::TemporaryFile tempFolder;
    const auto root = tempFolder.getFile();
    root.createDirectory();
    const auto source = root.getChildFile ("Tarovin-1.2.0-source.pkg");
    source.replaceWithText (juce::String::repeatedString ("pkg ", 100000));
    const auto feed = root.getChildFile ("updates.json");
    feed.replaceWithText ("{\"tarovin\": {\"version\": \"1.2.0\", \"notes\": \"Better ideas.\", \"pkg\": {\"url\": "
                          + juce::JSON::toString (juce::URL (source).toString (false)) + ", \"sha256\": \""
                          + duskvane::Updater::sha256Of (source) + "\", \"bytes\": " + juce::String (source.getSize())
                          + "}}}");

    ScopedVariables env;
    env.set ("DUSKVANE_UPDATE_URL", juce::URL (feed).toString (false));
    env.set ("DUSKVANE_UPDATE_STATE", root.getChildFile ("state.json").getFullPathName());
    env.set ("XDG_DOWNLOAD_DIR", root.getChildFile ("Downloads").getFullPathName());

    EditorWindowRig rig;
    ASSERT_TRUE (rig.waitForReady());

    ASSERT_TRUE (
        guitest::pumpUntil ([&] { return cardText (rig).startsWith ("Tarovin 1.2.0 is out. You have 1.1.2."); }, 20000))
        << cardText (rig);
    EXPECT_TRUE ((bool) rig.evaluate ("!!document.querySelector('#dvxLogo .dvx-dot')"));

    rig.evaluate ("Array.from(document.querySelectorAll('.dvx-card button'))"
                  ".find(function(b){return b.textContent==='Update now';}).click()");

    const auto folder = root.getChildFile ("Downloads/Duskvane Updates");
    const juce::String expected =
        "Nothing was installed: pkgutil didn't run. The file is in " + folder.getFullPathName() + ".";
    ASSERT_TRUE (guitest::pumpUntil ([&] { return cardText (rig).startsWith (expected); }, 20000)) << cardText (rig);

    EXPECT_EQ (folder.getChildFile ("Tarovin-1.2.0.pkg").loadFileAsString(), source.loadFileAsString());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no part file is left";
    root.deleteRecursively();
}
} // namespace
