#pragma once

#include "ListenerTypes.h"

#include <atomic>
#include <cstddef>
#include <tuple>
#include <type_traits>

namespace listen
{

/** Where the listener publishes its status and keeps the heard timeline: pointers to
    the processor's shared atomics (and its audio-thread-only lastHeardHalf). The
    processor builds it once with `SharedFields::of (*this)`; any object with members
    of the same names and array lengths works (tests use a plain struct).

    Every store is relaxed; the two counters use atomic increments. The editor reads
    these on its timer, so fields of two different blocks may be seen together. */
struct SharedFields
{
    std::atomic<int>* scConnected = nullptr;
    std::atomic<int>* scSignal = nullptr;
    std::atomic<int>* scRoot = nullptr;
    std::atomic<int>* scQual = nullptr;
    std::atomic<float>* scConf = nullptr;
    std::atomic<int>* scKeyRoot = nullptr;
    std::atomic<int>* scKeyMinor = nullptr;
    std::atomic<float>* scKeyConf = nullptr;
    std::atomic<int>* scOnsets = nullptr;
    std::atomic<float>* scGroove = nullptr; // numGrooveSlots entries

    const std::atomic<int>* scFix = nullptr;   // numChordIds entries, written by the message thread
    const std::atomic<int>* spotFix = nullptr; // numHalfBars entries, written by the message thread
    std::atomic<int>* heard = nullptr;         // numHalfBars entries
    std::atomic<int>* heardGen = nullptr;      // numHalfBars entries
    std::atomic<int>* heardChangeCount = nullptr;
    std::atomic<int>* currentHalf = nullptr;
    std::atomic<int>* heardGeneration = nullptr;
    int* lastHeardHalf = nullptr; // audio thread only

    bool complete() const noexcept
    {
        return scConnected && scSignal && scRoot && scQual && scConf && scKeyRoot && scKeyMinor && scKeyConf && scOnsets
               && scGroove && scFix && spotFix && heard && heardGen && heardChangeCount && currentHalf
               && heardGeneration && lastHeardHalf;
    }

    template <typename Owner>
    static SharedFields of (Owner& o) noexcept
    {
        static_assert (lengthOf<decltype (o.scGroove)>() == numGrooveSlots, "scGroove needs 32 entries");
        static_assert (lengthOf<decltype (o.scFix)>() == numChordIds, "scFix needs 60 entries");
        static_assert (lengthOf<decltype (o.spotFix)>() == numHalfBars, "spotFix needs 1024 entries");
        static_assert (lengthOf<decltype (o.heard)>() == numHalfBars, "heard needs 1024 entries");
        static_assert (lengthOf<decltype (o.heardGen)>() == numHalfBars, "heardGen needs 1024 entries");

        SharedFields f;
        f.scConnected = &o.scConnected;
        f.scSignal = &o.scSignal;
        f.scRoot = &o.scRoot;
        f.scQual = &o.scQual;
        f.scConf = &o.scConf;
        f.scKeyRoot = &o.scKeyRoot;
        f.scKeyMinor = &o.scKeyMinor;
        f.scKeyConf = &o.scKeyConf;
        f.scOnsets = &o.scOnsets;
        f.scGroove = o.scGroove.data();
        f.scFix = o.scFix.data();
        f.spotFix = o.spotFix.data();
        f.heard = o.heard.data();
        f.heardGen = o.heardGen.data();
        f.heardChangeCount = &o.heardChangeCount;
        f.currentHalf = &o.currentHalf;
        f.heardGeneration = &o.heardGeneration;
        f.lastHeardHalf = &o.lastHeardHalf;
        return f;
    }

private:
    template <typename Array>
    static constexpr std::size_t lengthOf()
    {
        return std::tuple_size<std::remove_cv_t<std::remove_reference_t<Array>>>::value;
    }
};

} // namespace listen
