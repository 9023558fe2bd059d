#pragma once

#include "ArpCore/ArpTypes.h"
#include "ArpCore/Chord.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <vector>

/** Test helpers: chords from notes or from tones, and events from a chord-tone index. */
namespace testing_arp
{

inline arp::Chord chordOfNotes (std::initializer_list<int32_t> notes)
{
    const std::vector<int32_t> list (notes);
    return arp::detectChord (list.data(), (int) list.size());
}

inline arp::Chord chordOfTones (int32_t root,
                                std::initializer_list<int32_t> tones,
                                const arp::Scale& scale = arp::ION,
                                uint32_t passMask = 0)
{
    arp::Chord c;
    c.valid = true;
    c.root = root;
    for (int32_t t : tones)
        c.tones[c.toneCount++] = t;
    std::copy (scale.begin(), scale.end(), c.scale);
    c.scaleCount = arp::chordScaleSize;
    c.passMask = passMask;
    return c;
}

inline std::vector<int32_t> tonesOf (const arp::Chord& c)
{
    return std::vector<int32_t> (c.tones, c.tones + c.toneCount);
}

inline std::vector<int32_t> scaleOf (const arp::Chord& c)
{
    return std::vector<int32_t> (c.scale, c.scale + c.scaleCount);
}

/** One event: chord-tone index k in a bar, starting at the bar line unless a tick is given. */
inline arp::Ev step (int32_t k, int32_t bar = 0, int32_t t = -1, int32_t dur = 100)
{
    arp::Ev e;
    e.k = k;
    e.bar = bar;
    e.t = t >= 0 ? t : bar * 1920;
    e.dur = dur;
    return e;
}

} // namespace testing_arp

#include <gtest/gtest.h>

#include <string>

namespace testing_arp
{

/** Readable names for table rows: the row's description in letters and digits, plus its index. */
inline std::string rowName (const char* what, size_t index)
{
    std::string name;
    for (const char* c = what; c != nullptr && *c != 0; ++c)
        name += std::isalnum ((unsigned char) *c) ? *c : '_';
    return name + "_" + std::to_string (index);
}

struct NameByWhat
{
    template <typename Param>
    std::string operator() (const ::testing::TestParamInfo<Param>& info) const
    {
        return rowName (info.param.what, info.index);
    }
};

} // namespace testing_arp
