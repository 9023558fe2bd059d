#pragma once

#include <cstdint>

namespace arp
{

// The one time base shared with the page.
constexpr int ticksPerQuarter = 480;
constexpr int ticksPerBar = 1920;
constexpr int ticksPerHalfBar = 960;
constexpr int ideaBars = 8;
constexpr int ticksPerIdea = ticksPerBar * ideaBars; // 15360: one looping pattern

// Longest event or note list the audio thread ever works through.
constexpr int maxEventsPerList = 2048;

/** One pattern event relative to a chord, as parsed from a page event row. */
struct Ev
{
    int32_t t = 0;      // start within the 8-bar idea
    int32_t off = 0;    // timing offset added where the note is placed
    int32_t dur = 0;    // length in ticks
    int32_t k = 0;      // chord-tone index, counted up through tones and octaves
    int32_t oct = 0;    // octave shift
    int32_t vel = 100;  // velocity
    bool ghost = false; // page-only ghost flag
    int32_t pass = 0;   // passing-step count, 0 for none
    bool resolve = false;
    bool ant = false; // anticipation: kept out of the voice-leading reference
    int32_t bar = 0;  // bar 0..7 of the idea
    bool tri = false; // triad-counted voicing
    bool triFour = false;
    bool fix = false; // this event's bar takes no octave-fitting shift
};

/** One realised note of the 8-bar cycle. */
struct Note
{
    int32_t tick = 0;
    int32_t dur = 0;
    int32_t pitch = 60;
    int32_t vel = 100;
};

} // namespace arp
