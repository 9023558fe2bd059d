#pragma once

#include "NoteSet.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Keeps a note stream well formed from block to block (audio thread): a repeated
    note-on is always preceded by a note-off, no note-off goes out for a note that is
    not on, and all-notes-off or all-sound-off (controllers 123, 120) ends its channel's
    notes. Storage is reserved ahead (`reserve`); tidying never allocates. */
class NoteStreamTidy
{
public:
    /** Message thread: room for a whole block's stream in the scratch buffer. */
    void reserve (int bytes) { scratch.ensureSize ((size_t) bytes); }

    /** Tidies the buffer in place. The buffer must be reserved like the scratch buffer:
        when anything changes the two swap storage. */
    void tidy (juce::MidiBuffer& buffer) noexcept;

    /** The stream's notes are all off now (every voice it fed was silenced). */
    void forgetAll() noexcept;

    /** The notes on in the stream so far, on channel index 0..15. */
    const NoteSet& notesOn (int channelIndex) const noexcept { return on[(size_t) (channelIndex & 15)]; }

private:
    std::array<NoteSet, 16> on;
    juce::MidiBuffer scratch;
};
