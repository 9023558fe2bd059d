/*
 * Turns incoming MIDI into the keys the player holds, the chord to play and the messages passed on
 * to the output. handleMidiInput updates the key and pedal sets, which keyboardChord and withLatch
 * then read. An echoed note is tracked per channel in thruNotes and moves to pedalThruNotes when
 * its key is lifted under the pedal, so the release calls can still end it. trackBypassed records
 * notes passed on during bypass, so that handleMidiInput can end them afterwards.
 */
#include "MidiInputState.h"

#include "MidiWrite.h"

#include <cmath>

// The player's keyboard: held keys, the sustain pedal, thru echoes and the output channel.

namespace
{
/** Echo velocity: the product in single precision, rounded to nearest with ties to even. */
int thruVelocity (int velocity, float level) noexcept
{
    const float scaled = (float) velocity * level;
    const float rounded = std::nearbyint (scaled);
    // The negated test also sends NaN to 1, and the floor of 1 matters because a note-on with
    // velocity 0 means note-off. Velocity 5 at level 0.5 gives 2.5 and goes out as 2; velocity 100
    // at level 2 is capped at 127.
    if (! (rounded >= 1.0f))
        return 1;
    return rounded > 127.0f ? 127 : (int) rounded;
}
} // namespace

int MidiInputState::handleMidiInput (const juce::MidiBuffer& input,
                                     juce::MidiBuffer& out,
                                     Thru thru,
                                     ActiveNoteList& notes) noexcept
{
    const bool thruOn = thru.on;
    const float level = thru.level;
    int lastNotePos = -1;

    for (const auto metadata : input)
    {
        const auto* bytes = metadata.data;
        const int numBytes = metadata.numBytes;
        const int pos = metadata.samplePosition;

        bool valid = false;
        const auto m = midiwrite::decode (bytes, numBytes, valid);
        if (! valid)
            continue; // a note or controller with a data byte of 128 or more is not MIDI

        const int c = m.channel;

        if (m.kind == midiwrite::Decoded::noteOn)
        {
            heldKeys.add (m.data1);
            notes.markChannel (c);
            channel = c + 1;
            // A key press ends the user's stop, so keyboardChord reports held keys again.
            stoppedByUser = false;
            lastNotePos = pos;

            if (thruOn)
            {
                midiwrite::add3 (out, bytes[0], m.data1, thruVelocity (m.data2, level), pos);
                thruNotes[(size_t) c].add (m.data1);
            }
            continue;
        }

        if (m.kind == midiwrite::Decoded::noteOff)
        {
            lastNotePos = pos;
            heldKeys.remove (m.data1);
            auto& thruSet = thruNotes[(size_t) c];

            if (pedalDown)
            {
                // A key lifted under the pedal stays in the chord through this set, whether or not
                // it was echoed.
                sustainedKeys.add (m.data1);
                if (thruSet.has (m.data1))
                {
                    // The echo sounds on until the pedal comes up.
                    pedalThruNotes[(size_t) c].add (m.data1);
                    thruSet.remove (m.data1);
                    continue;
                }
            }

            // The test is on the recorded echo, not on thruOn, so a note echoed before thru was
            // switched off still gets its note-off.
            if (thruSet.has (m.data1))
            {
                midiwrite::add (out, bytes, numBytes, pos);
                thruSet.remove (m.data1);
            }
            else if (bypassNotes[(size_t) c].has (m.data1))
            {
                midiwrite::add (out, bytes, numBytes, pos);
                bypassNotes[(size_t) c].remove (m.data1);
            }
            // Otherwise the receiver never got this note: the note-off is dropped.
            continue;
        }

        if (m.kind == midiwrite::Decoded::controller)
        {
            const int number = m.data1;

            if (number == 64)
            {
                if (m.data2 >= 64)
                {
                    pedalDown = true;
                    pedalChannels = (uint16_t) (pedalChannels | (1u << c));
                }
                else
                {
                    // Each channel has its own bit, and the pedal counts as down while one
                    // remains. With channels 0 and 3 down the mask is 0b1001; lifting channel 0
                    // leaves 0b1000, and lifting channel 3 then gives 0.
                    pedalChannels = (uint16_t) (pedalChannels & ~(1u << c));
                    pedalDown = pedalChannels != 0;
                    if (! pedalDown)
                    {
                        sustainedKeys.clear();
                        // These note-offs enter the buffer before the pedal-up message itself,
                        // which is added at the end of the loop body at the same position.
                        releaseThruPedal (out, pos);
                    }
                }
            }
            else if (number == 123 || number == 120)
            {
                heldKeys.clear();
                sustainedKeys.clear();
                latchedChord.clear();
                notes.silence (out, pos);

                // The receiver ends only this channel's notes, so only this channel's
                // echoes and bypassed notes are forgotten; the others keep their note-offs.
                thruNotes[(size_t) c].clear();
                bypassNotes[(size_t) c].clear();
            }
            else if (number == 121)
            {
                pedalChannels = (uint16_t) (pedalChannels & ~(1u << c));
                pedalDown = pedalChannels != 0;
                if (! pedalDown)
                    sustainedKeys.clear();
            }
        }

        // Everything else, sysex included, is passed on from its raw bytes.
        midiwrite::add (out, bytes, numBytes, pos);
    }

    return lastNotePos;
}

