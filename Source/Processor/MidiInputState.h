#pragma once

#include "ActiveNoteList.h"
#include "NoteSet.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/** The player's keyboard as the block sees it (audio thread): held keys, the sustain
    pedal, thru echoes, notes passed on while bypassed, and the channel generated notes
    go out on. Every call writes into the buffer it is given and never grows it. */
class MidiInputState
{
public:
    struct Thru
    {
        bool on = false;
        float level = 1.0f;
    };

    /** Handles the host's input into out; returns the sample position of the last note-on
        or note-off, -1 when there was none. Controllers 120/123 also silence `notes`. */
    int
    handleMidiInput (const juce::MidiBuffer& input, juce::MidiBuffer& out, Thru thru, ActiveNoteList& notes) noexcept;

    /** While the host bypasses the plug-in: keys and the notes passed on stay tracked. */
    void trackBypassed (const juce::MidiBuffer& input) noexcept;

    /** Note-offs for the echoes the pedal holds, unless a key pressed again owns the note. */
    void releaseThruPedal (juce::MidiBuffer& out, int samplePosition) noexcept;
    /** Note-offs at sample 0 for every echo, pedal-held ones included. */
    void releaseThru (juce::MidiBuffer& out) noexcept;
    /** Pedal up at sample 0 on every channel that had the pedal, a note or the output
        channel (`alsoChannels` adds bits), and the sustain forgotten. */
    void pedalOff (juce::MidiBuffer& out, uint16_t alsoChannels) noexcept;

    /** The user's stop: keys, sustain and latch forgotten, and held keys ignored until the
        next key press, host start or audition (`resume`). */
    void stopByUser() noexcept;
    void resume() noexcept { stoppedByUser = false; }
    /** The host stopped: keys, sustain and latch forgotten, the pedal and echoes released. */
    void hostStopped (juce::MidiBuffer& out, uint16_t alsoChannels) noexcept;
    /** The page's "clear chord": the sustain and the latched chord forgotten. */
    void clearChord() noexcept;
    /** The host starts bypassing: the pedal and echoes released, sustain and latch forgotten. */
    void bypassStarts (juce::MidiBuffer& out, uint16_t alsoChannels) noexcept;

    /** Held keys and, while the pedal is down, the sustained ones; none after a user stop. */
    NoteSet keyboardChord() const noexcept;
    /** The chord to play: `set` itself, remembered as the latched chord, or the latched
        chord when `set` is empty and latch is on. */
    NoteSet withLatch (const NoteSet& set, bool latchOn) noexcept;

    /** 1-based channel of the last note-on in: generated notes go out on it. */
    int outputChannel() const noexcept { return channel; }
    bool hasPedal() const noexcept { return pedalDown || pedalChannels != 0; }
    bool userStopped() const noexcept { return stoppedByUser; }
    const NoteSet& held() const noexcept { return heldKeys; }
    const NoteSet& bypassed (int channelIndex) const noexcept { return bypassNotes[(size_t) (channelIndex & 15)]; }

private:
    void forgetKeys() noexcept;

    NoteSet heldKeys, sustainedKeys, latchedChord;
    bool pedalDown = false;
    uint16_t pedalChannels = 0;
    bool stoppedByUser = false;
    int channel = 1;
    std::array<NoteSet, 16> thruNotes, pedalThruNotes, bypassNotes;
};
