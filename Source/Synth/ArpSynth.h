#pragma once

#include <cstdint>

namespace arpsynth
{

constexpr int numVoices = 24;
constexpr int numSounds = 5;
constexpr int delayLength = 16384; // power of two: positions wrap with a mask

/** The page's sound menu, in menu order. */
enum Sound : int32_t
{
    keys = 0,
    pluck = 1,
    softPad = 2,
    piano = 3,
    bell = 4
};

constexpr int numPartials = 7;

/** One voice. Public so that tests and status code can look at it; only Synth changes it. */
struct Voice
{
    bool active = false;
    bool held = false; // the key is still down
    int32_t note = 0;
    int32_t sound = 0;     // fixed when the voice starts
    float velocity = 0.0f; // 1/127 .. 1
    float pan = 0.0f;      // 0 = left, 1 = right
    float release = 0.0f;  // release level, 1 until the key is let go
    float filter1 = 0.0f, filter2 = 0.0f;
    double frequency = 0.0;
    double phase1 = 0.0, phase2 = 0.0;
    double time = 0.0;              // seconds since the start
    int32_t age = 0;                // samples rendered since the start; the oldest is stolen first
    bool ready = false;             // the sound's constants are set up at the first rendered sample
    double env[numPartials] = {};   // decaying envelope levels
    double decay[numPartials] = {}; // their per-sample factors
    double releaseFactor = 0.0;
    float padCoefficient = 0.0f;
    // Recursive sine oscillators and their per-sample rotations: the piano's seven
    // partials; Keys (its phase) and Bell (its modulator) use the first one.
    double partialSin[numPartials] = {}, partialCos[numPartials] = {};
    double stepSin[numPartials] = {}, stepCos[numPartials] = {};
};

/**
    The instrument edition's built-in synthesizer: 24 voices, five sounds, and an
    output stage of a cross-coupled stereo delay (23 ms / 31 ms, feedback 0.35,
    mix 0.22) followed by tanh saturation, so the output stays within ±1.

    Plain C++, no allocation, no locks and no exceptions in any call. The object
    holds two 16384-sample delay lines (about 130 KB), so keep it as a member of
    a heap object, never on the audio thread's stack.

    How the processor drives it, once per audio block (all on the audio thread,
    under the framework's no-denormals guard, as the whole block runs):

    1. On prepare: reset (sampleRate). In a bypassed block: silenceAllVoices().
    2. At the block's start, after clearing the output buffer once: setSound (sound)
       and setGain (volume) from the settings (both are clamped here, so raw
       values are safe).
    3. Walk the block's (tidied) MIDI in order, keeping a render position pos = 0.
       For each event at sample position p, clamped to 0..numSamples:
           if (p > pos) { render (left + pos, right + pos, p - pos); pos = p; }
           handleMidi (event data, event size);
       then, if numSamples > pos, render (left + pos, right + pos, numSamples - pos).
       This split is what makes note starts and releases sample-accurate: a note
       whose note-on sits at p sounds from sample p on, and on a fresh synth every
       sample before p stays exactly 0; a release at p changes samples from p on.
       render() adds the voices to what the buffers hold and feeds that through
       the output stage, so clear the buffers once per block, never between the
       segments; render every sample exactly once (the delay lines and the voice
       clocks advance with each rendered sample).
    4. A mono output calls renderMono (channel 0 + pos, n, workBuffer, workSize)
       in place of render() for each segment: the average of both channels.
    5. Overload guard at the block's end: if exceedsSafeLevel() is true for any
       channel, clear the buffer and call reset (the processor's sample rate).

    handleMidi only maps the message bytes onto noteOn / noteOff /
    releaseAllVoices; the processor may call those itself instead.
*/
class Synth
{
public:
    Synth() noexcept;

    /** Sets the sample rate (44100 for a rate that is not positive or not finite;
        at most 10 MHz), silences every voice at once and clears the delay lines. */
    void reset (double newSampleRate) noexcept;

    /** The sound for voices that start from now on; sounding voices keep theirs. Clamped to 0..4. */
    void setSound (int newSound) noexcept;

    /** Input gain of the output stage, clamped to 0..1.5 (NaN counts as 0). */
    void setGain (float newGain) noexcept;

    /** Starts (or restarts) a voice. Velocity 0 is a note-off, as in MIDI;
        other velocities are clamped to 1..127; the note is masked to 0..127. */
    void noteOn (int note, int velocity) noexcept;

    /** Releases every held voice playing this note, whatever its channel. */
    void noteOff (int note) noexcept;

    /** Releases every voice (controllers 120 and 123): they fade out with their release. */
    void releaseAllVoices() noexcept;

    /** Makes every voice inactive at once, without release (bypass). The delay tails stay. */
    void silenceAllVoices() noexcept;

    /** Plays one MIDI message: note-on, note-off (or note-on with velocity 0),
        controllers 120 and 123 on any channel. Everything else is ignored. */
    void handleMidi (const uint8_t* data, int numBytes) noexcept;

    /** Adds count samples of every active voice into left and right, then runs the
        output stage over the same samples in place (what the buffers held before
        is part of its input; the processor hands over cleared buffers). left and right may be the same
        buffer; then both channels' voice output lands in it and the output stage's
        right channel is what remains. Nothing happens for count < 1. */
    void render (float* left, float* right, int count) noexcept;

    /** Mono output: renders count samples into mono as the average of the two
        channels; like render(), mono should arrive cleared. scratch is a work
        buffer of scratchSize samples (its contents are overwritten); without one
        (null or size < 1) the voices and the output stage run on mono alone and
        the rendered samples are halved. */
    void renderMono (float* mono, int count, float* scratch, int scratchSize) noexcept;

    /** True when any sample is not finite or beyond ±2: the overload guard's test. */
    static bool exceedsSafeLevel (const float* samples, int count) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getSound() const noexcept { return sound; }
    float getGain() const noexcept { return gain; }
    const Voice& getVoice (int index) const noexcept;
    int getNumActiveVoices() const noexcept;

    /** Where a note sits in the stereo field (0 left .. 1 right), between 0.15 and 0.85. */
    static float panForNote (int note) noexcept;

    /** Equal-tempered frequency, A4 (note 69) = 440 Hz. */
    static double frequencyForNote (int note) noexcept;

private:
    Voice voices[numVoices];
    double sampleRate = 44100.0;
    int32_t sound = 0;
    int32_t delayIndex = 0;
    float gain = 0.8f;
    float delayLeft[delayLength] = {};
    float delayRight[delayLength] = {};

    Voice& chooseVoice (int note) noexcept;
    void renderVoice (Voice& voice, float* left, float* right, int count, double dt) noexcept;
    void runOutputStage (float* left, float* right, int count) noexcept;
};

} // namespace arpsynth
