#pragma once

#include <juce_core/juce_core.h>

/** The favourites ("Loved" ideas) kept as file pairs in a per-user folder, shared by
    both editions: "<stem>.tarovin" holds the idea's JSON as the page sent it, and
    "<stem>.mid" the MIDI exactly as it sounded. A favourite is known by the "id" inside
    its JSON, never by its file name. Every call reads the folder afresh; nothing is
    kept in memory, since another instance or the user may change the folder at any
    time. All of it runs on the message thread. */
namespace loved
{
/** The user's music folder, then Duskvane/Tarovin/Loved; not created here. */
juce::File folder();

/** Exactly 8 characters of "0123456789abcdef". */
bool isValidId (const juce::String& id);

/** The page's name made one plain file name (at most 80 characters, "Tarovin idea" when
    nothing is left), a space and the id's first four characters. */
juce::String stemFor (const juce::String& name, const juce::String& id);

/** The ".tarovin" file directly in the folder whose JSON "id" equals id exactly; an
    empty File when there is none or the id is not valid. */
juce::File findById (const juce::File& folder, const juce::String& id);

/** Stores one favourite: its JSON text (which must carry the same id) and, when not
    empty, its MIDI file. A favourite already stored under this id is replaced in place,
    under its first name. True on success; a failed step writes nothing further. */
bool save (const juce::File& folder,
           const juce::String& id,
           const juce::String& name,
           const juce::String& json,
           const juce::MemoryBlock& midi);

/** Moves the favourite's ".mid" and ".tarovin" files to the user's trash, or into the
    folder's "Removed" subfolder when the trash cannot take them. */
void remove (const juce::File& folder, const juce::String& id);

/** The stored favourites, newest first (equal times by file name), each with "file"
    added: at most limit of them and at most listBytes of JSON text in all. */
juce::Array<juce::var> list (const juce::File& folder, int limit);

constexpr int listLimit = 1000;
constexpr int maxJsonChars = 2000000;
/** A "loved" message of 1000 items of 2 MB each would be 2 GB: the list stops here. */
constexpr juce::int64 listBytes = 64 * 1024 * 1024;

/** Creates the folder when missing and shows it in the system's file browser. */
void openFolder (const juce::File& folder);
} // namespace loved
