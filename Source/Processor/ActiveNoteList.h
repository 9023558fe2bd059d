#pragma once

#include "ArpCore/ArpTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/** Where one block lies on the tick timeline, to place an event at its sample. */
struct BlockTiming
{
    int numSamples = 0;
    double tickOfSample0 = 0.0;
    double ticksPerSample = 0.0;

    /** How close below a whole sample a tick's sample may come out and still count as it:
        worked out from a block's start, a note's sample carries rounding error either way,
        and a note on a whole sample must land there whatever the host's block sizes. */
    static constexpr double sampleSlack = 1.0e-4;

    /** The same slack in ticks: a block plays the ticks in [t0 - slack, t1 - slack). */
    double slackTicks() const noexcept { return ticksPerSample > 0.0 ? sampleSlack * ticksPerSample : 0.0; }

    /** The sample of the block a tick falls on: truncated (within the slack), then clamped
        into the block. */
    int sampleOffsetOf (double tick) const noexcept;
};

/** The generated notes sounding now, with the note-ons that start them and the
    note-offs that end them where they should (audio thread; fixed storage, no allocation). */
class ActiveNoteList
{
public:
    struct ActiveNote
    {
        int32_t pitch = 0;
        int32_t channel = 1; // 1-based channel it was sent on
        double endTick = 0.0;
    };

    static constexpr int maxActiveNotes = 256;

    /** Where a slot's cycles begin: notes captured from the host count their cycles from
        the capture's start while the host's clock plays them; everything else from 0. */
    static double cycleAnchor (bool pageNotes, bool ownClock, int32_t snapshotAnchor) noexcept
    {
        return pageNotes && ! ownClock ? (double) snapshotAnchor : 0.0;
    }

    /** Note-ons for the notes of an 8-bar cycle, laid end to end from `anchor`, that start
        in [t0, t1), sent on the 1-based `channel` (clamped to 1..16). A pitch already
        sounding on that channel is cut first; with the list full, a note does not start. */
    void emitNotes (const arp::Note* notes,
                    int count,
                    double t0,
                    double t1,
                    double anchor,
                    int channel,
                    const BlockTiming& timing,
                    juce::MidiBuffer& out) noexcept;

    /** Note-offs for every note ending before t1, at their samples. */
    void releaseDue (double t1, const BlockTiming& timing, juce::MidiBuffer& out) noexcept;

    /** A note-off at samplePosition for every active note; the list is emptied. */
    void silence (juce::MidiBuffer& out, int samplePosition = 0) noexcept;

    int size() const noexcept { return activeCount; }
    const ActiveNote& operator[] (int index) const noexcept { return activeNotes[(size_t) index]; }

    /** Bit c - 1 for every channel c a note-on went out or came in on; a stop reaches each. */
    uint16_t usedChannels() const noexcept { return activeChannels; }
    void markChannel (int nibble) noexcept { activeChannels = (uint16_t) (activeChannels | (1u << (nibble & 15))); }

private:
    std::array<ActiveNote, maxActiveNotes> activeNotes {};
    int activeCount = 0;
    uint16_t activeChannels = 0;
};
