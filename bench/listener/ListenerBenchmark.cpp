// Cost of the side-chain listener at 48 kHz on the real-instrument corpus (fluidsynth
// renders of tests/listener/corpus), its accuracy table on that corpus, and its chords and
// key side by side with essentia.js (HPCP + ChordsDetection, Key) on synthetic tones.

#include "ListenerCorpus.h"
#include "ListenerTestSupport.h"

#include <benchmark/benchmark.h>

#if defined(__SSE__)
# include <pmmintrin.h>
# include <xmmintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace listentest;

namespace
{
// Sets the listener's sample rate and turns sample positions into seconds. The essentia.js command
// line spells out 48000 on its own, and the warm-up length below is worked out for this rate, so a
// change here has to reach both.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
using Clock = std::chrono::steady_clock;

/** The block runs with denormals flushed, as the processor's block does. */
void flushDenormals()
{
#if defined(__SSE__)
    // Flush-to-zero covers results and denormals-are-zero covers inputs. Both live in a per-thread
    // register and are not restored, so each measuring function calls this on its own thread
    // before it feeds audio. Without SSE the function does nothing.
    _MM_SET_FLUSH_ZERO_MODE (_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE (_MM_DENORMALS_ZERO_ON);
#endif
}

const std::vector<CorpusPiece>& corpus()
{
    // The function-local static reads the file once, on first use. A failed read is reported once
    // and leaves an empty list, so callers that loop over it do nothing.
    static const std::vector<CorpusPiece> pieces = []
    {
        std::string error;
        auto read = readCorpus (LISTENER_CORPUS_FILE, error);
        if (read.empty())
            std::fprintf (stderr, "corpus: %s\n", error.c_str());
        return read;
    }();
    return pieces;
}

/** The whole corpus, piece after piece without their silent tails (so every frame carries
    sound, as in a song); synthetic tones only when it cannot be rendered. */
const std::vector<float>& benchAudio()
{
    // The first call may render the whole corpus, so the benchmarks fetch this reference before
    // they start any clock.
    static const std::vector<float> audio = []
    {
        std::vector<float> all;
        const auto missing = corpusRendererMissing();
        for (const auto& piece : missing.empty() ? corpus() : std::vector<CorpusPiece>())
        {
            std::string error;
            const auto rendered = renderedPiece (piece, LISTENER_CORPUS_CACHE, error);
            if (rendered.empty())
                std::fprintf (stderr, "%s: %s\n", piece.name.c_str(), error.c_str());
            // Each chord lasts two beats: 8 chords at 120 bpm give 8 * 2 * 60 / 120 = 8 s, or
            // 384000 samples. The min below keeps the copy inside a render shorter than that, and
            // a failed, empty render adds nothing.
            const auto music = (size_t) (piece.chords.size() * 2 * 60.0 / piece.bpm * rate);
            all.insert (all.end(), rendered.begin(), rendered.begin() + (long) std::min (music, rendered.size()));
        }
        if (! all.empty())
            return all;
        std::fprintf (stderr, "the corpus is not rendered (%s): timing synthetic tones\n", missing.c_str());
        ChordAudioOptions options;
        options.chordCount = 16;
        options.noiseLevel = 0.005f;
        return renderChords (eightChords(), options);
    }();
    return audio;
}

/** One block as the processor runs it: feed, then the chord source step. */
listen::Listener::PlayedChord
runBlock (listen::Listener& listener, const listen::SharedFields& shared, const float* samples, int n, double beats)
{
    // The audio is mono, so both channels point at the same samples.
    const float* channels[2] = { samples, samples };
    listen::Listener::Block block;
    block.channels = channels;
    block.numChannels = 2;
    block.numSamples = n;
    block.connected = true;
    block.hasPosition = true;
    // Position of the block's first sample. Callers pass seconds times two, that is 120 bpm,
    // whatever tempo the corpus piece has.
    block.positionBeats = beats;
    listener.feed (block, shared);
    listen::Listener::PlayPosition at;
    at.known = true;
    // 480 ticks make a beat and the play position trails the fed audio by 960 ticks, two beats or
    // one second at 120 bpm. Beat 0 gives tick -960 and beat 2 gives tick 0.
    at.tick = beats * 480.0 - 960.0;
    return listener.chordSource (at, shared);
}

// One iteration feeds 94 blocks, the first whole number that covers 48000 samples (94 * 512 =
// 48128). The listener lives across iterations, so its state carries on from one second to the
// next.
void BM_ListenerPerSecondOfAudio (benchmark::State& state)
{
    flushDenormals();
    auto listener = makeListener (rate);
    FakeProcessorFields fields;
    const auto shared = fields.shared();
    const auto& audio = benchAudio();
    const size_t second = (size_t) rate;
    size_t pos = 0;
    double worstSeconds = 0.0, totalSeconds = 0.0;

    for (auto _ : state)
    {
        for (size_t done = 0; done < second; done += blockSize)
        {
            // Wraps before a block would run past the end, so a last partial block is never
            // played. The beat position is derived from pos and jumps back to zero with it.
            if (pos + blockSize > audio.size())
                pos = 0;
            // Each block is timed separately because the slowest one is reported as well as the
            // sum.
            const auto start = Clock::now();
            benchmark::DoNotOptimize (
                runBlock (*listener, shared, audio.data() + pos, blockSize, (double) pos / rate * 2.0));
            const double seconds = std::chrono::duration<double> (Clock::now() - start).count();
            worstSeconds = std::max (worstSeconds, seconds);
            totalSeconds += seconds;
            pos += blockSize;
        }
    }

    // Share of real time: listener seconds per second of side-chain audio.
    state.counters["realtime_share"] = totalSeconds / (double) state.iterations();
    // The slowest block seen, scheduler hiccups of a shared machine included.
    state.counters["slowest_block_share"] = worstSeconds / (blockSize / rate);
}
// Two seconds of running time gives the slowest-block figure many blocks to choose from.
BENCHMARK (BM_ListenerPerSecondOfAudio)->Unit (benchmark::kMillisecond)->MinTime (2.0);

/** The heaviest 512-sample block: at 48 kHz a frame is taken at the end of every fourth block,
    and the next block measures all 60 bands, analyses the frame and decides the chords. */
void BM_ListenerHeaviestBlock (benchmark::State& state)
{
    flushDenormals();
    auto listener = makeListener (rate);
    FakeProcessorFields fields;
    const auto shared = fields.shared();
    const auto& audio = benchAudio();
    // 94 * 2048 is 192512 samples, 376 blocks or about four seconds. The audio has to be longer
    // than this by at least four blocks, since the warm-up loop reads without wrapping.
    const size_t warm = 94 * 2048; // whole hops of 512 decimated samples: the next block is a heavy one
    for (size_t pos = 0; pos < warm; pos += blockSize)
        runBlock (*listener, shared, audio.data() + pos, blockSize, (double) pos / rate * 2.0);

    size_t pos = warm;
    bool oneFrameEach = true;
    for (auto _ : state)
    {
        // Going back to warm instead of zero keeps pos on a multiple of 2048. Blocks are fed in
        // whole groups of four throughout, so the timed one stays at the same place in the frame
        // cycle.
        if (pos + 4 * blockSize > audio.size())
            pos = warm;
        // The frame counter proves the phase: it has to rise by exactly one during the timed
        // block. A single miss clears the flag for good and turns the result into an error after
        // the loop.
        const auto framesBefore = listener->framesAnalysed();
        const auto start = Clock::now();
        benchmark::DoNotOptimize (
            runBlock (*listener, shared, audio.data() + pos, blockSize, (double) pos / rate * 2.0));
        state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());
        oneFrameEach = oneFrameEach && listener->framesAnalysed() == framesBefore + 1;
        // The other three blocks of the group run untimed. They bring the listener to the point
        // where the next block is heavy again.
        for (int b = 1; b < 4; ++b)
            runBlock (*listener,
                      shared,
                      audio.data() + pos + b * blockSize,
                      blockSize,
                      (double) (pos + b * blockSize) / rate * 2.0);
        pos += 4 * blockSize;
    }
    if (! oneFrameEach)
        state.SkipWithError ("the timed block did not hold exactly one frame");
    // Rate and invert together give timed seconds divided by seconds of audio in the timed blocks.
    // For 100 iterations the audio is 100 * 512 / 48000 = 1.067 s, so 10.67 ms of work reads as
    // 0.01.
    state.counters["block_share"] = benchmark::Counter ((double) state.iterations() * blockSize / rate,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_ListenerHeaviestBlock)->Unit (benchmark::kMicrosecond)->UseManualTime();

/** The accuracy table on the real-instrument corpus, each piece played through the simulated host. */
void printCorpusTable()
{
    const auto missing = corpusRendererMissing();
    if (! missing.empty())
    {
        std::printf ("\nreal-instrument corpus: not rendered, %s\n", missing.c_str());
        return;
    }
    flushDenormals();
    // Filled in corpus order, one entry per piece. A piece that cannot be rendered ends the
    // function, so the table is only built when both lists match in length.
    std::vector<PieceHearing> hearings;
    for (const auto& piece : corpus())
    {
        std::string error;
        const auto audio = renderedPiece (piece, LISTENER_CORPUS_CACHE, error);
        if (audio.empty())
        {
            std::printf ("\n%s: %s\n", piece.name.c_str(), error.c_str());
            return;
        }
        hearings.push_back (hearPiece (piece, audio));
    }
    std::printf (
        "\nreal-instrument corpus (fluidsynth, FluidR3 GM, 48 kHz, blocks of 512), heard timeline per half bar\n%s",
        corpusTable (corpus(), hearings).c_str());
}

//==============================================================================
// Side by side with essentia.js.

const char* const rootNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// An id is root * 5 + quality, from 0 to 59, and a negative id means no chord and gives an empty
// label. Qualities 1 and 4 are minor and the rest give the bare root: 46 is root 9, quality 1,
// "Am", while 11 and 14 both become "Dm".
std::string triadLabel (int id)
{
    if (id < 0)
        return "";
    const int quality = id % 5;
    return std::string (rootNames[id / 5]) + (quality == 1 || quality == 4 ? "m" : "");
}

// exact counts equal chord ids and triads counts equal labels, so triads is never below exact.
// count is the denominator of both, and seconds covers the feeding loop alone.
struct OurResult
{
    int exact = 0, triads = 0, count = 0;
    double seconds = 0.0;
    std::string key;
};

// Every call builds a new listener and new fields, so repeated runs start from the same state and
// can be compared as timings.
OurResult runOurs (const std::vector<float>& audio, int chords)
{
    flushDenormals();
    auto listener = makeListener (rate);
    FakeProcessorFields fields;
    const auto shared = fields.shared();
    const auto start = Clock::now();
    for (size_t pos = 0; pos < audio.size(); pos += blockSize)
    {
        // The last block may be shorter than 512 samples.
        const int n = (int) std::min<size_t> (blockSize, audio.size() - pos);
        runBlock (*listener, shared, audio.data() + pos, n, (double) pos / rate * 2.0);
    }
    OurResult result;
    result.seconds = std::chrono::duration<double> (Clock::now() - start).count();

    // The last chord is never reached by the play position (it lags by one second).
    result.count = chords - 1;
    for (int h = 0; h < result.count; ++h)
    {
        // The audio cycles through the eight chords, so chord h expects entry h % 8; chord 10
        // expects entry 2.
        const int want = eightChords()[(size_t) h % 8].expectedId;
        const int got = fields.heard[(size_t) h].load();
        result.exact += got == want ? 1 : 0;
        result.triads += triadLabel (got) == triadLabel (want) ? 1 : 0;
    }
    // Read after the last block, so this is the key the listener holds once it has heard
    // everything.
    const auto& key = listener->key();
    result.key = key.keyRoot < 0 ? "none" : std::string (rootNames[key.keyRoot]) + (key.keyMinor ? " minor" : " major");
    return result;
}

// A plain text search for flat, compact JSON: the colon must follow the quoted name directly, and
// the first match counts. In {"correct":21,"key":"C"} it returns 21 for correct and C, without
// quotes, for key. A missing name returns an empty string, which callers take as failure.
std::string jsonField (const std::string& json, const std::string& name)
{
    const auto at = json.find ("\"" + name + "\":");
    if (at == std::string::npos)
        return "";
    auto from = at + name.size() + 3;
    if (json[from] == '"')
        return json.substr (from + 1, json.find ('"', from + 1) - from - 1);
    return json.substr (from, json.find_first_of (",}", from) - from);
}

void compareWithEssentia()
{
    const std::string here = LISTENER_BENCH_DIR;
    // Both the installed package and a node that starts are needed. The file is checked first, so
    // node is not launched when the package is absent.
    const bool haveEssentia = std::ifstream (here + "/node_modules/essentia.js/package.json").good()
                              && std::system ("node --version > /dev/null 2>&1") == 0;
    if (! haveEssentia)
        std::printf ("\nessentia.js is not installed (run npm ci in %s): our figures alone.\n", here.c_str());

    const struct
    {
        const char* label;
        float harmonicFall, bassLevel;
    } timbres[] = {
        { "harmonics 1/h^1.5, soft bass", 1.5f, 0.04f },
        { "harmonics 1/h, soft bass", 1.0f, 0.04f },
        { "harmonics 1/h, loud bass", 1.0f, 0.1f },
    };
    // Three passes over the eight chords. One chord lasts a second at this tempo, which is why the
    // closing line prints the same number as seconds of audio.
    constexpr int chords = 24;

    std::printf ("\nC Am F G Dm7 G7 Cmaj7 Csus4, one chord per half bar at 120 bpm, %d chords, 48 kHz\n", chords);
    std::printf ("%-32s %-22s %-22s %-14s %-14s %s\n",
                 "audio",
                 "ours exact / triad",
                 "essentia.js triad",
                 "ours key",
                 "essentia key",
                 "speed ratio");

    for (const auto& timbre : timbres)
    {
        ChordAudioOptions options;
        options.chordCount = chords;
        options.harmonicFall = timbre.harmonicFall;
        options.bassLevel = timbre.bassLevel;
        options.noiseLevel = 0.005f;
        const auto audio = renderChords (eightChords(), options);
        // The accuracy and key columns come from this run; the times come from the separate rounds
        // below.
        auto ours = runOurs (audio, chords);

        char ourText[64];
        std::snprintf (ourText, sizeof ourText, "%d/%d  %d/%d", ours.exact, ours.count, ours.triads, ours.count);

        std::string theirText = "-", theirKey = "-", ratioText = "-";
        if (haveEssentia)
        {
            const std::string file = "/tmp/tarovin-listener-bench.f32";
            // Raw native-endian floats without a header. The stream is a temporary that closes at
            // the end of this statement, so the data is on disk before node opens the file.
            std::ofstream (file, std::ios::binary)
                .write (reinterpret_cast<const char*> (audio.data()),
                        (std::streamsize) (audio.size() * sizeof (float)));
            std::string truth;
            for (int c = 0; c < ours.count; ++c)
                truth += (c ? "," : "") + triadLabel (eightChords()[(size_t) c % 8].expectedId);

            // Each side's figure for a round is its fastest of five analyses in one process
            // (node's start-up, WASM set-up and first compilation are not counted).
            const std::string command =
                "cd '" + here + "' && node essentia-chords.mjs " + file + " 48000 1 " + truth + " 5";
            std::string json;
            // Clears the text first so that a failed run cannot leave an earlier answer behind.
            // After the rounds, json holds the last run's output, from which the score and key are
            // read. A return of 0.0 means no time was reported.
            const auto runTheirs = [&]
            {
                json.clear();
                if (FILE* pipe = popen (command.c_str(), "r"))
                {
                    char buffer[4096];
                    while (std::fgets (buffer, sizeof buffer, pipe) != nullptr)
                        json += buffer;
                    pclose (pipe);
                }
                const auto seconds = jsonField (json, "seconds");
                return seconds.empty() ? 0.0 : std::atof (seconds.c_str());
            };

            // Rounds that alternate which one runs first, after a warm-up of each.
            const auto runMine = [&]
            {
                // Best of five, to match the 5 passed to the script.
                double best = runOurs (audio, chords).seconds;
                for (int repeat = 1; repeat < 5; ++repeat)
                    best = std::min (best, runOurs (audio, chords).seconds);
                return best;
            };
            runMine();
            runTheirs();
            std::vector<double> ratios, ourTimes, theirTimes;
            for (int round = 0; round < 5; ++round)
            {
                double mine = 0.0, theirs = 0.0;
                if (round % 2 == 0)
                {
                    mine = runMine();
                    theirs = runTheirs();
                }
                else
                {
                    theirs = runTheirs();
                    mine = runMine();
                }
                ourTimes.push_back (mine);
                theirTimes.push_back (theirs);
                // A round counts only when both sides gave a time, which also keeps the division
                // away from zero.
                if (mine > 0.0 && theirs > 0.0)
                    ratios.push_back (theirs / mine);
            }
            const auto correct = jsonField (json, "correct");
            // One failed round is enough to mark the whole row as failed. Passing this test means
            // five ratios exist, so the median, minimum and maximum below never see an empty list.
            if (! correct.empty() && ratios.size() == ourTimes.size())
            {
                theirText = correct + "/" + std::to_string (ours.count);
                theirKey = jsonField (json, "key") + " " + jsonField (json, "scale");
                // Takes its vector by value, so sorting leaves the caller's order alone. With five
                // values it returns the third.
                const auto median = [] (std::vector<double> v)
                {
                    std::sort (v.begin(), v.end());
                    return v[v.size() / 2];
                };
                char ratio[96];
                // Above 1 means our side is faster: 40 ms against 10 ms prints 4.0x. The median is
                // taken over per-round ratios, so it need not equal the quotient of the two median
                // times printed after it.
                std::snprintf (ratio,
                               sizeof ratio,
                               "%.1fx (%.1f-%.1fx; %.1f ms vs %.1f ms)",
                               median (ratios),
                               *std::min_element (ratios.begin(), ratios.end()),
                               *std::max_element (ratios.begin(), ratios.end()),
                               median (ourTimes) * 1e3,
                               median (theirTimes) * 1e3);
                ratioText = ratio;
            }
            else
            {
                theirText = "failed";
            }
        }
        std::printf ("%-32s %-22s %-22s %-14s %-14s %s\n",
                     timbre.label,
                     ourText,
                     theirText.c_str(),
                     ours.key.c_str(),
                     theirKey.c_str(),
                     ratioText.c_str());
    }
    std::printf ("speed ratio: essentia.js / ours, median (min-max) over 5 rounds that alternate which runs first, "
                 "each the fastest of 5 analyses, then the median times (ours: feed + chord source per block of %d; "
                 "essentia.js: framing to chords "
                 "and key, node and WASM start-up not counted), %d s of audio each.\n",
                 blockSize,
                 chords);
}
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    // Initialize has already removed the flags it knows, so whatever remains is a mistake and
    // stops the program before any measuring.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both tables are printed after the benchmarks whatever filter was given. Their failures show
    // up in the text only and leave the exit code at zero.
    printCorpusTable();
    compareWithEssentia();
    return 0;
}
