/*
 * Checks that feeding blocks and asking for chords neither allocates nor locks. The first test
 * proves that the counter notices an allocation, without which a count of zero in the second would
 * mean nothing. Both are skipped where counting is unavailable.
 */
#include "AudioThreadGuard.h"
#include "ListenerTestSupport.h"

#include <gtest/gtest.h>

using namespace listentest;

namespace
{
// Kept where the optimiser cannot see, so the allocation below is not elided.
void* volatile escaped = nullptr;
} // namespace

TEST (ListenerRealTime, TheGuardSeesAllocations)
{
    if (! AudioThreadGuard::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";
    const auto counts = countAudioThreadWork (
        []
        {
            escaped = new int (3);
            delete static_cast<int*> (escaped);
        });
    EXPECT_GE (counts.allocations, 1u);
}

TEST (ListenerRealTime, FeedAndChordSourceNeitherAllocateNorLock)
{
    if (! AudioThreadGuard::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    // Everything the host owns is made before counting starts.
    auto listener = makeListener (48000.0);
    FakeProcessorFields fields;
    fields.scFix[0].store (46);
    fields.spotFix[3].store (60);
    ChordAudioOptions options;
    options.chordCount = 8;
    options.noiseLevel = 0.01f;
    const auto audio = renderChords (eightChords(), options);
    const auto shared = fields.shared();
    // A fixed cycle from 1 to 4096 samples, so small and large blocks follow each other directly.
    const int sizes[] = { 64, 512, 2048, 37, 4096, 1 };

    int blocks = 0, chords = 0;
    const auto counts = countAudioThreadWork (
        [&]
        {
            size_t pos = 0;
            while (pos < audio.size())
            {
                const int n = (int) std::min<size_t> ((size_t) sizes[blocks % 6], audio.size() - pos);
                const float* channels[2] = { audio.data() + pos, audio.data() + pos };
                listen::Listener::Block block;
                block.channels = channels;
                block.numChannels = 2;
                block.numSamples = n;
                block.connected = true;
                block.everyBeat = blocks % 2 == 0;
                block.hasPosition = true;
                // Two beats a second, the 120 bpm at which the audio was rendered.
                block.positionBeats = (double) pos / 48000.0 * 2.0;
                listener->feed (block, shared);

                listen::Listener::PlayPosition at;
                // Every fifth block has no known position. As the sizes repeat every six blocks,
                // each size meets both cases.
                at.known = blocks % 5 != 0;
                // 960 ticks are one second here, so the first second asks for positions before
                // zero.
                at.tick = block.positionBeats * 480.0 - 960.0;
                const auto chord = listener->chordSource (at, shared);
                chords += chord.reading.count > 0 ? 1 : 0;
                pos += (size_t) n;
                ++blocks;
            }
        });

    // Checked outside the counted function, so that only the listener's work and the loop around
    // it are measured.
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
    EXPECT_GT (chords, blocks / 2); // the run did hear chords
}
