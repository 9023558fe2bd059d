#include "SlotRenderer.h"

#include "ArpCore/Realize.h"

#include <algorithm>

SlotRenderer::SlotRenderer (std::atomic<int>& keyWordOut, std::atomic<uint32_t>& voicingWordOut)
    : keyWord (keyWordOut)
    , voicingWord (voicingWordOut)
{
    noteScratch.resize (arp::maxEventsPerList);
}

void SlotRenderer::resetKey() noexcept
{
    keyMemory.clear();
    dropRenderCache();
}

void SlotRenderer::resetVoices() noexcept
{
    voiceState.clear();
    dropRenderCache();
}

SlotRenderer::Notes SlotRenderer::renderSlot (
    const PlayData& snapshot, int slot, bool pageNotes, const Chord& chord, uint32_t keyOverride) noexcept
{
    slot = std::clamp (slot, 0, PlayData::numSlots - 1);
    const auto s = (size_t) slot;

    // The page's own notes play as they are; the cache and the key stay untouched.
    if (pageNotes)
    {
        const auto& prog = snapshot.prog[s];
        return { prog.data(), (int) prog.size() };
    }

    // The cache keys on the snapshot's serial, not its address: a freed snapshot's
    // address can come back for a new one and would replay stale notes.
    const bool hit = renderCacheKey == (int64_t) snapshot.serial && cachedSlot == slot && cachedNoteSet == chord.set;

    if (! hit)
    {
        auto formed = arp::formChord (chord.list, chord.count, keyMemory, keyOverride);
        keyWord.exchange ((int) formed.key);

        auto* out = noteScratch.data();
        const int capacity = (int) noteScratch.size();
        int count = 0;

        // An invalid chord (no notes) realises to nothing and is cached like any result.
        const auto& ev = snapshot.ev[s];
        const int evCount = std::min ((int) ev.size(), arp::maxEventsPerList);

        if (snapshot.vl[s])
        {
            count = arp::realizeVL (
                voiceState, ev.data(), evCount, formed.chord, snapshot.range[s], out, capacity, &voicingWord);
        }
        else
        {
            count = arp::realize (ev.data(), evCount, formed.chord, snapshot.range[s], out, capacity);
            voicingWord.exchange (0);
        }

        // A card of arpeggio and chords transposes its arpeggio only.
        if (const int shift = snapshot.shift[s]; shift != 0)
            for (int i = 0; i < count; ++i)
                out[i].pitch = std::clamp (out[i].pitch + shift, 0, 127);

        const auto& ev2 = snapshot.ev2[s];
        if (! ev2.empty() && count < capacity)
            count += arp::realize (ev2.data(),
                                   std::min ((int) ev2.size(), arp::maxEventsPerList),
                                   formed.chord,
                                   snapshot.range2[s],
                                   out + count,
                                   capacity - count);

        cachedNoteSet = chord.set;
        cachedSlot = slot;
        renderCacheKey = (int64_t) snapshot.serial;
        cachedCount = count;
    }

    return cached();
}
