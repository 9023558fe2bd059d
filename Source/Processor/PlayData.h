#pragma once

#include "ArpCore/ArpTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

/** The immutable snapshot of one "sync" message: what the audio thread plays.
    Built on the message thread, published through an atomic pointer, never changed after. */
struct PlayData
{
    static constexpr int numSlots = 8;

    std::array<std::vector<arp::Ev>, numSlots> ev;
    std::array<std::vector<arp::Note>, numSlots> prog;
    std::array<int32_t, numSlots> range { 2, 2, 2, 2, 2, 2, 2, 2 };
    std::array<bool, numSlots> vl {};
    std::array<std::vector<arp::Ev>, numSlots> ev2;
    std::array<int32_t, numSlots> range2 { 2, 2, 2, 2, 2, 2, 2, 2 };
    std::array<int32_t, numSlots> shift {};
    int32_t anchor = 0;

    // Given at hand-over; caches key on it because a freed snapshot's address can come back.
    uint64_t serial = 0;
};

/** A replaced snapshot waiting until the audio thread can no longer be reading it. */
struct Retired
{
    std::unique_ptr<PlayData> data;
    double retiredAt = 0.0; // seconds on the monotonic clock
};
