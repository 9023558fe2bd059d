#include "SaveAndDrag.h"

#include "PluginEditor.h"
#include "Stores/AtomicWrite.h"
#include "Stores/FileNames.h"
#include "Stores/Launcher.h"
#include "Stores/PrivateFolder.h"
#include "Stores/UserFolders.h"

#include <set>

namespace
{
// juce::File::replaceWithData deletes the file for empty data and moves a partly
// written temporary file into place; a save must do neither.
bool writeBytes (const juce::File& target, const juce::MemoryBlock& bytes)
{
    return storefiles::replaceWithBytes (target, bytes.getData(), bytes.getSize());
}
} // namespace

namespace saving
{
std::optional<juce::MemoryBlock> decodeBase64 (const juce::String& b64)
{
    // JUCE's decoder stops quietly at a bad character and reads padding anywhere, so
    // the text is checked whole first: groups of four, padding only at the very end.
    const auto length = b64.length();
    if (length % 4 != 0)
        return std::nullopt;
    const auto padding = b64.endsWith ("==") ? 2 : (b64.endsWith ("=") ? 1 : 0);
    for (int i = 0; i < length - padding; ++i)
    {
        const auto c = b64[i];
        const bool inAlphabet =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (! inAlphabet)
            return std::nullopt;
    }
    juce::MemoryOutputStream out;
    if (! juce::Base64::convertFromBase64 (out, b64))
        return std::nullopt;
    return out.getMemoryBlock();
}

juce::File withMidExtension (const juce::File& chosen)
{
    if (chosen.getFileExtension().equalsIgnoreCase (".mid"))
        return chosen;
    return chosen.withFileExtension ("mid");
}

juce::String writeMidi (const juce::File& chosen, const juce::String& b64)
{
    const auto file = withMidExtension (chosen);
    const auto bytes = decodeBase64 (b64);
    const auto ok = bytes.has_value() && writeBytes (file, *bytes);
    return (ok ? "Saved " : "Couldn't save ") + file.getFileName();
}

juce::String
writeMany (const juce::File& parent, const juce::var& folder, const juce::var& files, juce::File& subFolder)
{
    subFolder = filenames::childOf (parent, filenames::plainName (folder, defaultFolderName));
    int count = 0;
    if (subFolder != juce::File() && subFolder.createDirectory().wasOk())
    {
        if (const auto* list = files.getArray())
        {
            std::set<juce::String> used;
            for (const auto& entry : *list)
            {
                const auto plain = filenames::plainName (entry.getProperty ("name", defaultFileName), defaultFileName);
                // File names on other systems ignore letter case: "A.mid" and "a.mid" are one file there.
                const auto name = filenames::numbered (
                    plain, [&used] (const juce::String& n) { return used.count (n.toLowerCase()) > 0; });
                used.insert (name.toLowerCase());

                const auto target = filenames::childOf (subFolder, name);
                const auto bytes = decodeBase64 (entry.getProperty ("b64", {}).toString());
                if (bytes.has_value() && target != juce::File() && writeBytes (target, *bytes))
                    ++count;
            }
        }
    }
    return juce::String (count) + (count == 1 ? " file saved in " : " files saved in ") + subFolder.getFileName();
}

juce::File saveMidiStart (const juce::var& name)
{
    const auto music = userfolders::music();
    const auto start = filenames::childOf (music, filenames::plainName (name, defaultMidiName));
    return start != juce::File() ? start : music;
}

juce::File dragFolder()
{
#if JUCE_LINUX || JUCE_BSD
    // The runtime folder is the user's own (mode 0700) and emptied at log-out. Never a
    // folder in the shared /tmp, where another user could make it first and swap the
    // files a host takes.
    if (const auto runtime = userfolders::runtime(); runtime != juce::File())
        return runtime.getChildFile ("Tarovin");
    return userfolders::cacheHome().getChildFile ("Duskvane").getChildFile ("Tarovin").getChildFile ("Drag");
#else
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Tarovin");
#endif
}

juce::File writeDragFile (const juce::var& name, const juce::String& b64)
{
    const auto bytes = decodeBase64 (b64);
    if (! bytes.has_value())
        return {};
    const auto folder = dragFolder();
    if (! privatefolder::ensure (folder))
        return {};
    auto file = filenames::childOf (folder, filenames::plainName (name, defaultMidiName));
    if (file == juce::File())
        file = folder.getChildFile (defaultMidiName);
    // An older file of that name is still there after a failed write: it must not be dragged.
    return writeBytes (file, *bytes) ? file : juce::File();
}
} // namespace saving

