#include "UpdateState.h"

#include "SiteAddresses.h"
#include "Common/StateJson.h"
#include "Stores/AtomicWrite.h"
#include "Stores/UserFolders.h"
#include "UpdateInfo.h"

#include <filesystem>

namespace duskvane
{
namespace
{
/** The whole file's text, read through one open file to its end. Asking the size by
    path first would mix the old file with the size of one another process has just
    renamed over it. */
std::string readWhole (const juce::File& f)
{
    juce::FileInputStream in (f);
    if (! in.openedOk())
        return {};

    std::string bytes;
    char buffer[16384];
    for (;;)
    {
        const int n = in.read (buffer, (int) sizeof (buffer));
        if (n <= 0)
            break;
        bytes.append (buffer, (size_t) n);
        if ((juce::int64) bytes.size() > UpdateState::maxFileBytes)
            return {};
    }
    return bytes;
}

// The reader that is safe for any bytes: the file may be damaged or another's.
juce::var readState() { return statejson::parse (readWhole (UpdateState::file())); }
} // namespace

juce::CriticalSection& stateLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::File UpdateState::file()
{
    const auto forced = environmentText ("DUSKVANE_UPDATE_STATE");
    if (juce::File::isAbsolutePath (forced))
        return juce::File (forced);
    // Beside the plug-in folders of the maker: every plug-in of the maker shares it.
    return userfolders::productFolder ("Updates").getChildFile ("state.json");
}

juce::var UpdateState::load (const juce::String& id)
{
    const juce::ScopedLock sl (stateLock());
    const auto root = readState();
    auto* members = root.getDynamicObject();
    if (members == nullptr || id.isEmpty())
        return {};
    return members->getProperty (id);
}

void UpdateState::save (const juce::String& id, const juce::var& entry)
{
    if (id.isEmpty())
        return;

    const juce::ScopedLock sl (stateLock());
    auto root = readState();
    if (root.getDynamicObject() == nullptr)
        root = juce::var (new juce::DynamicObject());
    root.getDynamicObject()->setProperty (id, entry);

    const auto target = file();
    std::error_code error;
    std::filesystem::create_directories (target.getParentDirectory().getFullPathName().toStdString(), error);

    // Through a randomly named hidden file beside the target, then one rename.
    storefiles::replaceWithText (target, juce::JSON::toString (root, false));
}
} // namespace duskvane
