#pragma once

#include "Processor/PluginProcessor.h"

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

inline const PlayData& current (const TarovinProcessor& p) { return p.newestPlayData(); }

/** The "sync" text the processor keeps for its state, as getStateInformation stores it. */
inline std::string storedSync (TarovinProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto state = juce::JSON::parse (juce::String::fromUTF8 ((const char*) block.getData()));
    return state["sync"].toString().toStdString();
}

/** The page's own state text the processor keeps, as the next "init" hands it back. */
inline std::string pageText (const TarovinProcessor& p) { return p.pageState().toStdString(); }

/** One block of 64 samples with no play head: plays nothing unless asked to. */
inline void runBlock (TarovinProcessor& p)
{
    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    juce::MidiBuffer none;
    p.processBlock (audio, none);
}

/** Prepared, with the reset that preparing asks for already taken by a block. */
inline void settle (TarovinProcessor& p)
{
    p.prepareToPlay (44100.0, 64);
    runBlock (p);
}

/** Whether the next block restarts playback: a reset request forgets the published key
    at the next block, which otherwise stays as it was. Runs one block that plays nothing,
    on a processor made ready with `settle`. */
inline bool restartsAtTheNextBlock (TarovinProcessor& p)
{
    p.auditionOn.store (0);
    p.keyWord.store (77);
    runBlock (p);
    return p.keyWord.load() == 0;
}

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
