/*
 * Tests the listener from raw samples to band magnitudes, signal state and beat slots. Most tests
 * synthesise audio, push it through feed in blocks that carry a beat position, and then read the
 * listener's state and the shared fields. Filters, smoothed power and silence count live on
 * between blocks, so a test that feeds several times depends on the order of its calls. Expected
 * values are worked out from the sample rate, as the analysis runs at a reduced rate that differs
 * from input to input.
 */
#include "ListenerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace listentest;

namespace
{
// The block only points to the channel array and the samples, so both must outlive the call to
// feed.
listen::Listener::Block
blockOf (const float* const* channels, int numChannels, int numSamples, double beats = 0.0, bool playing = true)
{
    listen::Listener::Block block;
    block.channels = channels;
    block.numChannels = numChannels;
    block.numSamples = numSamples;
    block.connected = true;
    block.hasPosition = playing;
    // Stored for a stopped host too; hasPosition tells the listener whether it counts.
    block.positionBeats = beats;
    return block;
}

/** Feeds mono audio in 512-sample blocks from beat `startBeat` at 120 bpm. */
void feedMono (listen::Listener& listener,
               FakeProcessorFields& fields,
               const std::vector<float>& audio,
               double sampleRate,
               double startBeat = 0.0,
               bool playing = true)
{
    const auto shared = fields.shared();
    for (size_t pos = 0; pos < audio.size(); pos += 512)
    {
        // The last block may be shorter: 48000 samples give 93 blocks of 512 and one of 384.
        const int n = (int) std::min<size_t> (512, audio.size() - pos);
        const float* channels[1] = { audio.data() + pos };
        // 120 bpm is two beats per second, so at 48 kHz the block at sample 24576 starts at beat
        // 1.024. Taking the position from the sample index keeps rounding errors from adding up.
        listener.feed (blockOf (channels, 1, n, startBeat + (double) pos / sampleRate * 2.0, playing), shared);
    }
}
} // namespace

// The divisor is the whole number that brings the rate nearest to 12 kHz, and at least 1: 88200 /
// 7 = 12600 is nearer than 88200 / 8 = 11025. A rate of zero or below is treated as 44100.
TEST (ListenerFrontEnd, DecimationFollowsTheSampleRate)
{
    const struct
    {
        double rate;
        int decimation;
        double decimatedRate;
        int64_t silenceLimit;
    } cases[] = {
        { 44100.0, 4, 11025.0, 66150 },  { 48000.0, 4, 12000.0, 72000 },    { 96000.0, 8, 12000.0, 144000 },
        { 88200.0, 7, 12600.0, 132300 }, { 0.0, 4, 11025.0, 66150 },        { -48000.0, 4, 11025.0, 66150 },
        { 8000.0, 1, 8000.0, 12000 },    { 192000.0, 16, 12000.0, 288000 },
    };

    auto listener = makeListener (44100.0);
    for (const auto& c : cases)
    {
        // One listener goes through all the rates, so a value that prepare failed to renew would
        // show up in the next case.
        listener->prepare (c.rate);
        EXPECT_EQ (listener->getDecimation(), c.decimation) << c.rate;
        EXPECT_DOUBLE_EQ (listener->getDecimatedRate(), c.decimatedRate) << c.rate;
        // One and a half seconds counted in input samples, not decimated ones: 1.5 * 48000 =
        // 72000.
        EXPECT_EQ (listener->getSilenceLimit(), c.silenceLimit) << c.rate;
    }
}

