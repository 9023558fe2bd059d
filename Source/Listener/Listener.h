#pragma once

#include "ChordScore.h"
#include "KeyTracker.h"
#include "ListenerTypes.h"
#include "SharedFields.h"

#include <cstdint>

namespace listen
{

/**
    The instrument edition's side-chain chord listener: turns the side-chain audio into
    the chord of each half bar of the host's timeline, the chord heard right now, the
    key, and the onset groove.

    Plain C++17. Fixed arrays only (about 500 KB): keep it as a member of a heap
    object (the processor), never on the audio thread's stack. After prepare() no
    call allocates, locks, waits or throws.

    How the processor drives it (all on the audio thread, inside the block's
    no-denormals guard):

    prepareToPlay (sampleRate, maximumBlockSize):
        listener.prepare (sampleRate);

    processBlock, first, before any MIDI is handled, and while the side-chain
    channels are still in the buffer (finishBlock overwrites them):
        Listener::Block in;
        in.channels    = buffer.getArrayOfReadPointers();   // the side-chain bus channels
        in.numChannels = side-chain bus enabled ? its channel count : 0;
        in.numSamples  = buffer.getNumSamples();
        in.connected   = the side-chain bus is enabled with at least one channel;
        in.listenOn    = listen != 0;
        in.everyBeat   = everyBeat != 0;
        in.tempo       = host tempo clamped to 20..400, or 120 when none;
        in.hasPosition = the host plays and gives a position in quarter notes;
        in.positionBeats = that position at the block's first sample (not latency-shifted);
        listener.feed (in, shared);   // shared = listen::SharedFields::of (*this), built once

    feed() mixes the channels to mono itself, in chunks of its own, so the processor's
    sideChainMix buffer is not needed for it. feed() always publishes scConnected, scSignal, scRoot, scQual, scConf,
   scKeyRoot, scKeyMinor, scKeyConf, scOnsets and scGroove at its end, also when the bus is off (connected 0, signal 0)
   or listening is off (the old values again).

    Later in the block, when no key gives a chord, listening is on, scSignal is 1 and
    the host plays or the page auditions (the processor decides):
        Listener::PlayPosition at;
        at.known = host plays with a position;
        at.tick  = the block's playing position in ticks, i.e. hostTick: position × 480
                   minus the reported latency in ticks (the host runs one second ahead
                   while listening);
        const auto chord = listener.chordSource (at, shared);
        chord.addTo (noteSetBits);   // the block's 128-bit note set, bit n = MIDI note n

    chordSource() writes currentHalf and the heard timeline (heard, heardGen,
    heardChangeCount, lastHeardHalf) and reads the fixes (spotFix, scFix). The notes
    it adds go to the chord builder like held keys (arp::detectChord names them).

    On a host start the processor sets lastHeardHalf to -1 and increments
    heardGeneration itself, as it does today.

    The same audio gives the same chords at any block size and at 44.1, 48 or 96 kHz:
    the decaying peak that judges quiet evidence decays per analysed frame, never per
    call, and the resonators run on fixed copies of each frame.
*/
class Listener
{
public:
    /** One block of side-chain input and the host's time. */
    struct Block
    {
        const float* const* channels = nullptr;
        int numChannels = 0;
        int numSamples = 0;
        bool connected = false;
        bool listenOn = true;
        bool everyBeat = false;
        double tempo = 120.0;
        bool hasPosition = false;
        double positionBeats = 0.0;
    };

    /** Where the block plays, for the chord source step. */
    struct PlayPosition
    {
        bool known = false; // the host plays and gives a position
        double tick = 0.0;  // playing position, lagging the host by the reported latency
    };

    /** The chord the side chain yields for a block. */
    struct PlayedChord
    {
        int heardId = -1;  // chord id of the reading, -1 none
        int playedId = -1; // chord id that plays after fixes, -1 none
        int half = -1;     // half bar, -1 when not playing with a position
        Reading reading;   // what plays: root, quality and notes (count 0: nothing)

        /** Sets the notes in a 128-bit note set (bits[0] = notes 0..63). */
        void addTo (uint64_t (&bits)[2]) const noexcept;
    };

    Listener() noexcept;

    /** Clears everything and sets up the filters for a sample rate (44100 when not positive). */
    void prepare (double sampleRate) noexcept;

    /** The side-chain feed of one block, then the status is published. */
    void feed (const Block& block, const SharedFields& shared) noexcept;

    /** The chord source step of one block. */
    PlayedChord chordSource (const PlayPosition& position, const SharedFields& shared) noexcept;

    //==============================================================================
    // The analysis steps, public so each can be checked alone.

    /** Measures one band every second call; after band 59 analyses the frame. */
    void stepFrame() noexcept;

    /** Folds a frame of 60 band magnitudes into the beat record of its time. */
    void analyseFrame (double time, bool signal, const float* magnitudes) noexcept;

    /** Decides half bar h; beatInHalf 0 or 1 for the beat the caller stands on, negative for none. */
    Reading readHalf (int64_t half, int beatInHalf) noexcept;

    /** The tempo (beats per minute) the analysis assumes; feed() sets it every block. */
    void setTempo (double bpm) noexcept;
    void setEveryBeat (bool on) noexcept { everyBeat = on; }

