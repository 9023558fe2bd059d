#pragma once

#include <cstdint>

/** A set of MIDI note numbers 0..127 as two 64-bit words (bit n of words[0] is note n,
    bit n of words[1] is note 64 + n). Plain data for the audio thread. Notes outside
    0..127 are never members: adding one does nothing, asking for one answers false. */
struct NoteSet
{
    uint64_t words[2] {};

    static constexpr bool inRange (int note) noexcept { return note >= 0 && note < 128; }

    bool has (int note) const noexcept { return inRange (note) && ((words[note >> 6] >> (note & 63)) & 1u) != 0; }

    void add (int note) noexcept
    {
        if (inRange (note))
            words[note >> 6] |= uint64_t { 1 } << (note & 63);
    }

    void remove (int note) noexcept
    {
        if (inRange (note))
            words[note >> 6] &= ~(uint64_t { 1 } << (note & 63));
    }

    bool empty() const noexcept { return (words[0] | words[1]) == 0; }
    void clear() noexcept { words[0] = words[1] = 0; }

    NoteSet& operator|= (const NoteSet& other) noexcept
    {
        words[0] |= other.words[0];
        words[1] |= other.words[1];
        return *this;
    }

    friend bool operator== (const NoteSet& a, const NoteSet& b) noexcept
    {
        return a.words[0] == b.words[0] && a.words[1] == b.words[1];
    }

    friend bool operator!= (const NoteSet& a, const NoteSet& b) noexcept { return ! (a == b); }

    /** Writes the members in ascending order into out (room for 128) and returns how many. */
    int toList (int32_t* out) const noexcept
    {
        int count = 0;
        for (int w = 0; w < 2; ++w)
            for (auto bits = words[w]; bits != 0; bits &= bits - 1)
                out[count++] = w * 64 + __builtin_ctzll (bits);
        return count;
    }
};
