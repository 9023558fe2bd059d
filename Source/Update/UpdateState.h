#pragma once

#include <juce_core/juce_core.h>

namespace duskvane
{
/** The per-user file every plug-in of the maker shares: one member per plug-in id,
    holding the last good feed answer ("answer", "checkedAt") and the version the user
    chose to skip ("skip"). */
struct UpdateState
{
    /** DUSKVANE_UPDATE_STATE when set, else the settings folder's
        "Duskvane/Updates/state.json". */
    static juce::File file();

    /** The member for id; void when the file is missing, unreadable or has none. */
    static juce::var load (const juce::String& id);

    /** Replaces the member for id and keeps every other one. The file is replaced by
        one rename, so a reader in another process always sees a whole file; a failed
        write keeps the old file. */
    static void save (const juce::String& id, const juce::var& entry);

    /** Larger files are not ours and read as empty. */
    static constexpr juce::int64 maxFileBytes = 4 << 20;
};

/** Serialises every load and save of this process. */
juce::CriticalSection& stateLock();
} // namespace duskvane