TEST (ListenerFrontEnd, BandsAreSemitonesFromC2AndTheLowPassHasUnitGain)
{
    // Band k lies at 440 * 2^((k - 33) / 12) Hz, so band 0 is 33 semitones below A440.
    EXPECT_NEAR (listen::Listener::bandFrequency (0), 65.41, 0.01);
    EXPECT_NEAR (listen::Listener::bandFrequency (33), 440.0, 1e-9);
    EXPECT_NEAR (listen::Listener::bandFrequency (59), 1975.5, 0.1);

    for (double rate : { 44100.0, 48000.0, 96000.0, 8000.0 })
    {
        auto listener = makeListener (rate);
        double sum = 0.0;
        for (int k = 0; k < listen::lowPassTaps; ++k)
        {
            // The sum of the taps is the filter's gain for a constant input, so a sum of 1 leaves
            // levels unchanged. Equal taps on both sides of the middle delay all frequencies
            // alike.
            sum += listener->lowPassTap (k);
            EXPECT_FLOAT_EQ (listener->lowPassTap (k), listener->lowPassTap (listen::lowPassTaps - 1 - k));
        }
        EXPECT_NEAR (sum, 1.0, 1e-5) << rate;
        // This is the resonator factor 2 cos (2 pi f / rate). It needs the decimated rate, because
        // that is the rate of the samples the resonators see; the input rate would tune each band
        // too low.
        EXPECT_FLOAT_EQ (listener->bandCoefficient (33),
                         (float) (2.0 * std::cos (2.0 * 3.14159265358979 * 440.0 / listener->getDecimatedRate())));
    }
}

TEST (ListenerFrontEnd, A440SinePeaksInBand33AtHalfItsAmplitude)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto listener = makeListener (rate);
        FakeProcessorFields fields;
        feedMono (*listener, fields, sine (rate, 2.0, 440.0, 0.5f), rate);

        const float* m = listener->bandMagnitudes();
        const auto loudest = (int) (std::max_element (m, m + listen::numBands) - m);
        EXPECT_EQ (loudest, listen::band440) << rate;
        EXPECT_NEAR (m[listen::band440], 0.25f, 0.02f) << rate; // the Hann window's gain of one half

        const float* chroma = listener->lastFrameChroma();
        // Band 0 is a C, so band 33 folds to pitch class 33 % 12 = 9.
        EXPECT_EQ (std::max_element (chroma, chroma + 12) - chroma, 9) << rate; // A
    }
}

TEST (ListenerFrontEnd, EveryBandMeasuresItsOwnPitch)
{
    // The first and last band of each group of resonators and of each window.
    for (int band : { 0, 11, 12, 23, 24, 35, 36, 47, 48, 59 })
    {
        auto listener = makeListener (48000.0);
        FakeProcessorFields fields;
        // The tone comes from bandFrequency itself, so this checks that each resonator agrees with
        // it; the pitches themselves are pinned in the test of the bands above.
        feedMono (*listener, fields, sine (48000.0, 1.0, listen::Listener::bandFrequency (band), 0.5f), 48000.0);
        const float* m = listener->bandMagnitudes();
        EXPECT_EQ (std::max_element (m, m + listen::numBands) - m, band);
        EXPECT_NEAR (m[band], 0.25f, 0.02f) << band;
    }
}

TEST (ListenerFrontEnd, ABassNoteDoesNotShowOnItsNeighbours)
{
    // At C2 a semitone is 1.3 bins of the long window: the C# band measures a quarter of
    // the C. The frame chroma and the bass keep the C alone, at every rate.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto listener = makeListener (rate);
        FakeProcessorFields fields;
        feedMono (*listener, fields, sine (rate, 2.0, listen::Listener::bandFrequency (0), 0.5f), rate);

        const float* m = listener->bandMagnitudes();
        // Shows that the leak is really there, so the chroma check below proves its removal and
        // not its absence.
        EXPECT_GT (m[1], 0.15f * m[0]) << rate; // measured on the neighbour
        const float* chroma = listener->lastFrameChroma();
        EXPECT_GT (chroma[0], 0.0f) << rate;
        EXPECT_LT (chroma[1], 0.1f * chroma[0]) << rate; // but not taken for a note
    }
}