    //==============================================================================
    // Read-only views for status and tests.

    double getSampleRate() const noexcept { return sampleRate; }
    double getDecimatedRate() const noexcept { return decimatedRate; }
    int getDecimation() const noexcept { return decimation; }
    int64_t getSilenceLimit() const noexcept { return silenceLimit; }
    float lowPassTap (int k) const noexcept { return k >= 0 && k < lowPassTaps ? lowPass[k] : 0.0f; }
    float bandCoefficient (int k) const noexcept { return k >= 0 && k < numBands ? coefficients[k] : 0.0f; }
    static double bandFrequency (int k) noexcept;
    const float* bandMagnitudes() const noexcept { return magnitudes; }
    bool hasSignal() const noexcept;
    float getPower() const noexcept { return power; }
    float getPeak() const noexcept { return peak; }
    const Reading& currentReading() const noexcept { return current; }
    const KeyTracker& key() const noexcept { return keyTracker; }
    const BeatRecord& beatSlot (int64_t beat) const noexcept { return beats[wrap (beat, numBeatRecords)]; }
    const HalfRecord& halfSlot (int64_t half) const noexcept { return halves[wrap (half, numHalfRecords)]; }
    /** The frame chroma of the last analysed frame with signal. */
    const float* lastFrameChroma() const noexcept { return frameChroma; }
    int getOnsetCount() const noexcept { return onsetCount; }
    const float* getGroove() const noexcept { return groove; }
    const float* getHistogram() const noexcept { return histogram; }
    int64_t framesAnalysed() const noexcept { return analysedFrames; }

    /** Non-negative ring index, also for negative beat and half numbers. */
    static int wrap (int64_t index, int size) noexcept
    {
        const int64_t r = index % size;
        return (int) (r < 0 ? r + size : r);
    }

private:
    void processSample (float x, int indexInChunk) noexcept;
    void takeFrame (int indexInChunk) noexcept;
    void finishPendingFrame() noexcept;
    void analyseAtFrameTempo() noexcept;
    void onsetStep (float y, int indexInChunk) noexcept;
    void transform256() noexcept;
    void publish (const SharedFields& shared, bool connected) const noexcept;
    void emptyHalfOf (int64_t beat) noexcept;
    void frameChromaOf (const float* m, float* chroma, float* bass, float* middle, float& tonalSum) const noexcept;
    void clearState() noexcept;

    // Front end.
    double sampleRate = 44100.0;
    double decimatedRate = 11025.0;
    int32_t decimation = 4;
    float lowPass[lowPassTaps] = {};
    float lowPassHistory[2 * lowPassTaps] = {}; // each sample twice, so the taps read one straight run
    int32_t lowPassPos = 0;
    int32_t decimationPhase = 0;
    float decimated[ringSize] = {};
    float frameLong[ringSize] = {};
    float frameShort[shortSize] = {};
    float magnitudes[numBands] = {};
    bool framePending = false;
    bool frameSignal = false;
    int32_t nextBand = 0;
    int32_t stepCalls = 0;
    double frameTime = 0.0;
    double frameTempo = 120.0;
    int32_t decimatedPos = 0;
    int32_t hopPhase = 0;
    float windowLong[ringSize] = {};
    float windowShort[shortSize] = {};
    float coefficients[numBands] = {};
    static constexpr int lowOctaveBands = 12;
    // Share of a tone on the band below [0] or above [1] that each band of the lowest octave
    // measures too: the long window cannot part semitones there (set in prepare()).
    float neighbourLeak[lowOctaveBands][2] = {};

    // Records and decisions.
    BeatRecord beats[numBeatRecords];
    HalfRecord halves[numHalfRecords];
    bool everyBeat = false;
    float peak = 0.0f;
    double freeClock = 0.0;
    double analysisClock = 0.0;
    Reading current;
    KeyTracker keyTracker;
    float frameChroma[12] = {};
    int64_t analysedFrames = 0;

    // Signal detection.
    float power = 0.0f;
    int64_t silentSamples = 0;
    int64_t silenceLimit = 66150;

    // Onsets and groove.
    float onsetSamples[onsetSize] = {};
    float onsetWindow[onsetSize] = {};
    float spectrumPrev[onsetBins] = {};
    float spectrumPrev2[onsetBins] = {};
    float fftRe[onsetSize] = {};
    float fftIm[onsetSize] = {};
    float twiddleRe[onsetSize / 2] = {};
    float twiddleIm[onsetSize / 2] = {};
    uint8_t bitReversed[onsetSize] = {};
    int32_t onsetPos = 0;
    int32_t onsetPhase = 0;
    float fluxMean = 0.0f;
    float fluxPrev = 0.0f;
    float fluxPrev2 = 0.0f;
    double fluxPrevTime = -1.0;
    int32_t hopsSinceOnset = 1000;
    float histogram[numGrooveSlots] = {};
    float groove[numGrooveSlots] = {};
    int32_t onsetCount = 0;

    // The current chunk.
    float mix[maxChunk] = {};
    bool chunkHasTime = false;
    double chunkTime = -1.0;
    double tempo = 120.0;
};

} // namespace listen
