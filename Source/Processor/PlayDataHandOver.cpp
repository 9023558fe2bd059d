/*
 * Owns the published snapshot and the list of replaced ones, and decides when each may be freed.
 * handOver retires the old snapshot, publishes the new one and then sweeps, all under one lock.
 * The audio thread's side meets it through the two atomic pointers.
 */
#include "PlayDataHandOver.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <mutex>

PlayDataHandOver::PlayDataHandOver()
{
    ownedPlayData = std::make_unique<PlayData>();
    currentPlayData.store (ownedPlayData.get(), std::memory_order_seq_cst);
}

PlayDataHandOver::~PlayDataHandOver()
{
    for (auto it = retiredList.rbegin(); it != retiredList.rend(); ++it)
        it->data.reset();
    retiredList.clear();
    currentPlayData.store (nullptr);
    playingPlayData.store (nullptr);
    ownedPlayData.reset();
}

double PlayDataHandOver::handOverNow() const
{
    if (handOverClock)
        return handOverClock();
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

void PlayDataHandOver::handOver (std::unique_ptr<PlayData> fresh)
{
    const std::lock_guard<PiRecursiveMutex> guard (handOverLock);

    // fresh must not be null. The serial is set before the pointer is published, so a reader
    // cannot see a snapshot without it.
    fresh->serial = ++lastPlayDataSerial;

    // Moving the old snapshot into the list keeps it alive while currentPlayData still points at
    // it.
    if (ownedPlayData != nullptr)
        retiredList.push_back ({ std::move (ownedPlayData), handOverNow() });

    ownedPlayData = std::move (fresh);
    // Sequentially consistent, not just release: publishPlayData's re-check relies on
    // this store and sweepRetired's load of playingPlayData being totally ordered.
    currentPlayData.store (ownedPlayData.get(), std::memory_order_seq_cst);

    sweepRetired();
}

void PlayDataHandOver::sweepRetired()
{
    // Runs with handOverLock held by handOver. A snapshot retired at 10.0 stays at 12.0, since the
    // limit is inclusive, and may go at 12.1 unless the audio thread holds it. Sweeps happen at
    // hand-overs, so one that is spared waits for a later one.
    const auto now = handOverNow();
    const auto* inUse = playingPlayData.load (std::memory_order_seq_cst);

    const auto stillNeeded = [now, inUse] (const Retired& r)
    { return now - r.retiredAt <= retireGraceSeconds || r.data.get() == inUse; };

    // stable_partition keeps the survivors in order; the tail's snapshots die with erase.
    const auto firstDead = std::stable_partition (retiredList.begin(), retiredList.end(), stillNeeded);
    retiredList.erase (firstDead, retiredList.end());
}

std::vector<uint64_t> PlayDataHandOver::retiredSerials() const
{
    const std::lock_guard<PiRecursiveMutex> guard (handOverLock);
    std::vector<uint64_t> serials;
    for (const auto& r : retiredList)
        serials.push_back (r.data->serial);
    return serials;
}

bool PlayDataHandOver::keeps (const PlayData* snapshot) const
{
    const std::lock_guard<PiRecursiveMutex> guard (handOverLock);
    return snapshot == ownedPlayData.get()
           || std::any_of (retiredList.begin(),
                           retiredList.end(),
                           [snapshot] (const Retired& r) { return r.data.get() == snapshot; });
}
