/*
 * Synthesises repeatable test audio and plays it into a listener the way a host would. The
 * renderers return mono buffers, which HostRun::run cuts into blocks, feeding each one and then
 * asking for the chord at a play position one second behind. FakeProcessorFields holds the shared
 * state for both calls, so one instance must outlive the run and carries its contents into the
 * next. For tests that need exact input, analyseBeat skips audio and hands band magnitudes
 * straight to the listener.
 */
#include "ListenerTestSupport.h"

#include <algorithm>
#include <cmath>

namespace listentest
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** Small deterministic generator, so every run renders the same audio. */
struct Rng
{
    uint32_t state;
    // Seed 0 starts at state 1. A state of zero would stay zero through every shift and xor below.
    explicit Rng (uint32_t seed)
        : state (seed * 2654435761u + 1u)
    {
    }
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Keeps the top 24 bits, which a float holds exactly, so the result can reach 0 but never 1.
    float uniform() { return (float) (next() >> 8) / 16777216.0f; } // 0..1
};

double noteFrequency (int midi) { return 440.0 * std::pow (2.0, (midi - 69) / 12.0); }
} // namespace

// These arrays have no initialisers in the header, so every element is stored here before a test
// reads it.
FakeProcessorFields::FakeProcessorFields()
{
    for (auto& v : scFix)
        v.store (-1);
    for (auto& v : spotFix)
        v.store (-1);
    for (auto& v : heard)
        v.store (-1);
    for (auto& v : heardGen)
        v.store (0);
    for (auto& v : scGroove)
        v.store (0.0f);
}

// count must not exceed 1024, the length of heard; nothing here checks it.
std::vector<int> FakeProcessorFields::heardIds (int count) const
{
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back (heard[(size_t) i].load());
    return ids;
}

std::unique_ptr<listen::Listener> makeListener (double sampleRate)
{
    auto listener = std::make_unique<listen::Listener>();
    listener->prepare (sampleRate);
    return listener;
}

const std::vector<TestChord>& eightChords()
{
    // The last number is root * 5 + quality: Am is 9 * 5 + 1 = 46 and G7 is 7 * 5 + 2 = 37. The
    // first four entries also make up fourChords, so their order matters.
    static const std::vector<TestChord> chords = {
        { "C", 0, { 0, 4, 7 }, 0 },         { "Am", 9, { 0, 3, 7 }, 46 },      { "F", 5, { 0, 4, 7 }, 25 },
        { "G", 7, { 0, 4, 7 }, 35 },        { "Dm7", 2, { 0, 3, 7, 10 }, 14 }, { "G7", 7, { 0, 4, 7, 10 }, 37 },
        { "Cmaj7", 0, { 0, 4, 7, 11 }, 3 }, { "Csus4", 0, { 0, 5, 7 }, 0 },
    };
    return chords;
}

const std::vector<TestChord>& fourChords()
{
    static const std::vector<TestChord> chords (eightChords().begin(), eightChords().begin() + 4);
    return chords;
}

std::vector<float> renderChords (const std::vector<TestChord>& chords, const ChordAudioOptions& o)
{
    const double chordSeconds = o.beatsPerChord * 60.0 / o.bpm;
    // Two beats at 120 bpm and 48 kHz give 48000 samples. Each chord is rounded to whole samples,
    // so at a tempo that does not divide evenly the chord starts drift slightly from the host's
    // beats.
    const auto chordSamples = (size_t) std::llround (chordSeconds * o.sampleRate);
    std::vector<float> out (chordSamples * (size_t) o.chordCount, 0.0f);
    const double attack = 0.01 * o.sampleRate, release = 0.005 * o.sampleRate;
    Rng rng (o.seed);

    for (int c = 0; c < o.chordCount; ++c)
    {
        // The list repeats when chordCount is larger than it; an empty list would divide by zero.
        const auto& chord = chords[(size_t) c % chords.size()];
        const int rootNote = o.chordRootNote + chord.root;

        // (frequency, amplitude) of every partial of the chord.
        std::vector<std::pair<double, float>> partials;
        for (int interval : chord.intervals)
            for (int h = 1; h <= 8; ++h)
                partials.push_back (
                    { noteFrequency (rootNote + interval) * h, o.toneLevel / std::pow ((float) h, o.harmonicFall) });
        // The bass follows the root whatever the chord, so no inversions are rendered.
        for (int h = 1; h <= 8; ++h)
            partials.push_back (
                { noteFrequency (rootNote - 12) * h, o.bassLevel / std::pow ((float) h, o.harmonicFall) });

        const size_t start = chordSamples * (size_t) c;
        for (const auto& [frequency, amplitude] : partials)
        {
            // Partials close to half the sample rate are left out (from 21600 Hz at 48 kHz), since
            // those above it would alias to false pitches. A skipped partial draws no random
            // phase, so the phases after it depend on the sample rate.
            if (frequency >= 0.45 * o.sampleRate)
                continue;
            const double step = 2.0 * pi * frequency / o.sampleRate;
            const double phase0 = 2.0 * pi * rng.uniform();
            for (size_t i = 0; i < chordSamples; ++i)
            {
                const double t = (double) i;
                double envelope = std::min (1.0, t / attack);
                // The ramps bring each chord in from zero and out to almost zero, so neighbouring
                // chords join without a click. At 48 kHz they last 480 and 240 samples, and the
                // last sample is scaled by 1/240.
                envelope = std::min (envelope, ((double) chordSamples - t) / release);
                out[start + i] += (float) (amplitude * envelope * std::sin (phase0 + step * t));
            }
        }
    }

    // Noise is drawn after all the phases, so turning it on leaves the tones of a given seed
    // unchanged.
    if (o.noiseLevel > 0.0f)
        for (auto& v : out)
            v += o.noiseLevel * (2.0f * rng.uniform() - 1.0f);
    return out;
}

