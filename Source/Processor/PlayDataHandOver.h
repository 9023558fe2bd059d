#pragma once

#include "PiRecursiveMutex.h"
#include "PlayData.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** Hands immutable play-data snapshots from the message thread to the audio thread.

    The message thread publishes a fresh snapshot (`handOver`); the one it replaces is
    retired and deleted by a later sweep once it is older than the grace period and the
    audio thread no longer holds it. The audio thread only swaps pointers: it never
    allocates, locks or deletes. */
class PlayDataHandOver
{
public:
    /** Starts with an empty snapshot published, so the audio thread always has one. */
    PlayDataHandOver();
    /** The host has stopped the audio thread by now, so every snapshot may go. */
    ~PlayDataHandOver();

    // A retired snapshot outlives its replacement by this long, and is never deleted
    // while the audio thread holds it.
    static constexpr double retireGraceSeconds = 2.0;

    /** Seconds on a monotonic clock; empty means JUCE's high-resolution counter. Tests set it. */
    std::function<double()> handOverClock;

    //==============================================================================
    // Message thread (any thread but the audio thread; calls are serialised here).

    /** Gives the snapshot a new serial, publishes it, retires the one it replaces and
        sweeps what may go. */
    void handOver (std::unique_ptr<PlayData> fresh);

    /** The serials of the replaced snapshots not yet swept, oldest first. */
    std::vector<uint64_t> retiredSerials() const;

    /** Whether the snapshot is still kept: the published one or a replaced one not yet
        swept. Compares the address only, so a freed one may be asked about. */
    bool keeps (const PlayData* snapshot) const;

    /** The newest snapshot, for reading on the message thread. */
    const PlayData& newest() const noexcept { return *currentPlayData.load (std::memory_order_seq_cst); }

    //==============================================================================
    // Audio thread.

    /** The newest published snapshot; not yet protected (see publishPlayData). */
    PlayData* current() const noexcept { return currentPlayData.load (std::memory_order_seq_cst); }

    /** The snapshot the audio thread holds now, null before the first block plays. */
    PlayData* playing() const noexcept { return playingPlayData.load (std::memory_order_relaxed); }

    /** Makes `wanted` the snapshot the audio thread holds and returns what it may read.
        Stores it, then checks that it is still the current one: if it was replaced
        meanwhile, an audio thread stalled past the grace period could be holding a freed
        pointer, so it takes the current one instead and checks again. A snapshot already
        held stays protected (a deferred switch keeps playing it) and is returned as it is.
        No allocation, no lock, no wait beyond a replacement racing each check. */
    PlayData* publishPlayData (PlayData* wanted) noexcept
    {
        if (wanted != nullptr && playingPlayData.load (std::memory_order_relaxed) == wanted)
        {
            playingPlayData.exchange (wanted, std::memory_order_seq_cst);
            return wanted;
        }

        for (;;)
        {
            playingPlayData.exchange (wanted, std::memory_order_seq_cst);
            auto* now = currentPlayData.load (std::memory_order_seq_cst);
            if (now == wanted)
                return wanted;
            wanted = now;
        }
    }

    /** The current snapshot, published and safe to read for the block. */
    PlayData* acquirePlayData() noexcept { return publishPlayData (current()); }

private:
    double handOverNow() const;
    void sweepRetired();

    std::atomic<PlayData*> currentPlayData { nullptr };
    std::atomic<PlayData*> playingPlayData { nullptr };
    std::unique_ptr<PlayData> ownedPlayData;
    std::vector<Retired> retiredList;
    uint64_t lastPlayDataSerial = 0; // under handOverLock
    mutable PiRecursiveMutex handOverLock;
};
