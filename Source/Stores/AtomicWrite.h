#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Whole-file replacement for the user's files: the new content goes to a hidden
    temporary file beside the target and is moved over it only when every byte was
    written, so a full disk or a failing write leaves the old file as it was.
    (juce::File::replaceWithText moves the temporary file over the target even when
    writing it failed.) */
namespace storefiles
{
/** The text with every line break written as "\r\n": a lone "\n" gains its "\r",
    an existing "\r\n" stays as it is. */
juce::String withCrLf (const juce::String& text);

bool replaceWithBytes (const juce::File& target, const void* data, size_t size);

/** Writes the text as UTF-8 (no byte order mark) with "\r\n" line breaks. */
bool replaceWithText (const juce::File& target, const juce::String& text);

/** The file's text, read as UTF-8 with malformed sequences replaced and a leading byte
    order mark left out; nothing when the file is missing, unreadable or larger than
    maxBytes (a file no writer of ours could have made). */
std::optional<juce::String> readText (const juce::File& file, juce::int64 maxBytes);
} // namespace storefiles