std::vector<float> whiteNoise (double sampleRate, double seconds, float amplitude, uint32_t seed)
{
    Rng rng (seed);
    std::vector<float> out ((size_t) std::llround (seconds * sampleRate));
    for (auto& v : out)
        v = amplitude * (2.0f * rng.uniform() - 1.0f);
    return out;
}

std::vector<float> sine (double sampleRate, double seconds, double frequency, float amplitude)
{
    std::vector<float> out ((size_t) std::llround (seconds * sampleRate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = amplitude * (float) std::sin (2.0 * pi * frequency * (double) i / sampleRate);
    return out;
}

std::vector<BlockResult>
HostRun::run (listen::Listener& listener, FakeProcessorFields& fields, const std::vector<float>& mono)
{
    std::vector<BlockResult> results;
    const auto shared = fields.shared();
    // One second in ticks at 480 a beat: 960 at 120 bpm.
    const double latencyTicks = std::lround (sampleRate) * (480.0 * bpm / 60.0 / sampleRate);
    size_t pos = 0;

    while (pos < mono.size())
    {
        int size = nextBlockSize ? nextBlockSize() : 512;
        // At least one sample, so the loop always advances, and no more than is left.
        size = (int) std::min<size_t> ((size_t) std::max (1, size), mono.size() - pos);
        const double beats = (double) pos / sampleRate * bpm / 60.0;

        // Both channels point at the same samples, so channels may be 1 or 2 but not more.
        const float* channelData[2] = { mono.data() + pos, mono.data() + pos };
        listen::Listener::Block block;
        block.channels = channelData;
        block.numChannels = channels;
        block.numSamples = size;
        block.connected = true;
        block.listenOn = true;
        block.everyBeat = everyBeat;
        block.tempo = bpm;
        block.hasPosition = playing;
        block.positionBeats = beats;
        listener.feed (block, shared);

        BlockResult result;
        // Negative during the first second: at 120 bpm it runs from -960 and reaches 0 at sample
        // 48000.
        result.playTick = beats * 480.0 - latencyTicks;
        // Without a signal the chord keeps its default value, but the block still gets its result,
        // so results stay in step with blocks.
        if (fields.scSignal.load() == 1)
        {
            listen::Listener::PlayPosition at;
            at.known = playing;
            at.tick = result.playTick;
            result.chord = listener.chordSource (at, shared);
        }
        results.push_back (result);
        pos += (size_t) size;
    }
    return results;
}

std::function<int()> randomBlockSizes (uint32_t seed)
{
    // The generator is shared because std::function copies its target: copies of the returned
    // function continue one sequence instead of repeating it.
    auto rng = std::make_shared<Rng> (seed);
    return [rng] { return 1 + (int) (rng->next() % 4096u); };
}

std::array<float, 60> magnitudesForChroma (const std::array<float, 12>& chroma)
{
    std::array<float, 60> m {};
    // Band 12 is note 48. A chroma of 0.5 on G goes in as 0.25 in band 19.
    for (int p = 0; p < 12; ++p)
        m[(size_t) (12 + p)] = chroma[(size_t) p] * chroma[(size_t) p];
    return m;
}

std::array<float, 12> chromaOf (std::initializer_list<int> pitchClasses, float level)
{
    std::array<float, 12> c {};
    // Pitch classes above 11 wrap, so 14 sets D; negative ones are not allowed. A repeated class
    // is set again, not added.
    for (int p : pitchClasses)
        c[(size_t) (p % 12)] = level;
    return c;
}

void analyseBeat (
    listen::Listener& listener, int64_t beat, const std::array<float, 60>& magnitudes, int frames, bool signal)
{
    // Frames sit at the middle of their share of the beat, so none falls on a beat boundary: with
    // 12 frames, beat 3 gets 3.042 to 3.958.
    for (int j = 0; j < frames; ++j)
        listener.analyseFrame ((double) beat + (j + 0.5) / frames, signal, magnitudes.data());
}

} // namespace listentest
