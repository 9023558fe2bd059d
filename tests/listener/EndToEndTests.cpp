// The listener driven like the processor drives it: synthesised chord audio on the side
// chain, a host playing at 120 beats per minute, one second of reported latency.

#include "ArpCore/Chord.h"
#include "ListenerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace listentest;

namespace
{
// Each chord lasts one second, which at 120 bpm is one half bar of 960 ticks. The second of
// latency keeps the last half bar from being played in full, so only chordCount - 1 = 23 are
// compared.
constexpr int chordCount = 24;        // three passes of the eight chords, 24 s
// An eighth of a half bar, 125 ms at this tempo; blocks before it are not checked.
constexpr double checkFromTick = 120; // the chord must be right from here into each half bar

// Indexed together with eightChords(), so both must keep the same order.
const char* const expectedNames[8] = { "C", "Am", "F", "G", "Dm7", "G7", "Cmaj7", "C" };

struct RunSetup
{
    const char* label;
    double sampleRate;
    int blockSize; // 0: random sizes
};

// Names the chord from its notes alone, so a reading with the right id but wrong notes still
// fails. Notes that form no known chord give "(none)", which matches no expected name.
std::string nameOfNotes (const listen::Reading& reading)
{
    const auto chord = arp::detectChord (reading.notes, reading.count);
    return chord.valid ? std::string (chord.name) : std::string ("(none)");
}

struct Outcome
{
    std::vector<int> heard;
    std::vector<int> playedMidHalf; // played id of the block that holds the middle of each half bar
    listen::KeyTracker key;
};

// Plays one whole run and checks every block past the start of its half bar on the way. What it
// returns lets the caller compare runs whose blocks do not line up.
Outcome runProgression (const RunSetup& setup)
{
    auto listener = makeListener (setup.sampleRate);
    FakeProcessorFields fields;
    ChordAudioOptions options;
    // The audio and the host must share one rate, or the chords would drift off the half bar grid.
    options.sampleRate = setup.sampleRate;
    options.chordCount = chordCount;
    const auto audio = renderChords (eightChords(), options);

    HostRun host;
    host.sampleRate = setup.sampleRate;
    if (setup.blockSize > 0)
        host.nextBlockSize = [size = setup.blockSize] { return size; };
    else
        host.nextBlockSize = randomBlockSizes (7);
    const auto blocks = host.run (*listener, fields, audio);

    Outcome outcome;
    outcome.heard = fields.heardIds (chordCount - 1);
    // -2 is neither a chord id nor the -1 of "no chord". It marks a slot as still empty, so each
    // is filled once and a half bar that no block reached stands out.
    outcome.playedMidHalf.assign (chordCount - 1, -2);
    outcome.key = listener->key();

    for (const auto& block : blocks)
    {
        // The latency puts the first blocks before the song's start, where there is no half bar to
        // compare.
        if (block.playTick < 0.0)
            continue;
        // Tick 2500, for example, gives half bar 2 and 580 ticks into it.
        const auto half = (int) std::floor (block.playTick / 960.0);
        // This also keeps the index inside playedMidHalf, whose last entry is 22.
        if (half >= chordCount - 1)
            continue;
        const double into = block.playTick - half * 960.0;
        if (into < checkFromTick)
            continue;

        const auto& chord = eightChords()[(size_t) half % 8];
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and
        // this function returns an Outcome.
        EXPECT_EQ (block.chord.playedId, chord.expectedId)
            << setup.label << ": half " << half << " (" << chord.name << "), " << into << " ticks in";
        EXPECT_EQ (nameOfNotes (block.chord.reading), expectedNames[half % 8]) << setup.label << ": half " << half;

        if (into <= 480.0 && outcome.playedMidHalf[(size_t) half] == -2)
            outcome.playedMidHalf[(size_t) half] = block.chord.playedId;
    }
    return outcome;
}
} // namespace

