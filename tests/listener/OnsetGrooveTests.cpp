/*
 * Checks onset counting and the 32-slot groove by rendering noise clicks at chosen beats and
 * playing them through the simulated host. The groove covers eight beats at four slots a beat, so
 * a click's slot follows from its beat modulo 8. clicksAt places clicks for 120 bpm, which has to
 * match the default tempo of HostRun.
 */
#include "ListenerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace listentest;

namespace
{
constexpr double rate = 48000.0;

/** Short noise bursts (5 ms, fast decay) at the given beats, 120 bpm. */
std::vector<float> clicksAt (const std::vector<double>& beats, double seconds)
{
    auto out = std::vector<float> ((size_t) (seconds * rate), 0.0f);
    const auto noise = whiteNoise (rate, 0.005, 0.8f, 9);
    for (double beat : beats)
    {
        // Half a second a beat. Clicks that run past the end of the buffer are cut off.
        const auto start = (size_t) std::llround (beat * 0.5 * rate);
        // The burst is 240 samples long and decays to about 2% by its end.
        for (size_t i = 0; i < noise.size() && start + i < out.size(); ++i)
            out[start + i] += noise[i] * std::exp (-(float) i / 60.0f);
    }
    return out;
}

std::unique_ptr<listen::Listener> listenTo (const std::vector<float>& audio, FakeProcessorFields& fields)
{
    auto listener = makeListener (rate);
    HostRun host;
    host.run (*listener, fields, audio);
    return listener;
}
} // namespace

TEST (ListenerOnsets, AClickOnEveryBeatFillsEveryFourthSlot)
{
    std::vector<double> beats;
    // Beats 1 to 39 give the 39 onsets expected below; the last falls at 19.5 s, inside the 20.5 s
    // of audio.
    for (int b = 1; b < 40; ++b)
        beats.push_back (b);
    FakeProcessorFields fields;
    auto listener = listenTo (clicksAt (beats, 20.5), fields);

    EXPECT_EQ (listener->getOnsetCount(), 39);
    EXPECT_EQ (fields.scOnsets.load(), 39);
    float highest = 0.0f;
    for (int s = 0; s < 32; ++s)
    {
        const float g = fields.scGroove[(size_t) s].load();
        highest = std::max (highest, g);
        if (s % 4 == 0)
            EXPECT_GT (g, 0.7f) << "slot " << s;
        else
            EXPECT_EQ (g, 0.0f) << "slot " << s;
    }
    // The strongest slot is scaled to exactly 1.
    EXPECT_FLOAT_EQ (highest, 1.0f);
}

TEST (ListenerOnsets, OnsetsLandInTheirSixteenthSlot)
{
    const struct
    {
        // A beat times four, rounded, gives the slot: 3.75 gives 15, while 7.99 gives 31.96, which
        // rounds to 32 and wraps to 0.
        double beatInSpan;
        int slot;
    } cases[] = { { 1.0, 4 }, { 2.5, 10 }, { 3.75, 15 }, { 7.99, 0 } };
    for (const auto& k : cases)
    {
        std::vector<double> beats;
        // The same place in five successive spans, so the onsets build up one slot and the count
        // must be 5.
        for (int span = 0; span < 5; ++span)
            beats.push_back (8.0 * span + k.beatInSpan);
        FakeProcessorFields fields;
        auto listener = listenTo (clicksAt (beats, 21.0), fields);
        const float* groove = listener->getGroove();
        EXPECT_EQ (std::max_element (groove, groove + 32) - groove, k.slot) << k.beatInSpan;
        EXPECT_EQ (listener->getOnsetCount(), 5) << k.beatInSpan;
    }
}

TEST (ListenerOnsets, TwoClicksWithin70MsCountOnce)
{
    std::vector<double> beats;
    for (int pair = 1; pair <= 6; ++pair)
    {
        // Pairs start a whole second apart, so only the two clicks within a pair are close enough
        // to merge.
        beats.push_back (pair * 2.0);
        beats.push_back (pair * 2.0 + 0.1); // 50 ms later
    }
    FakeProcessorFields fields;
    auto listener = listenTo (clicksAt (beats, 14.0), fields);
    EXPECT_EQ (listener->getOnsetCount(), 6);
}

TEST (ListenerOnsets, ASteadyToneGivesNoGroove)
{
    FakeProcessorFields fields;
    auto listener = listenTo (sine (rate, 10.0, 330.0, 0.4f), fields);
    // One onset is allowed for the step from silence when the tone begins.
    EXPECT_LE (listener->getOnsetCount(), 1);
}

TEST (ListenerOnsets, StoppedHostAcceptsNoOnsetAndSilenceKeepsTheGroove)
{
    std::vector<double> beats;
    for (int b = 1; b < 10; ++b)
        beats.push_back (b);
    const auto clicks = clicksAt (beats, 6.0);

    auto listener = makeListener (rate);
    FakeProcessorFields fields;
    HostRun stopped;
    // The stopped run comes first, while the count is still zero, and the same listener then plays
    // on.
    stopped.playing = false;
    stopped.run (*listener, fields, clicks);
    EXPECT_EQ (listener->getOnsetCount(), 0);

    HostRun playing;
    playing.run (*listener, fields, clicks);
    const int count = listener->getOnsetCount();
    EXPECT_GT (count, 0);
    // Copied, because getGroove returns a pointer to the listener's own values.
    std::vector<float> before (listener->getGroove(), listener->getGroove() + 32);
    // Four seconds are eight beats, so the silence passes over every slot once.
    playing.run (*listener, fields, std::vector<float> ((size_t) (4 * rate), 0.0f));
    EXPECT_EQ (listener->getOnsetCount(), count);
    EXPECT_EQ (std::vector<float> (listener->getGroove(), listener->getGroove() + 32), before);
}
