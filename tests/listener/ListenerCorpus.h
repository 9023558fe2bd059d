#pragma once

// The real-instrument corpus: progressions played by General-MIDI instruments, rendered
// by fluidsynth with the FluidR3 GM sound font, and the listener's accuracy on them.

#include <cstdint>
#include <string>
#include <vector>

namespace listentest
{

/** One half bar of a piece: the chord played and the chord id the listener must report. */
struct CorpusChord
{
    std::string played; // as written, e.g. "G7/F"
    int root = 0;
    std::vector<int> intervals; // above the root, 0 first
    int bass = 0;               // pitch class of the lowest note
    int truthId = -1;           // root * 5 + quality
    bool plainTriad = false;    // a major or minor triad (inversions included)
};

struct CorpusPiece
{
    std::string name;
    int program = 0;
    std::string style; // block, strum, broken, pad
    double bpm = 120.0;
    int bassProgram = -1; // -1 none
    bool drums = false;
    double noiseDb = -1.0; // pink noise this many dB below the music; negative: none
    int keyRoot = 0;
    bool keyMinor = false;
    std::vector<CorpusChord> chords;
};

/** Reads progressions.txt; on a fault returns nothing and says why in error. */
std::vector<CorpusPiece> readCorpus (const std::string& path, std::string& error);

/** The piece as a standard MIDI file (format 0, 480 ticks a beat, two seconds of tail). */
std::vector<uint8_t> midiFileOf (const CorpusPiece& piece);

/** Empty when fluidsynth and the FluidR3 GM sound font are there, else what is missing. */
std::string corpusRendererMissing();

/** The piece rendered at 48 kHz and mixed to mono (noise added as the piece asks).
    Renders are cached in cacheDir by the MIDI file's content. Empty on failure (error says why). */
std::vector<float> renderedPiece (const CorpusPiece& piece, const std::string& cacheDir, std::string& error);

/** What the listener heard in a piece, through the simulated host. */
struct PieceHearing
{
    std::vector<int> heard; // heard timeline, one id per half bar
    int keyRoot = -1;
    bool keyMinor = false;
    double listenerSeconds = 0.0; // time spent in the listener
    double audioSeconds = 0.0;
};

PieceHearing hearPiece (const CorpusPiece& piece, const std::vector<float>& mono);

/** Counts over any number of pieces. */
struct CorpusTally
{
    int halves = 0, exact = 0, rootTriad = 0;
    int triads = 0, triadsAsSeventh = 0;
    int inversions = 0, inversionRoots = 0;
    int sevenths = 0, seventhsExact = 0;
    int pieces = 0, keys = 0;
    double listenerSeconds = 0.0, audioSeconds = 0.0;

    void add (const CorpusPiece& piece, const PieceHearing& hearing);
    static double share (int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }
};

/** The full accuracy table: per piece, then the whole corpus, with the misses listed. */
std::string corpusTable (const std::vector<CorpusPiece>& pieces, const std::vector<PieceHearing>& hearings);

/** Name of a chord id in the listener's vocabulary ("C#m7"), "-" for none. */
std::string chordName (int id);

} // namespace listentest
