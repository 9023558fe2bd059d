/*
 * Sorts incoming MIDI into key sets, pedal state and outgoing messages, and forms the chord from
 * that state. The chord's sets, heldKeys and sustainedKeys, span all channels, but thruNotes and
 * pedalThruNotes are kept per channel, because a note-off must go out on the channel its echo
 * used. blockChordSet reads what handleMidiInput left, so it sees this block's keys only when
 * called after it. The release functions send the note-offs still owed for echoes and empty the
 * sets that recorded them.
 */
#include "PluginProcessor.h"

#include "MidiWrite.h"

#include <cmath>

// The player's keyboard: held keys, the sustain pedal, thru echoes, the output channel,
// and the chord note set the block plays over.

namespace
{
/** Echo velocity: the product in single precision, rounded to nearest with ties to even. */
int thruVelocity (int velocity, float level) noexcept
{
    // 101 at level 0.5 is 50.5 and gives 50; 103 is 51.5 and gives 52. The result never drops
    // below 1, since a note-on with velocity 0 means note-off; the negated test also sends NaN
    // there.
    const float scaled = (float) velocity * level;
    const float rounded = std::nearbyint (scaled);
    if (! (rounded >= 1.0f))
        return 1;
    return rounded > 127.0f ? 127 : (int) rounded;
}
} // namespace

int TarovinProcessor::handleMidiInput (const juce::MidiBuffer& input) noexcept
{
    const bool thruOn = thru.load (std::memory_order_relaxed) != 0;
    const float level = thruLevel.load (std::memory_order_relaxed);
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
            activeChannels = (uint16_t) (activeChannels | (1u << c));
            // Output follows the channel played last, stored 1-based. The note-on also lifts a
            // user stop, so blockChordSet counts held keys again.
            outputChannel = c + 1;
            stoppedByUser = false;
            lastNotePos = pos;

            if (thruOn)
            {
                midiwrite::add3 (blockMidi, bytes[0], m.data1, thruVelocity (m.data2, level), pos);
                thruNotes[(size_t) c].add (m.data1);
            }
            continue;
        }

        if (m.kind == midiwrite::Decoded::noteOff)
        {
            lastNotePos = pos;
            heldKeys.remove (m.data1);
            auto& thruSet = thruNotes[(size_t) c];

            // True while any channel's pedal is down, so a key released on one channel stays in
            // the chord through another's pedal.
            if (pedalDown)
            {
                sustainedKeys.add (m.data1);
                if (thruSet.has (m.data1))
                {
                    // The echo sounds on until the pedal comes up.
                    pedalThruNotes[(size_t) c].add (m.data1);
                    thruSet.remove (m.data1);
                    continue;
                }
            }

            // Tests the recorded echo, not thruOn, so a note echoed before thru was switched off
            // still gets its note-off.
            if (thruSet.has (m.data1))
            {
                midiwrite::add (blockMidi, bytes, numBytes, pos);
                thruSet.remove (m.data1);
            }
            else if (bypassNotes[(size_t) c].has (m.data1))
            {
                midiwrite::add (blockMidi, bytes, numBytes, pos);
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
                    // With pedals down on channels 1 and 3 the mask is 5; lifting channel 1 leaves
                    // 4, so nothing is released until channel 3 comes up too.
                    pedalChannels = (uint16_t) (pedalChannels & ~(1u << c));
                    pedalDown = pedalChannels != 0;
                    if (! pedalDown)
                    {
                        sustainedKeys.clear();
                        releaseThruPedal (blockMidi, pos);
                    }
                }
            }
            else if (number == 123 || number == 120)
            {
                // latchedChord goes too, or an enabled latch would bring the chord back in
                // blockChordSet. Generated notes get their own note-offs because they may sound on
                // channels other than the one this message addresses.
                heldKeys.clear();
                sustainedKeys.clear();
                latchedChord.clear();
                for (int a = 0; a < activeCount; ++a)
                    midiwrite::noteOff (blockMidi,
                                        midiwrite::channelNibble (activeNotes[(size_t) a].channel),
                                        activeNotes[(size_t) a].pitch,
                                        pos);
                activeCount = 0;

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
        midiwrite::add (blockMidi, bytes, numBytes, pos);
    }

    return lastNotePos;
}

void TarovinProcessor::releaseThruPedal (juce::MidiBuffer& buffer, int samplePosition) noexcept
{
    for (int c = 0; c < 16; ++c)
    {
        auto& held = pedalThruNotes[(size_t) c];
        if (held.empty())
            continue;

        int32_t notes[128];
        const int n = held.toList (notes);
        for (int i = 0; i < n; ++i)
            if (! thruNotes[(size_t) c].has (notes[i])) // a key pressed again owns the note
                midiwrite::noteOff (buffer, c, notes[i], samplePosition);
        held.clear();
    }
}

void TarovinProcessor::releaseThru (juce::MidiBuffer& buffer, int) noexcept
{
    // Must run before the loop: it skips pitches still in thruNotes, which the loop then ends, so
    // a pitch in both sets gets one note-off. With thruNotes cleared first it would get two.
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

void TarovinProcessor::pedalOff (juce::MidiBuffer& buffer, int) noexcept
{
    // With pedalChannels 4, activeChannels 0 and outputChannel 1 the mask is 5, so channels 1 and
    // 3 get a pedal-up. The clamp keeps the shift within 0 to 15.
    const int outputBit = juce::jlimit (1, 16, outputChannel) - 1;
    const unsigned channels = (unsigned) pedalChannels | activeChannels | (1u << outputBit);

    for (int b = 0; b < 16; ++b)
        if ((channels >> b) & 1u)
            midiwrite::controller (buffer, b, 64, 0, 0);

    pedalChannels = 0;
    pedalDown = false;
    sustainedKeys.clear();
}

NoteSet TarovinProcessor::blockChordSet (bool hostPlays, bool hasPosition, double hostTick) noexcept
{
    NoteSet set;
    set.words[0] = uiChord[0].load (std::memory_order_relaxed);
    set.words[1] = uiChord[1].load (std::memory_order_relaxed);

    // A user stop leaves out the keyboard until the next note-on; uiChord counts regardless.
    if (! stoppedByUser)
    {
        set |= heldKeys;
        if (pedalDown)
            set |= sustainedKeys;
    }

#if TAROVIN_INSTRUMENT
    // Nothing held: what the side chain is heard to play may be the chord.
    if (set.empty() && listen.load (std::memory_order_relaxed) != 0
        && (hostPlays || auditionOn.load (std::memory_order_relaxed) != 0)
        && scSignal.load (std::memory_order_relaxed) != 0)
        chordFromSideChain (set, hostPlays, hasPosition, hostTick);
#else
    juce::ignoreUnused (hostPlays, hasPosition, hostTick);
#endif

    if (set.empty())
    {
        // Stays 0 even when the latch fills the set below: only a chord sounding from live input
        // counts as now.
        chordNow.exchange (0);
        if (latch.load (std::memory_order_relaxed) != 0)
            set = latchedChord;
    }
    else
    {
        // Recorded even with latch off, so switching latch on after the keys are up can recall the
        // last chord.
        latchedChord = set;
        chordNow.exchange (1);
    }

    chordNotes[0].exchange (set.words[0]);
    chordNotes[1].exchange (set.words[1]);
    return set;
}