TEST (ListenerFrontEnd, AStereoSideChainWithEqualChannelsEqualsMono)
{
    ChordAudioOptions options;
    options.chordCount = 3;
    const auto audio = renderChords (eightChords(), options);

    // Two fresh listeners, since filter and beat state left by one input would spoil the
    // comparison.
    auto mono = makeListener (48000.0), stereo = makeListener (48000.0);
    FakeProcessorFields monoFields, stereoFields;
    for (size_t pos = 0; pos < audio.size(); pos += 480)
    {
        const int n = (int) std::min<size_t> (480, audio.size() - pos);
        const float* channels[2] = { audio.data() + pos, audio.data() + pos };
        const double beats = (double) pos / 48000.0 * 2.0;
        mono->feed (blockOf (channels, 1, n, beats), monoFields.shared());
        stereo->feed (blockOf (channels, 2, n, beats), stereoFields.shared());
    }

    // Compared bit for bit. A mix that added the channels without halving would double the
    // magnitudes and fail here.
    EXPECT_EQ (0, std::memcmp (mono->bandMagnitudes(), stereo->bandMagnitudes(), sizeof (float) * listen::numBands));
    // Three chords of one second cover beats 0..5.
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ (0, std::memcmp (mono->beatSlot (b).chroma, stereo->beatSlot (b).chroma, sizeof (float) * 12)) << b;
    EXPECT_EQ (monoFields.scRoot.load(), stereoFields.scRoot.load());
    EXPECT_EQ (monoFields.scConf.load(), stereoFields.scConf.load());
    EXPECT_EQ (monoFields.scOnsets.load(), stereoFields.scOnsets.load());
}

TEST (ListenerFrontEnd, SignalHoldsForOneAndAHalfSecondsAfterTheSoundStops)
{
    const double rate = 48000.0;
    auto listener = makeListener (rate);
    FakeProcessorFields fields;
    const auto shared = fields.shared();
    EXPECT_FALSE (listener->hasSignal()); // prepared as long silent

    feedMono (*listener, fields, sine (rate, 0.5, 440.0, 0.5f), rate);
    EXPECT_EQ (fields.scSignal.load(), 1);

    // Sample by sample until the smoothed power falls below the threshold.
    const float zero = 0.0f;
    const float* channels[1] = { &zero };
    // One sample per call, so the loop ends exactly at the sample that takes the power below the
    // threshold. A larger block would leave the number of silent samples unknown.
    while (listener->getPower() > 0.0001f)
        listener->feed (blockOf (channels, 1, 1), shared);

    // That quiet sample counted as the first silent one.
    const std::vector<float> silence ((size_t) listener->getSilenceLimit() - 2, 0.0f);
    feedMono (*listener, fields, silence, rate);
    // The limit is 72000 here: one silent sample from the loop and 71998 from this feed make
    // 71999, one short of it.
    EXPECT_EQ (fields.scSignal.load(), 1);
    listener->feed (blockOf (channels, 1, 1), shared);
    // Silent sample number 72000 reaches the limit and ends the signal.
    EXPECT_EQ (fields.scSignal.load(), 0);

    // One loud sample starts it again.
    const float loud = 1.0f;
    const float* loudChannels[1] = { &loud };
    listener->feed (blockOf (loudChannels, 1, 1), shared);
    // There is no delay on the way up: a single sample lifts the smoothed power over the threshold
    // and restarts the hold.
    EXPECT_EQ (fields.scSignal.load(), 1);
}

