#pragma once

#include "ArpCore/ArpTypes.h"
#include "ArpCore/Key.h"
#include "ArpCore/VoiceLeading.h"
#include "NoteSet.h"
#include "PlayData.h"

#include <atomic>
#include <cstdint>
#include <vector>

/** Which notes a slot plays (audio thread). In "follow" input the slot's events are
    realised over the chord held now; realising is costly next to a block, so the result
    stays cached until the chord, the slot or the snapshot changes. The page's own notes
    play as they are. Storage is reserved at construction; rendering never allocates. */
class SlotRenderer
{
public:
    /** Where the renderer publishes the key it used and the voicing word. */
    SlotRenderer (std::atomic<int>& keyWord, std::atomic<uint32_t>& voicingWord);

    struct Chord
    {
        NoteSet set;
        int32_t list[128] = {};
        int count = 0;

        void assign (const NoteSet& notes) noexcept
        {
            set = notes;
            count = notes.toList (list);
        }
    };

    struct Notes
    {
        const arp::Note* data = nullptr;
        int count = 0;
    };

    /** The notes of one slot (clamped to 0..7) of the snapshot, over the whole cycle. */
    Notes
    renderSlot (const PlayData& snapshot, int slot, bool pageNotes, const Chord& chord, uint32_t keyOverride) noexcept;

    /** The cached notes, whatever they belong to. */
    Notes cached() const noexcept { return { noteScratch.data(), cachedCount }; }

    void dropRenderCache() noexcept { renderCacheKey = -1; }
    /** Forgets the remembered key (a new run starts); the cache goes with it. */
    void resetKey() noexcept;
    /** Forgets the voice-leading state (the host started); the cache goes with it. */
    void resetVoices() noexcept;

private:
    std::atomic<int>& keyWord;
    std::atomic<uint32_t>& voicingWord;

    std::vector<arp::Note> noteScratch;
    int64_t renderCacheKey = -1; // serial of the snapshot the cached notes belong to; -1 = none
    int cachedCount = 0;
    NoteSet cachedNoteSet;
    int cachedSlot = -1;
    arp::KeyMemory keyMemory;
    arp::VoiceState voiceState;
};
