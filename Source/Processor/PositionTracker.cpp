/*
 * Turns a host's occasional position announcements into a position for every block. announce
 * overwrites only what the host sent and shifts the result back to the block's start, advance
 * carries it on by the block's length, and getPosition reports just the fields learned so far.
 */
#include "PositionTracker.h"

#include <atomic>
#include <cmath>

namespace
{
std::atomic<PositionTracker*> offered { nullptr };

template <typename T>
bool finite (const std::optional<T>& v)
{
    return v.has_value() && std::isfinite ((double) *v);
}
} // namespace

PositionTracker::PositionTracker (double sampleRate)
    : rate (sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0)
{
}

void PositionTracker::offer (PositionTracker* tracker) noexcept { offered.store (tracker); }

// The exchange empties the slot, so an offered tracker goes to one taker and the next gets null.
PositionTracker* PositionTracker::take() noexcept { return offered.exchange (nullptr); }

void PositionTracker::announce (const Announcement& a, int offset) noexcept
{
    announced = true;

    if (finite (a.speed))
        speed = *a.speed;
    if (finite (a.frame))
    {
        samplePosition = (double) *a.frame;
        hasFrame = true;
    }

    // A unit outside 1 to 256 is ignored and the last denominator stays. Unit and beats per bar
    // come before the position, which is converted with them.
    const int unit = a.beatUnit.has_value() && *a.beatUnit > 0 && *a.beatUnit <= 256 ? *a.beatUnit : 0;
    if (unit > 0)
        denominator = unit;
    if (finite (a.beatsPerBar) && *a.beatsPerBar > 0.0)
    {
        numerator = juce::jmax (1, (int) std::lround (*a.beatsPerBar));
        hasSignature = unit > 0 || hasSignature;
    }
    // A beat is a note of the beat unit; the tempo counts those.
    const double quartersPerBeat = 4.0 / denominator;
    if (finite (a.beatsPerMinute) && *a.beatsPerMinute > 0.0)
    {
        // 120 beats of an eighth (unit 8) are 60 quarters a minute.
        quartersPerMinute = *a.beatsPerMinute * quartersPerBeat;
        hasTempo = true;
    }

    const double barQuarters = numerator * quartersPerBeat;
    // In 6/8 a bar is 3 quarters, so bar 2 with barBeat 3 gives a bar start of 6 and a position of
    // 7.5.
    if (finite (a.bar) && finite (a.barBeat) && *a.bar >= 0)
    {
        barCount = *a.bar;
        barStartQuarters = (double) *a.bar * barQuarters;
        quarters = barStartQuarters + *a.barBeat * quartersPerBeat;
        hasQuarters = hasBar = true;
    }
    else if (finite (a.beat))
    {
        quarters = *a.beat * quartersPerBeat;
        // floor keeps the bar start at or before the position: in 6/8, beat -1 is -0.5 quarters,
        // so bar -1 starting at -3.
        barCount = (int64_t) std::floor (quarters / barQuarters);
        barStartQuarters = (double) barCount * barQuarters;
        hasQuarters = hasBar = true;
    }

    // The announcement holds from `offset` on; the block starts that much earlier.
    if (offset > 0)
        moveBy (-(double) offset);
}

void PositionTracker::advance (int numSamples) noexcept
{
    if (announced && numSamples > 0)
        moveBy ((double) numSamples);
}

void PositionTracker::moveBy (double samples) noexcept
{
    const double moved = samples * speed;
    if (moved == 0.0)
        return;

    samplePosition += moved;
    quarters += moved / rate * quartersPerMinute / 60.0;

    const double barQuarters = numerator * 4.0 / denominator;
    // Covers several bars at once, and steps back when negative; the 1e-9 counts a sum that
    // rounding left just short of a bar line as on it.
    const auto bars = (int64_t) std::floor ((quarters - barStartQuarters) / barQuarters + 1e-9);
    barCount += bars;
    barStartQuarters += (double) bars * barQuarters;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> PositionTracker::getPosition() const
{
    if (! announced)
        return followed != nullptr ? followed->getPosition() : juce::nullopt;

    PositionInfo info;
    info.setIsPlaying (speed != 0.0);
    // A tempo the host never sent stays empty, so processBlock uses 120 and leaves bpmOk alone.
    if (hasTempo)
        info.setBpm (quartersPerMinute);
    if (hasSignature)
        info.setTimeSignature (TimeSignature { numerator, denominator });
    if (hasFrame)
    {
        info.setTimeInSamples ((int64_t) std::llround (samplePosition));
        info.setTimeInSeconds (samplePosition / rate);
    }
    if (hasQuarters)
        info.setPpqPosition (quarters);
    if (hasBar)
    {
        info.setPpqPositionOfLastBarStart (barStartQuarters);
        info.setBarCount (barCount);
    }
    return info;
}