TEST (ListenerFrontEnd, WithoutABusNothingIsAnalysedAndTheChordStays)
{
    ChordAudioOptions options;
    options.chordCount = 2;
    const auto audio = renderChords ({ eightChords()[1] }, options); // A minor
    auto listener = makeListener (48000.0);
    FakeProcessorFields fields;
    feedMono (*listener, fields, audio, 48000.0);
    ASSERT_EQ (fields.scRoot.load(), 9);
    ASSERT_EQ (fields.scConnected.load(), 1);
    // Taken before the three blocks below, none of which may add a frame.
    const auto frames = listener->framesAnalysed();

    const auto shared = fields.shared();
    const float* channels[1] = { audio.data() };
    auto block = blockOf (channels, 1, 512);

    // Listening off: the state stays, the bus still reports itself.
    block.listenOn = false;
    listener->feed (block, shared);
    EXPECT_EQ (fields.scConnected.load(), 1);
    EXPECT_EQ (fields.scSignal.load(), 1);
    EXPECT_EQ (fields.scRoot.load(), 9);

    // Bus off (disabled, or no channels): connected and signal 0, the chord kept.
    block.listenOn = true;
    block.connected = false;
    listener->feed (block, shared);
    EXPECT_EQ (fields.scConnected.load(), 0);
    // Losing the bus ends the signal at once, without the one and a half seconds that silence
    // gets.
    EXPECT_EQ (fields.scSignal.load(), 0);
    EXPECT_EQ (fields.scRoot.load(), 9);
    block.connected = true;
    block.numChannels = 0;
    listener->feed (block, shared);
    EXPECT_EQ (fields.scConnected.load(), 0);
    EXPECT_EQ (listener->framesAnalysed(), frames);

    // Listening on again continues from the old state.
    feedMono (*listener, fields, audio, 48000.0, 4.0);
    // The first feed lasted two seconds, or four beats, so this one starts at beat 4 and the
    // timeline runs on without a jump.
    EXPECT_GT (listener->framesAnalysed(), frames);
    EXPECT_EQ (fields.scRoot.load(), 9);
}

TEST (ListenerFrontEnd, WithTheHostStoppedFramesRunOnTheFreeClock)
{
    auto listener = makeListener (48000.0);
    FakeProcessorFields fields;
    // The final false clears hasPosition, so the beat positions passed along must have no effect.
    feedMono (*listener, fields, sine (48000.0, 1.0, 440.0, 0.5f), 48000.0, 0.0, false);

    // 23 frames of 512/12000 s at 120 bpm: the free clock stands near beat 2 past its offset.
    const auto beat = (int64_t) listen::freeClockOffset + 1;
    // A slot names the beat it holds. Slots are reused, so that number has to match before the
    // rest of the slot means anything.
    EXPECT_EQ (listener->beatSlot (beat).beat, beat);
    EXPECT_GT (listener->beatSlot (beat).frames, 0.0f);
    for (int64_t b = 0; b < 4; ++b)
        EXPECT_NE (listener->beatSlot (b).beat, b); // nothing on the host's timeline
}

TEST (ListenerFrontEnd, BrokenInputIsClampedNotPropagated)
{
    auto listener = makeListener (48000.0);
    FakeProcessorFields fields;
    std::vector<float> audio = sine (48000.0, 1.0, 440.0, 0.5f);
    // A sum with NaN is NaN, so a single one let into the smoothed power or a resonator would stay
    // there for good.
    for (size_t i = 0; i < audio.size(); i += 997)
        audio[i] = std::nanf ("");
    audio[5] = INFINITY;
    feedMono (*listener, fields, audio, 48000.0);
    // ASSERT stops at the first bad band, as one broken sample would tend to spoil them all.
    for (int k = 0; k < listen::numBands; ++k)
        ASSERT_TRUE (std::isfinite (listener->bandMagnitudes()[k])) << k;
    EXPECT_TRUE (std::isfinite (listener->getPower()));

    // Odd host values: no tempo, a position of NaN, a null channel.
    const float* channels[2] = { audio.data(), nullptr };
    // Two channels are announced but the second is null, and the first still holds the NaN and the
    // infinity from above.
    auto block = blockOf (channels, 2, 512, std::nan (""));
    block.tempo = 0.0;
    // The call has to return and leave the power finite; which beat the block is filed under is
    // not checked.
    listener->feed (block, fields.shared());
    EXPECT_TRUE (std::isfinite (listener->getPower()));
}