void MidiInputState::releaseThruPedal (juce::MidiBuffer& buffer, int samplePosition) noexcept
{
    for (int c = 0; c < 16; ++c)
    {
        auto& held = pedalThruNotes[(size_t) c];
        if (held.empty())
            continue;

        // A NoteSet has at most 128 members, so the list cannot overflow.
        int32_t notes[128];
        const int n = held.toList (notes);
        for (int i = 0; i < n; ++i)
            if (! thruNotes[(size_t) c].has (notes[i])) // a key pressed again owns the note
                midiwrite::noteOff (buffer, c, notes[i], samplePosition);
        held.clear();
    }
}

void MidiInputState::releaseThru (juce::MidiBuffer& buffer) noexcept
{
    // This must run while thruNotes is still filled: a note in both sets is skipped there and gets
    // its single note-off from the loop below.
    releaseThruPedal (buffer, 0);

    for (int c = 0; c < 16; ++c)
    {
        auto& sounding = thruNotes[(size_t) c];
        if (sounding.empty())
            continue;

        int32_t notes[128];
        const int n = sounding.toList (notes);
        for (int i = 0; i < n; ++i)
            midiwrite::noteOff (buffer, c, notes[i], 0);
        sounding.clear();
    }
}

void MidiInputState::pedalOff (juce::MidiBuffer& buffer, uint16_t alsoChannels) noexcept
{
    // The stored channel is 1-based and the mask 0-based; the limit keeps the shift within 0..15.
    // With channel 3, pedalChannels 0b1 and no extra bits, the mask is 0b101, so channels 0 and 2
    // get a pedal-up.
    const int outputBit = juce::jlimit (1, 16, channel) - 1;
    const unsigned channels = (unsigned) pedalChannels | alsoChannels | (1u << outputBit);

    for (int b = 0; b < 16; ++b)
        if ((channels >> b) & 1u)
            midiwrite::controller (buffer, b, 64, 0, 0);

    pedalChannels = 0;
    pedalDown = false;
    sustainedKeys.clear();
}

void MidiInputState::trackBypassed (const juce::MidiBuffer& input) noexcept
{
    for (const auto metadata : input)
    {
        bool valid = false;
        const auto m = midiwrite::decode (metadata.data, metadata.numBytes, valid);
        // Indexing before the validity check is in range, because decode gives a channel of 0..15
        // even for a rejected message.
        auto& passed = bypassNotes[(size_t) m.channel];

        if (valid && m.kind == midiwrite::Decoded::noteOn)
        {
            heldKeys.add (m.data1);
            passed.add (m.data1);
        }
        else if (valid && m.kind == midiwrite::Decoded::noteOff)
        {
            heldKeys.remove (m.data1);
            passed.remove (m.data1);
        }
        else if (valid && m.kind == midiwrite::Decoded::controller && (m.data1 == 123 || m.data1 == 120))
        {
            // Only this channel's notes end at the receiver.
            passed.clear();
        }
    }
}

void MidiInputState::forgetKeys() noexcept
{
    // The echo and bypass sets are left alone: their notes may still be sounding at the receiver
    // and need their note-offs.
    heldKeys.clear();
    sustainedKeys.clear();
    latchedChord.clear();
}

void MidiInputState::stopByUser() noexcept
{
    // pedalChannels keeps its bits, so hasPedal stays true and a later hostStopped still sends the
    // pedal-up.
    pedalDown = false;
    forgetKeys();
    stoppedByUser = true;
}

void MidiInputState::hostStopped (juce::MidiBuffer& out, uint16_t alsoChannels) noexcept
{
    forgetKeys();
    if (hasPedal())
        pedalOff (out, alsoChannels);
    pedalDown = false;
    releaseThru (out);
}

void MidiInputState::clearChord() noexcept
{
    sustainedKeys.clear();
    latchedChord.clear();
}

void MidiInputState::bypassStarts (juce::MidiBuffer& out, uint16_t alsoChannels) noexcept
{
    // heldKeys is kept, since trackBypassed goes on updating it while the bypass lasts.
    releaseThru (out);
    if (pedalChannels != 0)
        pedalOff (out, alsoChannels);
    pedalDown = false;
    sustainedKeys.clear();
    latchedChord.clear();
}

NoteSet MidiInputState::keyboardChord() const noexcept
{
    NoteSet set;
    if (! stoppedByUser)
    {
        set |= heldKeys;
        if (pedalDown)
            set |= sustainedKeys;
    }
    return set;
}

NoteSet MidiInputState::withLatch (const NoteSet& set, bool latchOn) noexcept
{
    // An empty set leaves the latched chord untouched, and a non-empty one replaces it even with
    // latch off. Switching latch on after the keys are lifted therefore brings back the last
    // chord, unless it was cleared meanwhile.
    if (set.empty())
        return latchOn ? latchedChord : set;
    latchedChord = set;
    return set;
}
