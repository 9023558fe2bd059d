#pragma once

#include <juce_core/juce_core.h>

/** Every name that comes from the page and ends up in a path (a saved folder or file,
    a dragged file, a favourite's stem) passes through here, so that no page text can
    reach another folder than the one it was meant for.

    JUCE's createLegalFileName keeps "~" and "..", and File::getChildFile reads a
    leading "~" as a home folder and ".." as the parent: neither is ever used on a page
    name. */
namespace filenames
{
/** A name longer than this (in UTF-8 bytes) is cut; file systems allow 255. */
constexpr int maxNameBytes = 200;

/** The page's name as one plain file-name component: the characters file names may
    not hold (those createLegalFileName removes), control characters and surrogate
    halves are dropped; leading "~", "." and white space go, as does trailing white
    space; a name longer than maxBytes is cut at a character boundary, keeping a short
    extension. A value that is not text, or nothing left, gives the fallback. */
juce::String plainName (const juce::var& pageName, const juce::String& fallback, int maxBytes = maxNameBytes);
juce::String plainName (const juce::String& pageName, const juce::String& fallback, int maxBytes = maxNameBytes);

/** The text cut to at most maxBytes of UTF-8, never inside a character. */
juce::String cutToBytes (const juce::String& text, int maxBytes);

/** The file directly inside folder with this plain name: never a path read from the
    name. An empty File when the name is not one plain component or the resolved
    path would not lie directly inside the folder. */
juce::File childOf (const juce::File& folder, const juce::String& plainName);

/** The first of name, "stem (2).ext", "stem (3).ext", ... for which taken is false. */
juce::String numbered (const juce::String& name, const std::function<bool (const juce::String&)>& taken);
} // namespace filenames
