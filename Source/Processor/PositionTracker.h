#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** The host's transport for a plug-in format in which the host announces its position
    only when it changes (LV2: a time:Position object on a start, a locate or a tempo
    change, nothing in the blocks between, and a bar with a beat in the bar rather than
    a beat count). Keeps the last announcement and moves it on by every block, so each
    block sees the host's bar grid.

    Audio thread only: `announce`, `advance` and `getPosition` run in the same call of
    the host. Until the host has announced anything, the position is the one of the
    play head it follows. */
class PositionTracker : public juce::AudioPlayHead
{
public:
    /** One announcement, as the host sent it; whatever it left out stays empty. */
    struct Announcement
    {
        std::optional<int64_t> frame;
        std::optional<double> speed;
        std::optional<int64_t> bar;    // bars since the start, from 0
        std::optional<double> barBeat; // beats into the bar
        std::optional<double> beat;    // beats since the start
        std::optional<double> beatsPerBar;
        std::optional<int> beatUnit; // the note value of a beat: 4 a quarter, 8 an eighth
        std::optional<double> beatsPerMinute;
    };

    explicit PositionTracker (double sampleRate);

    /** The play head to ask until an announcement came. */
    void follow (juce::AudioPlayHead* fallback) noexcept { followed = fallback; }

    /** An announcement that holds at `offset` samples into the coming block. */
    void announce (const Announcement& a, int offset) noexcept;

    /** Moves the position on by a block the host has run. */
    void advance (int numSamples) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

    /** Hand-over between the LV2 glue and the processor it makes: the glue offers a
        tracker while the host instantiates, the processor takes it when the wrapper
        gives it its play head. Both run on the instantiating thread, under the glue's lock. */
    static void offer (PositionTracker* tracker) noexcept;
    static PositionTracker* take() noexcept;

private:
    void moveBy (double samples) noexcept;

    double rate;
    juce::AudioPlayHead* followed = nullptr;
    bool announced = false;

    double speed = 0.0;
    double samplePosition = 0.0;
    bool hasFrame = false;
    double quartersPerMinute = 120.0;
    bool hasTempo = false;
    int numerator = 4, denominator = 4;
    bool hasSignature = false;
    double quarters = 0.0; // the musical position
    bool hasQuarters = false;
    double barStartQuarters = 0.0;
    int64_t barCount = 0;
    bool hasBar = false;
};
