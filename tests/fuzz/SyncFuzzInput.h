#pragma once

#include "Processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace syncfuzz
{
/** A processor for fuzzing whose hand-over clock jumps 3 s per call, so every sweep
    frees what the audio side no longer plays and memory stays flat. */
struct FuzzProcessor
{
    TarovinProcessor p;
    double now = 0.0;
    FuzzProcessor();
};

/** One fuzz input, taken as a host state and as a "sync" message, then played from on
    the audio side and round-tripped through the state. Returns an empty string when
    every invariant held, else what broke. */
std::string runInput (FuzzProcessor& f, const uint8_t* data, size_t size);

/** A message already in memory, with values JSON cannot carry (NaN, infinities). */
std::string runMessage (FuzzProcessor& f, const juce::var& message);

/** Every clamp the hand-over promises, checked on the current snapshot and settings. */
std::string checkInvariants (const TarovinProcessor& p);
} // namespace syncfuzz
