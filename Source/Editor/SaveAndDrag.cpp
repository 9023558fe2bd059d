#include "SaveAndDrag.h"

#include "PluginEditor.h"
#include "Stores/AtomicWrite.h"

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
juce::MemoryBlock decodeBase64 (const juce::String& b64)
{
    juce::MemoryOutputStream out;
    juce::Base64::convertFromBase64 (out, b64);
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
    const auto ok = writeBytes (file, bytes);
    return (ok ? "Saved " : "Couldn't save ") + file.getFileName();
}

juce::String
writeMany (const juce::File& parent, const juce::String& folderText, const juce::var& files, juce::File& subFolder)
{
    subFolder = parent.getChildFile (juce::File::createLegalFileName (folderText));
    subFolder.createDirectory();

    int count = 0;
    if (const auto* list = files.getArray())
    {
        for (const auto& entry : *list)
        {
            const auto name = entry.getProperty ("name", "file").toString();
            const auto bytes = decodeBase64 (entry.getProperty ("b64", {}).toString());
            const auto target = subFolder.getChildFile (juce::File::createLegalFileName (name));
            if (writeBytes (target, bytes))
                ++count;
        }
    }
    return juce::String (count) + " files saved in " + subFolder.getFileName();
}

juce::File dragFolder() { return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Tarovin"); }
} // namespace saving

// The AppKit drag session (begun from the monitored mouse event) is not written yet, so
// every platform goes on to JUCE's external drag, and to the toast when that fails too.
bool dragout::startFileDrag (const juce::File&) { return false; }

//==============================================================================
juce::File TarovinEditor::writeTemp (const juce::String& name, const juce::String& b64)
{
    const auto folder = saving::dragFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (juce::File::createLegalFileName (name));
    const auto bytes = saving::decodeBase64 (b64);
    // A failed write is not reported: the drag goes ahead and the host sees what is there.
    writeBytes (file, bytes);
    return file;
}

void TarovinEditor::dragOut (const juce::var& message)
{
    const auto file = writeTemp (message.getProperty ("name", saving::defaultMidiName).toString(),
                                 message.getProperty ("b64", {}).toString());

    if (dragout::startFileDrag (file))
        return;
    if (performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this))
        return;

    auto* toast = new juce::DynamicObject();
    toast->setProperty ("text", saving::dragFailedText);
    send ("toast", toast);
}

void TarovinEditor::saveMidi (const juce::var& message)
{
    const auto name = message.getProperty ("name", saving::defaultMidiName).toString();
    const auto b64 = message.getProperty ("b64", {}).toString();

    // The dialog is offered the page's name as it came; only the written file is made legal.
    chooser = std::make_unique<juce::FileChooser> (
        "Save MIDI", juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile (name), "*.mid");

    constexpr int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::warnAboutOverwriting;
    chooser->launchAsync (flags,
                          [safe = juce::Component::SafePointer<TarovinEditor> (this), b64] (const juce::FileChooser& fc)
                          {
                              const auto chosen = fc.getResult();
                              if (safe == nullptr || chosen == juce::File())
                                  return;
                              auto* toast = new juce::DynamicObject();
                              toast->setProperty ("text", saving::writeMidi (chosen, b64));
                              safe->send ("toast", toast);
                          });
}

void TarovinEditor::saveMany (const juce::var& message)
{
    const auto folderText = message.getProperty ("folder", "Tarovin").toString();
    // Its own copy: the callback runs later, after the page message is gone.
    const auto files = message.getProperty ("files", {}).clone();

    chooser = std::make_unique<juce::FileChooser> ("Choose where to save " + folderText,
                                                   juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                                                   juce::String());

    constexpr int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
    chooser->launchAsync (
        flags,
        [safe = juce::Component::SafePointer<TarovinEditor> (this), folderText, files] (const juce::FileChooser& fc)
        {
            const auto parent = fc.getResult();
            if (safe == nullptr || parent == juce::File())
                return;
            juce::File subFolder;
            auto* toast = new juce::DynamicObject();
            toast->setProperty ("text", saving::writeMany (parent, folderText, files, subFolder));
            safe->send ("toast", toast);
            subFolder.revealToUser();
        });
}