void dragout::startFileDrag (webview::PageView& view, const juce::File& file, std::function<void (bool)> answer)
{
    view.startFileDrag (file, std::move (answer));
}

//==============================================================================
juce::File TarovinEditor::writeTemp (const juce::String& name, const juce::String& b64)
{
    return saving::writeDragFile (name, b64);
}

void TarovinEditor::dragOut (const juce::var& message)
{
    // The name goes on as the page sent it: one that is not text falls back to the default.
    const auto file = saving::writeDragFile (message.getProperty ("name", saving::defaultMidiName),
                                             message.getProperty ("b64", {}).toString());

    if (file == juce::File())
        return toast (saving::dragWriteFailedText);

    dragout::startFileDrag (*browser,
                            file,
                            [safe = juce::Component::SafePointer<TarovinEditor> (this), file] (bool began)
                            {
                                if (safe == nullptr || began)
                                    return;
                                if (! safe->performExternalDragDropOfFiles ({ file.getFullPathName() }, false, safe))
                                    safe->toast (saving::dragFailedText);
                            });
}

void TarovinEditor::toast (const char* text)
{
    auto* payload = new juce::DynamicObject();
    payload->setProperty ("text", text);
    send ("toast", payload);
}

saving::Dialogs TarovinEditor::systemDialogs()
{
    saving::Dialogs d;
    d.choose = [this] (const saving::ChooserRequest& request, std::function<void (const juce::File&)> chosen)
    {
        // Replacing the chooser ends the dialog still open without calling it back.
        chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.pattern);
        chooser->launchAsync (request.flags,
                              [chosen = std::move (chosen)] (const juce::FileChooser& fc) { chosen (fc.getResult()); });
    };
    d.reveal = [] (const juce::File& folder) { launcher::reveal (folder); };
    return d;
}

void TarovinEditor::saveMidi (const juce::var& message)
{
    const auto b64 = message.getProperty ("b64", {}).toString();

    // The dialog starts in the Music folder: a page name can never point it elsewhere.
    saving::ChooserRequest request { "Save MIDI",
                                     saving::saveMidiStart (message.getProperty ("name", saving::defaultMidiName)),
                                     "*.mid",
                                     juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                         | juce::FileBrowserComponent::warnAboutOverwriting };
    dialogs.choose (request,
                    [safe = juce::Component::SafePointer<TarovinEditor> (this), b64] (const juce::File& chosen)
                    {
                        if (safe == nullptr || chosen == juce::File())
                            return;
                        auto* toast = new juce::DynamicObject();
                        toast->setProperty ("text", saving::writeMidi (chosen, b64));
                        safe->send ("toast", toast);
                    });
}

void TarovinEditor::saveMany (const juce::var& message)
{
    const auto folder = message.getProperty ("folder", saving::defaultFolderName).clone();
    // Its own copy: the callback runs later, after the page message is gone.
    const auto files = message.getProperty ("files", {}).clone();

    saving::ChooserRequest request { "Choose where to save " + filenames::plainName (folder, saving::defaultFolderName),
                                     userfolders::music(),
                                     {},
                                     juce::FileBrowserComponent::openMode
                                         | juce::FileBrowserComponent::canSelectDirectories };
    dialogs.choose (
        request,
        [safe = juce::Component::SafePointer<TarovinEditor> (this), folder, files] (const juce::File& parent)
        {
            if (safe == nullptr || parent == juce::File())
                return;
            juce::File subFolder;
            auto* toast = new juce::DynamicObject();
            toast->setProperty ("text", saving::writeMany (parent, folder, files, subFolder));
            safe->send ("toast", toast);
            if (subFolder.isDirectory())
                safe->dialogs.reveal (subFolder);
        });
}
