#include "BlockHarness.h"

#include "Processor/HostPosition.h"

using namespace blocktest;
using hostposition::Convention;

// Which position a host hands a latent block decides where the pattern's notes go.

TEST (HostPosition, ArdourAndItsHeadlessToolsHandTheOutputPosition)
{
    struct Case
    {
        bool isArdour;
        const char* path;
        Convention expected;
    };
    const Case cases[] = {
        { true, "/usr/lib/ardour7/ardour-7.3.0~ds0", Convention::outputPosition },
        { false, "/usr/lib/ardour7/luasession", Convention::outputPosition },
        { false, "/usr/lib/ardour7/utils/ardour7-export", Convention::outputPosition },
        { false, "/usr/bin/reaper", Convention::inputPosition },
        { false, "/opt/Ardour-8.1.0/lib/ardour-8.1.0", Convention::outputPosition },
        { false, "/usr/bin/carla", Convention::inputPosition },
        { false, "/home/me/ardour/build/tests/host", Convention::inputPosition },
        { false, "", Convention::inputPosition },
    };
    for (const auto& c : cases)
        EXPECT_EQ (hostposition::conventionOf (c.isArdour, c.path), c.expected) << c.path;
}

#if TAROVIN_INSTRUMENT
TEST (HostPosition, ListeningNotesLandOnTheHostsGridInEitherConvention)
{
    // 48 kHz and 120 bpm: one second of latency is 960 ticks. The host stands at tick 1920;
    // a host handing the input's position plays this block's output at tick 960.
    struct Case
    {
        Convention convention;
        int listen;
        double outputTick;
        int pitch; // the note at the output tick
    };
    const Case cases[] = {
        { Convention::inputPosition, 1, 960.0, 60 },
        { Convention::inputPosition, 0, 1920.0, 61 },
        { Convention::outputPosition, 1, 1920.0, 61 },
        { Convention::outputPosition, 0, 1920.0, 61 },
    };
    for (const auto& c : cases)
    {
        Host h (48000.0, 512);
        h.p.setPositionConvention (c.convention);
        h.p.setListen (c.listen);
        h.p.prepareToPlay (48000.0, 512);
        ASSERT_EQ (h.p.getLatencySamples(), c.listen != 0 ? 48000 : 0);

        h.publishProg ({ { 0, { note (960, 100, 60), note (1920, 100, 61) } } });
        h.head.playing = true;
        h.seekTick (1920.0);
        const auto ons = noteOns (h.block());
        EXPECT_DOUBLE_EQ (h.p.position.load(), c.outputTick);
        ASSERT_EQ (ons.size(), 1u);
        EXPECT_EQ (ons[0].d1, c.pitch);
        EXPECT_EQ (ons[0].pos, 0);
    }
}
#endif
