#pragma once

#include <cstdint>

namespace listen
{

// Front end.
constexpr int numBands = 60;       // semitone bands, band k = MIDI note lowestBandNote + k
constexpr int lowestBandNote = 36; // C2
constexpr int band440 = 33;        // A4
constexpr int longBands = 36;      // bands below this use the long window (MIDI 36..71)
constexpr int bandGroupSize = 12;  // bands measured together; divides both window ranges
constexpr int lowPassTaps = 63;
constexpr int ringSize = 4096;   // decimated ring and long window
constexpr int shortSize = 1024;  // short window for the upper bands
constexpr int shortStart = 1536; // short window sits at the centre of the long one
constexpr int hopSize = 512;     // decimated samples between frames
constexpr int maxChunk = 1024;   // mono samples mixed at a time
constexpr double targetRate = 12000.0;
constexpr double freeClockOffset = 10000000.0; // free-clock beats never meet host positions

static_assert (longBands % bandGroupSize == 0 && numBands % bandGroupSize == 0, "groups never mix windows");

// Records.
constexpr int numBeatRecords = 1024;
constexpr int numHalfRecords = 512;
constexpr int64_t emptyBeat = -1000000;
constexpr double emptyUpdate = -1e9;

// Chord ids: root * 5 + quality.
constexpr int numQualities = 5; // major, "m", "7", "maj7", "m7"
constexpr int numChordIds = 60;
constexpr int playAsHeard = 60;   // spot-fix value: play what is heard, no whole-song fix
constexpr int numHalfBars = 1024; // heard timeline and spot fixes
constexpr int ticksPerBeat = 480;
constexpr int ticksPerHalf = 960;
constexpr int heardWriteOffset = 240; // ticks into a half bar before it is written to the timeline

// Templates scored by `score`.
constexpr int numTemplates = 8;
constexpr int numTemplateIndices = 12 * numTemplates; // root * 8 + template
constexpr float impossible = -1e9f;

// Onsets and groove.
constexpr int onsetSize = 256;
constexpr int onsetBins = 128;
constexpr int onsetHop = 64;
constexpr int numGrooveSlots = 32; // sixteenths over two bars

/** A chord reading. An empty one has root -1 and count 0. */
struct Reading
{
    int32_t root = -1;       // pitch class, -1 none
    int32_t quality = 0;     // 0 major, 1 "m", 2 "7", 3 "maj7", 4 "m7"
    float confidence = 0.0f; // 0..1
    int32_t notes[4] = {};   // MIDI numbers from C3 upwards
    int32_t count = 0;       // 3 or 4; 0 when empty

    bool hasRoot() const noexcept { return root >= 0; }
    int32_t id() const noexcept { return root >= 0 ? root * numQualities + quality : -1; }
};

/** The reading of a chord id (root id/5, quality id%5) with its notes; empty outside 0..59. */
Reading readingOfId (int id) noexcept;

/** The reading of a root and reported quality with its notes; empty for bad values. */
Reading readingOf (int root, int quality, float confidence) noexcept;

/** Evidence gathered for one beat of the host's timeline. */
struct BeatRecord
{
    int64_t beat = emptyBeat;
    float chroma[12] = {};
    float bass[12] = {};
    float frames = 0.0f;
    float tonal = 0.0f;
    float raw = 0.0f;
    double lastUpdate = emptyUpdate;
    float passChroma[12] = {};
    float passFrames = 0.0f;
    float passTonal = 0.0f;
    float passRaw = 0.0f;
    int32_t passCount = 0;
    bool hadData = false;
    bool changed = false;
    float firstChroma[12] = {};
    float prevFirstChroma[12] = {};
    int32_t prevPassCount = 0;
    bool usePass = false;
    // Chroma of the register chords are voiced in (MIDI 48..71), main and pass sums: a
    // seventh heard only above it is the lower notes' harmonics, not a played note.
    float middle[12] = {};
    float passMiddle[12] = {};
};

/** The chord decided for one half bar. */
struct HalfRecord
{
    int64_t half = emptyBeat;
    int32_t templateIndex = -1; // root * 8 + template, -1 none
    float energy = 0.0f;
    Reading reading;
};

/** A 12-flag key mask: classes in the key. */
struct KeyMask
{
    bool in[12] = {};
};

} // namespace listen
