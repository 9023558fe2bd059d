#include "SettingsFiles.h"

#include "Common/StateJson.h"
#include "AtomicWrite.h"
#include "UserFolders.h"

namespace settings
{
namespace
{
// A UTF-8 character is at most four bytes: a file larger than this was not written here.
constexpr juce::int64 maxBytesFor (int maxChars) { return (juce::int64) maxChars * 4 + 16; }

/** The JSON value of a page text, parsed by the reader that is safe for any text
    (JUCE's own recurses once per nesting level). Void when it does not parse. */
juce::var parsePageJson (const juce::String& json) { return statejson::parse (json.toStdString()); }

bool isJsonObject (const juce::var& v) { return v.getDynamicObject() != nullptr; }
bool isJsonArray (const juce::var& v) { return v.isArray(); }

WriteResult writeTo (const juce::File& file, const juce::String& json)
{
    if (! file.getParentDirectory().createDirectory().wasOk())
        return WriteResult::failed;
    return storefiles::replaceWithText (file, json) ? WriteResult::written : WriteResult::failed;
}
} // namespace

juce::File supportDir() { return userfolders::productFolder ("Tarovin"); }

juce::File presetsFile() { return supportDir().getChildFile ("Presets.json"); }
juce::File lastFile() { return supportDir().getChildFile ("LastSettings.json"); }

juce::String presetsText()
{
    return storefiles::readText (presetsFile(), maxBytesFor (maxPresetsChars)).value_or ("[]");
}

juce::String lastSettingsText()
{
    return storefiles::readText (lastFile(), maxBytesFor (maxLastSettingsChars)).value_or (juce::String());
}

WriteResult writePresets (const juce::String& json)
{
    if (json.length() > maxPresetsChars || ! isJsonArray (parsePageJson (json)))
        return WriteResult::refused;
    return writeTo (presetsFile(), json);
}

WriteResult writeLastSettings (const juce::String& json)
{
    if (json.length() > maxLastSettingsChars || ! isJsonObject (parsePageJson (json)))
        return WriteResult::refused;

    // The page sends this often while settings change; an unchanged text is not rewritten.
    // The file holds the text with "\r\n" line breaks, so that is what it is compared with.
    const auto file = lastFile();
    if (const auto current = storefiles::readText (file, maxBytesFor (maxLastSettingsChars)))
        if (*current == storefiles::withCrLf (json))
            return WriteResult::unchanged;

    return writeTo (file, json);
}
} // namespace settings
