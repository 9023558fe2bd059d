// Cost of the built-in synthesizer: 24 sounding voices rendered in 512-sample
// blocks at 48 kHz, per sound. "load%" is the time spent per block divided by the
// block's duration (10.667 ms), in percent of one core.

#include "Synth/ArpSynth.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#if defined(__SSE__)
# include <xmmintrin.h>
#endif

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocksBetweenChords = 47; // the chord is struck again about every half second

// The processor renders under flush-to-zero; so does this measurement.
struct FlushDenormals
{
#if defined(__SSE__)
    FlushDenormals()
        : saved (_mm_getcsr())
    {
        _mm_setcsr (saved | 0x8040);
    }
    ~FlushDenormals() { _mm_setcsr (saved); }
    unsigned int saved;
#endif
};

void strikeChord (arpsynth::Synth& synth)
{
    // Two dozen notes across four octaves, as a wide arpeggio chord would hold them.
    for (int i = 0; i < arpsynth::numVoices; ++i)
        synth.noteOn (36 + i * 2, 70 + (i * 7) % 50);
}

void renderBlocks (benchmark::State& state, int sound, int voices)
{
    FlushDenormals flush;
    auto synth = std::make_unique<arpsynth::Synth>();
    synth->reset (sampleRate);
    synth->setSound (sound);
    synth->setGain (0.8f);

    std::vector<float> left (blockSize), right (blockSize);
    int block = 0;
    long activeSum = 0;
    const auto started = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        if (voices > 0 && block % blocksBetweenChords == 0)
            strikeChord (*synth);

        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        synth->render (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        activeSum += synth->getNumActiveVoices();
        ++block;
    }

    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    const double audio = (double) state.iterations() * blockSize / sampleRate;
    state.counters["load%"] = audio > 0.0 ? 100.0 * elapsed / audio : 0.0;
    state.counters["voices"] = block > 0 ? (double) activeSum / block : 0.0;
}

void BM_Keys (benchmark::State& s) { renderBlocks (s, arpsynth::keys, 24); }
void BM_Pluck (benchmark::State& s) { renderBlocks (s, arpsynth::pluck, 24); }
void BM_SoftPad (benchmark::State& s) { renderBlocks (s, arpsynth::softPad, 24); }
void BM_Piano (benchmark::State& s) { renderBlocks (s, arpsynth::piano, 24); }
void BM_Bell (benchmark::State& s) { renderBlocks (s, arpsynth::bell, 24); }
void BM_OutputStageOnly (benchmark::State& s) { renderBlocks (s, arpsynth::keys, 0); }
} // namespace

BENCHMARK (BM_Keys);
BENCHMARK (BM_Pluck);
BENCHMARK (BM_SoftPad);
BENCHMARK (BM_Piano);
BENCHMARK (BM_Bell);
BENCHMARK (BM_OutputStageOnly);

BENCHMARK_MAIN();