TEST (ListenerEndToEnd, HearsEveryHalfBarAtEverySampleRateAndBlockSize)
{
    const RunSetup setups[] = {
        { "44.1 kHz, 512", 44100.0, 512 }, { "48 kHz, 512", 48000.0, 512 },   { "96 kHz, 512", 96000.0, 512 },
        { "48 kHz, 64", 48000.0, 64 },     { "48 kHz, 2048", 48000.0, 2048 }, { "48 kHz, random", 48000.0, 0 },
        { "96 kHz, random", 96000.0, 0 },
    };

    std::vector<int> expectedHeard;
    for (int h = 0; h < chordCount - 1; ++h)
        expectedHeard.push_back (eightChords()[(size_t) h % 8].expectedId);

    // The reference is checked against the written chords first, since the other runs are then
    // measured against it.
    const auto reference = runProgression (setups[1]);
    EXPECT_EQ (reference.heard, expectedHeard);

    // The reference setup runs again in this loop, so two runs with equal input must also agree.
    for (const auto& setup : setups)
    {
        const auto outcome = runProgression (setup);
        EXPECT_EQ (outcome.heard, expectedHeard) << setup.label;
        EXPECT_EQ (outcome.playedMidHalf, reference.playedMidHalf) << setup.label;
        EXPECT_EQ (outcome.key.keyRoot, reference.key.keyRoot) << setup.label;
        EXPECT_EQ (outcome.key.keyMinor, reference.key.keyMinor) << setup.label;
    }
}

TEST (ListenerEndToEnd, ChordsThroughLowNoiseAreStillHeard)
{
    auto listener = makeListener (48000.0);
    FakeProcessorFields fields;
    ChordAudioOptions options;
    options.chordCount = 16;
    options.noiseLevel = 0.02f;
    const auto audio = renderChords (eightChords(), options);
    HostRun host;
    host.run (*listener, fields, audio);

    // 16 chords are rendered, but the last one is cut short by the latency.
    for (int h = 0; h < 15; ++h)
        EXPECT_EQ (fields.heard[(size_t) h].load(), eightChords()[(size_t) h % 8].expectedId) << "half " << h;
}

TEST (ListenerEndToEnd, ThirtySecondsOfCAmFGGiveCMajor)
{
    auto listener = makeListener (48000.0);
    FakeProcessorFields fields;
    ChordAudioOptions options;
    options.chordCount = 30;
    const auto audio = renderChords (fourChords(), options);
    HostRun host;
    host.run (*listener, fields, audio);

    // A minor has the same notes as C major, so root and mode are both checked.
    EXPECT_EQ (fields.scKeyRoot.load(), 0);
    EXPECT_EQ (fields.scKeyMinor.load(), 0);
    EXPECT_GT (fields.scKeyConf.load(), 0.0f);
    EXPECT_LE (fields.scKeyConf.load(), 1.0f);
}

TEST (ListenerEndToEnd, WhiteNoiseGivesNoReading)
{
    const struct
    {
        float amplitude;
        uint32_t seed;
    } cases[] = { { 0.3f, 3 }, { 0.02f, 4 }, { 1.0f, 5 } };

    for (const auto& c : cases)
    {
        auto listener = makeListener (48000.0);
        FakeProcessorFields fields;
        const auto audio = whiteNoise (48000.0, 20.0, c.amplitude, c.seed);
        HostRun host;
        const auto blocks = host.run (*listener, fields, audio);

        EXPECT_EQ (fields.scSignal.load(), 1) << c.amplitude; // it is sound, just no chord
        EXPECT_EQ (fields.scRoot.load(), -1) << c.amplitude;
        // No half bar may hold a chord, not even for a moment that a later silence would hide from
        // scRoot.
        EXPECT_EQ (fields.heardIds (20), std::vector<int> (20, -1)) << c.amplitude;
        int blocksWithNotes = 0;
        for (const auto& block : blocks)
            blocksWithNotes += block.chord.reading.count > 0 ? 1 : 0;
        // Counted first and compared once, so a failure gives one message per case and not one per
        // block.
        EXPECT_EQ (blocksWithNotes, 0) << c.amplitude;
    }
}

TEST (ListenerEndToEnd, WithTheHostStoppedTheCurrentReadingPlays)
{
    auto listener = makeListener (48000.0);
    FakeProcessorFields fields;
    ChordAudioOptions options;
    options.chordCount = 3;
    const auto audio = renderChords ({ eightChords()[1] }, options); // A minor
    HostRun host;
    host.playing = false;
    const auto blocks = host.run (*listener, fields, audio);

    // Only the last block counts: the listener starts with nothing heard and needs some sound
    // before it has a reading.
    EXPECT_EQ (blocks.back().chord.playedId, 46);
    EXPECT_EQ (fields.currentHalf.load(), -1);
    EXPECT_EQ (fields.heardChangeCount.load(), 0);
    // Id 46 split into its parts: root 9 and quality 1.
    EXPECT_EQ (fields.scRoot.load(), 9);
    EXPECT_EQ (fields.scQual.load(), 1);
}
