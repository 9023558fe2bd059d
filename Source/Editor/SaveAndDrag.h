#pragma once

#include "WebView/PageView.h"

#include <juce_core/juce_core.h>

#include <functional>

#include <optional>

/** Putting the page's MIDI files on disk or into the host: the parts that do not need
    the editor, so they can be checked without a dialog or a mouse gesture. The
    editor's "drag", "saveMidi" and "saveMany" commands launch the chooser or the drag
    and call these. */
namespace saving
{
/** Standard Base64 text as bytes, or nothing when the text is not whole, well-formed
    Base64: a damaged text must never be written as a shorter file. */
std::optional<juce::MemoryBlock> decodeBase64 (const juce::String& b64);

/** The chosen file with the extension ".mid": any other extension is replaced, one
    that differs only in letter case (take.MID) is kept. */
juce::File withMidExtension (const juce::File& chosen);

/** Writes one file chosen in the save dialog; the toast text that reports it. Text that
    does not decode writes nothing and is reported as not saved. */
juce::String writeMidi (const juce::File& chosen, const juce::String& b64);

/** Writes every element of files ({"name", "b64"}) into the sub-folder of parent named
    by the page's folder name; the toast text that reports it. subFolder receives the
    sub-folder. Every name becomes one plain file name inside its folder; two files
    that would share a name are numbered ("Name (2).mid") rather than written over
    each other. */
juce::String
writeMany (const juce::File& parent, const juce::var& folder, const juce::var& files, juce::File& subFolder);

/** Where the "saveMidi" dialog starts: the page's name, made a plain file name, in the
    user's music folder (userfolders::music, which follows xdg-user-dirs). */
juce::File saveMidiStart (const juce::var& name);

/** The folder drag files are written to: one per user, reused by every drag. On Linux
    $XDG_RUNTIME_DIR/Tarovin, or the cache root's Duskvane/Tarovin/Drag without a
    runtime folder. */
juce::File dragFolder();

/** Writes one drag file into the drag folder under the page's name made a plain file
    name; the file, or none when the text does not decode, the folder is not the user's
    own or the write failed (an older file of that name may still be there). */
juce::File writeDragFile (const juce::var& name, const juce::String& b64);

/** What one save dialog is asked: its title, where it starts, its file pattern and
    JUCE's browser flags. */
struct ChooserRequest
{
    juce::String title;
    juce::File start;
    juce::String pattern;
    int flags = 0;
};

/** The system's dialogs behind one seam, so tests can choose or cancel without one. */
struct Dialogs
{
    /** Shows a dialog; chosen gets the file or folder picked, or none when cancelled,
        later, on the message thread. A new dialog ends the one still open, which then
        calls back never. */
    std::function<void (const ChooserRequest&, std::function<void (const juce::File& chosen)>)> choose;
    /** Shows a folder in the user's file browser. */
    std::function<void (const juce::File&)> reveal;
};

constexpr const char* defaultMidiName = "Tarovin.mid";
constexpr const char* defaultFolderName = "Tarovin";
constexpr const char* defaultFileName = "file";
constexpr const char* dragWriteFailedText = "Couldn't write the file to drag. Use the save button instead.";
constexpr const char* dragFailedText =
    "The drag didn't start. Hold the mouse down and move a little further, or use the save button.";
} // namespace saving

namespace dragout
{
/** Asks the page view for a system file drag from the press in progress in the page;
    answer (on the message thread, maybe later) is true when a drag session began. On
    Linux the web-view helper begins it, since its window holds the pointer. */
void startFileDrag (webview::PageView& view, const juce::File& file, std::function<void (bool began)> answer);
} // namespace dragout
