#pragma once

#include <juce_core/juce_core.h>

/** The favourites ("Loved" ideas) kept as file pairs in a per-user folder, shared by
    both editions. Every call reads the folder afresh; nothing is kept in memory.

    Only the folder's place and opening it exist so far. Saving, listing and removing
    favourites are not written yet: until they are, a save answers false (the page
    shows that the save failed, never a false success), the list is empty and a
    removal changes nothing. */
namespace loved
{
/** ~/Music/Duskvane/Tarovin/Loved under the user's music folder; not created here. */
juce::File folder();

/** Stores one favourite: its JSON text and, when not empty, its MIDI file. True on success. */
bool save (const juce::File& folder,
           const juce::String& id,
           const juce::String& name,
           const juce::String& json,
           const juce::MemoryBlock& midi);

/** Moves the favourite with this id out of the folder, when there is one. */
void remove (const juce::File& folder, const juce::String& id);

/** The stored favourites, newest first, at most limit of them: the items of "loved". */
juce::Array<juce::var> list (const juce::File& folder, int limit);

constexpr int listLimit = 1000;

/** Creates the folder when missing and shows it in the system's file browser. */
void openFolder (const juce::File& folder);
} // namespace loved
