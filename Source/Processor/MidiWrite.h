#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstdint>

/** Writing MIDI into the processor's reserved buffers on the audio thread.

    Messages go in as raw bytes (a juce::MidiMessage allocates for anything longer
    than a few bytes). The buffers are reserved far beyond the worst block, and a
    write that would still not fit is dropped rather than grow the buffer: growing
    would allocate on the audio thread. */
namespace midiwrite
{
/** Bytes one event takes inside a juce::MidiBuffer: sample position, size, data. */
constexpr int eventOverhead = (int) (sizeof (int32_t) + sizeof (uint16_t));

/** What every buffer written through here has reserved: 12288 three-byte events. The
    worst block is a stop with every thru note of 16 channels sounding (2048 note-offs),
    the whole active list and two controllers per channel, plus a full render and the
    host's input. */
constexpr int reservedBytes = 12288 * (3 + eventOverhead);

inline bool hasRoomFor (const juce::MidiBuffer& buffer, int numBytes) noexcept
{
    return buffer.data.size() + numBytes + eventOverhead <= reservedBytes;
}

/** Adds one message from its raw bytes; false when it was dropped for lack of room. */
inline bool add (juce::MidiBuffer& buffer, const uint8_t* bytes, int numBytes, int samplePosition) noexcept
{
    if (numBytes <= 0 || ! hasRoomFor (buffer, numBytes))
        return false;
    return buffer.addEvent (bytes, numBytes, samplePosition);
}

inline bool add3 (juce::MidiBuffer& buffer, int status, int data1, int data2, int samplePosition) noexcept
{
    const uint8_t bytes[3] = { (uint8_t) status, (uint8_t) (data1 & 0x7f), (uint8_t) (data2 & 0x7f) };
    return add (buffer, bytes, 3, samplePosition);
}

/** Status nibble of a 1-based channel: 0 for channels up to 1, at most 15. */
constexpr int channelNibble (int channel) noexcept { return channel <= 0 ? 0 : std::min (channel - 1, 15); }

/** Channel of a status byte: its low nibble, 0 for system messages. */
constexpr int channelOfStatus (int status) noexcept { return status >= 0xf0 ? 0 : (status & 0x0f); }

inline void noteOn (juce::MidiBuffer& b, int nibble, int note, int velocity, int pos) noexcept
{
    add3 (b, 0x90 + nibble, note, std::clamp (velocity, 1, 127), pos);
}

inline void noteOff (juce::MidiBuffer& b, int nibble, int note, int pos) noexcept
{
    add3 (b, 0x80 + nibble, note, 0, pos);
}

inline void controller (juce::MidiBuffer& b, int nibble, int number, int value, int pos) noexcept
{
    add3 (b, 0xb0 + nibble, number, value, pos);
}

/** The parts of a message the note and controller rules look at. */
struct Decoded
{
    enum Kind
    {
        noteOn,
        noteOff,
        controller,
        other
    };

    Kind kind = other;
    int channel = 0; // status nibble
    int data1 = 0, data2 = 0;
};

/** Classifies raw bytes. A note or controller message that is short or carries a data
    byte of 128 or more is not valid MIDI; it is reported as `other` with valid false. */
inline Decoded decode (const uint8_t* bytes, int numBytes, bool& valid) noexcept
{
    Decoded d;
    valid = numBytes > 0;
    if (! valid)
        return d;

    const int status = bytes[0];
    d.channel = channelOfStatus (status);
    const int type = status & 0xf0;

    if (type != 0x80 && type != 0x90 && type != 0xb0)
        return d;

    if (numBytes < 3 || bytes[1] > 0x7f || bytes[2] > 0x7f)
    {
        valid = false;
        return d;
    }

    d.data1 = bytes[1];
    d.data2 = bytes[2];
    if (type == 0xb0)
        d.kind = Decoded::controller;
    else if (type == 0x90 && d.data2 > 0)
        d.kind = Decoded::noteOn;
    else
        d.kind = Decoded::noteOff;
    return d;
}
} // namespace midiwrite
