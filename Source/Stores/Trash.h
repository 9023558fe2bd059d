#pragma once

#include <juce_core/juce_core.h>

/** The freedesktop.org home trash, which file managers list and can restore from.

    JUCE 7's File::moveToTrash on Linux moves the file into ~/.local/share/Trash/files
    without the ".trashinfo" record beside it, so no file manager can show where it came
    from or put it back. This writes the record first (created exclusively under a free
    name, so two removals never share one) and then renames the file into place. */
namespace trash
{
/** Moves a regular file into the home trash (userfolders::trash). False when it cannot (another file system,
    no permission, no such file); the file is then where it was. */
bool moveToTrash (const juce::File& file);

/** The path as the record's "Path=" value: UTF-8, percent-encoded except for unreserved
    characters and "/". Exposed for tests. */
juce::String encodePath (const juce::String& absolutePath);
} // namespace trash
