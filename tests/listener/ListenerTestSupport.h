#pragma once

#include "Listener/Listener.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace listentest
{

/** The processor's shared fields, with the same names and lengths. */
struct FakeProcessorFields
{
    std::atomic<int> scConnected { 0 }, scSignal { 0 }, scRoot { -1 }, scQual { 0 };
    std::atomic<int> scKeyRoot { -1 }, scKeyMinor { 0 }, scOnsets { 0 };
    std::atomic<float> scConf { 0.0f }, scKeyConf { 0.0f };
    std::array<std::atomic<int>, 60> scFix;
    std::array<std::atomic<int>, 1024> spotFix, heard, heardGen;
    std::atomic<int> heardChangeCount { 0 }, currentHalf { -1 }, heardGeneration { 0 };
    int lastHeardHalf = -1;
    std::array<std::atomic<float>, 32> scGroove;

    FakeProcessorFields();
    listen::SharedFields shared() { return listen::SharedFields::of (*this); }
    std::vector<int> heardIds (int count) const;
};

std::unique_ptr<listen::Listener> makeListener (double sampleRate);

//==============================================================================
// Audio.

/** A chord to synthesise: root pitch class and intervals above it. */
struct TestChord
{
    const char* name;
    int root;
    std::vector<int> intervals; // above the root, root included as 0
    int expectedId;             // chord id the listener should hear
};

/** C, Am, F, G, Dm7, G7, Cmaj7, Csus4 (heard as C). */
const std::vector<TestChord>& eightChords();
/** C, Am, F, G. */
const std::vector<TestChord>& fourChords();

struct ChordAudioOptions
{
    double sampleRate = 48000.0;
    double bpm = 120.0;
    double beatsPerChord = 2.0; // one chord per half bar
    int chordCount = 16;        // chords rendered, cycling through the list
    float noiseLevel = 0.0f;    // white noise amplitude added
    uint32_t seed = 1;
    float harmonicFall = 1.0f; // harmonic h has 1/h^harmonicFall of the fundamental
    float toneLevel = 0.08f;   // each chord tone's fundamental
    float bassLevel = 0.08f;   // the bass note's fundamental: as loud as a chord tone
    int chordRootNote = 48;    // MIDI note of C in the chord's register; the bass is an octave below
};

/** Each chord tone with harmonics 1..8 at 1/h, a bass an octave below the root, short attack. */
std::vector<float> renderChords (const std::vector<TestChord>& chords, const ChordAudioOptions& options);

std::vector<float> whiteNoise (double sampleRate, double seconds, float amplitude, uint32_t seed);
std::vector<float> sine (double sampleRate, double seconds, double frequency, float amplitude);

//==============================================================================
// A simulated host: plays from beat 0 at a steady tempo, feeds the side chain in
// blocks, and asks for the chord as the processor does (one second of latency).

struct BlockResult
{
    double playTick; // block's playing position (latency removed)
    listen::Listener::PlayedChord chord;
};

struct HostRun
{
    double sampleRate = 48000.0;
    double bpm = 120.0;
    bool playing = true;
    bool everyBeat = false;
    int channels = 1;
    // Next block size; the default is 512.
    std::function<int()> nextBlockSize;

    /** Runs the whole signal through the listener; one result per block. */
    std::vector<BlockResult>
    run (listen::Listener& listener, FakeProcessorFields& fields, const std::vector<float>& mono);
};

/** A pseudo-random block size in 1..4096. */
std::function<int()> randomBlockSizes (uint32_t seed);

//==============================================================================
// Band magnitudes for analyseFrame.

/** Magnitudes whose frame chroma is `chroma` (no bass): chroma² in the 48..59 octave. */
std::array<float, 60> magnitudesForChroma (const std::array<float, 12>& chroma);

/** Equal-strength pitch classes as chroma (1 each). */
std::array<float, 12> chromaOf (std::initializer_list<int> pitchClasses, float level = 1.0f);

/** Analyses `frames` frames spread evenly over beat `beat`. */
void analyseBeat (listen::Listener& listener,
                  int64_t beat,
                  const std::array<float, 60>& magnitudes,
                  int frames = 12,
                  bool signal = true);

} // namespace listentest
