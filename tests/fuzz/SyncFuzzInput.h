#pragma once

#include "Processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace syncfuzz
{
/** A prepared processor for fuzzing with a chord held, so every block renders the
    newest snapshot. Replaced snapshots are freed once their two seconds of grace are
    over, as in a host; the hand-over's own tests drive its clock. */
struct FuzzProcessor
{
    TarovinProcessor p;
    FuzzProcessor();

    /** One block on the audio side: takes the newest snapshot and renders from it. */
    void playBlock();

private:
    juce::AudioBuffer<float> audio { 2, 128 };
    juce::MidiBuffer midi;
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
