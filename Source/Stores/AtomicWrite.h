#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Whole-file replacement for the user's files: the new content goes to a hidden
    temporary file beside the target (".Presets.json.tarovin-part-…") and is moved over
    it only when every byte was written and flushed to the disk, so a full disk or a
    failing write leaves the old file as it was, never half a file.
    (juce::File::replaceWithText moves the temporary file over the target even when
    writing it failed.) A temporary left by a process killed while writing is removed
    at the next write of its target. */
namespace storefiles
{
/** What every temporary's name holds after the dot and the target's name. */
constexpr const char* temporaryMark = ".tarovin-part-";
/** A temporary this old is left over; a younger one may be another instance's write. */
constexpr int staleSeconds = 60;

/** "." + the target's name + temporaryMark: the start of its temporaries' names. */
juce::String temporaryPrefix (const juce::File& target);

/** Removes the target's temporaries older than staleSeconds, also those of
    juce::TemporaryFile's naming (".Presets_temp1a2b.json"). */
void removeStaleTemporaries (const juce::File& target);

/** The text with every line break written as "\r\n": a lone "\n" gains its "\r",
    an existing "\r\n" stays as it is. */
juce::String withCrLf (const juce::String& text);

/** False when the folder cannot take the file or any byte could not be written. */
bool replaceWithBytes (const juce::File& target, const void* data, size_t size);

/** Writes the text as UTF-8 (no byte order mark) with "\r\n" line breaks. */
bool replaceWithText (const juce::File& target, const juce::String& text);

/** The file's text, read as UTF-8 with malformed sequences replaced and a leading byte
    order mark left out; nothing when the file is missing, unreadable or larger than
    maxBytes (a file no writer of ours could have made). */
std::optional<juce::String> readText (const juce::File& file, juce::int64 maxBytes);
} // namespace storefiles
