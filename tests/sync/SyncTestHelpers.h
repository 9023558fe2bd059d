#pragma once

#include "Processor/PluginProcessor.h"
#include "ProcessorProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace synctest
{
inline juce::var json (const std::string& text)
{
    auto v = juce::JSON::parse (juce::String (text));
    EXPECT_FALSE (v.isVoid()) << "bad test JSON: " << text;
    return v;
}

inline const PlayData& current (const TarovinProcessor& p) { return *ProcessorProbe (p).currentPlayData.load(); }

/** A processor whose hand-over clock the test drives. */
struct ClockedProcessor
{
    TarovinProcessor p;
    double now = 1000.0;

    ClockedProcessor()
    {
        ProcessorProbe (p).playData.handOverClock = [this] { return now; };
    }
};

inline std::vector<uint8_t> stateOf (TarovinProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

inline void restore (TarovinProcessor& p, const std::string& text)
{
    p.setStateInformation (text.data(), (int) text.size());
}

inline bool sameEvents (const std::vector<arp::Ev>& a, const std::vector<arp::Ev>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto& x = a[i];
        const auto& y = b[i];
        if (x.t != y.t || x.off != y.off || x.dur != y.dur || x.k != y.k || x.oct != y.oct || x.vel != y.vel
            || x.ghost != y.ghost || x.pass != y.pass || x.resolve != y.resolve || x.ant != y.ant || x.bar != y.bar
            || x.tri != y.tri || x.triFour != y.triFour || x.fix != y.fix)
            return false;
    }
    return true;
}

inline bool sameNotes (const std::vector<arp::Note>& a, const std::vector<arp::Note>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].tick != b[i].tick || a[i].dur != b[i].dur || a[i].pitch != b[i].pitch || a[i].vel != b[i].vel)
            return false;
    return true;
}

/** Same playable content; the serial differs by design. */
inline bool samePlayData (const PlayData& a, const PlayData& b)
{
    for (int i = 0; i < PlayData::numSlots; ++i)
    {
        const auto s = (size_t) i;
        if (! sameEvents (a.ev[s], b.ev[s]) || ! sameNotes (a.prog[s], b.prog[s]) || a.range[s] != b.range[s]
            || a.vl[s] != b.vl[s] || ! sameEvents (a.ev2[s], b.ev2[s]) || a.range2[s] != b.range2[s]
            || a.shift[s] != b.shift[s])
            return false;
    }
    return a.anchor == b.anchor;
}
} // namespace synctest
