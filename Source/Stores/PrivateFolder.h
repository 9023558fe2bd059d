#pragma once

#include <juce_core/juce_core.h>

/** A folder only this user may enter, for files another program is handed by path (the
    files a host takes from a drag). A folder another user made first, or a symbolic link
    in its place, could swap those files for the host: such a folder is refused. */
namespace privatefolder
{
/** Creates the folder (its parents as usual, itself with mode 0700) or checks the one
    that is there: a real folder, not a symbolic link, owned by this user; a folder of
    ours that others may enter is closed to them. False when the folder is refused or
    cannot be made. */
bool ensure (const juce::File& folder);
} // namespace privatefolder
