/*
 * Feeds arbitrary bytes to a processor in two roles, first as a saved host state, then as a sync
 * message together with the two fix texts. After each role one block is played, the newest
 * snapshot is read through and range-checked, and the saved state is restored into a second
 * processor and compared. An empty string means success at every step, so the first non-empty
 * result is passed straight up. The processor is not reset between inputs, so values set by an
 * earlier one may still be in force.
 */
#include "SyncFuzzInput.h"

#include "Common/StateJson.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace syncfuzz
{
namespace
{
// Both ends are included, hence the "- 1" where a tick must stay below ticksPerIdea.
bool within (int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

std::string checkEvents (const std::vector<arp::Ev>& list, const char* name)
{
    if (list.size() > (size_t) arp::maxEventsPerList)
        return std::string (name) + " list too long";
    for (const auto& e : list)
    {
        // A start t must lie below ticksPerIdea while dur may equal it, and off may reach one
        // whole idea in either direction. triFour is accepted only together with tri.
        if (! within (e.t, 0, arp::ticksPerIdea - 1) || ! within (e.off, -arp::ticksPerIdea, arp::ticksPerIdea)
            || ! within (e.dur, 0, arp::ticksPerIdea) || ! within (e.k, -512, 512) || ! within (e.oct, -10, 10)
            || ! within (e.vel, 0, 127) || ! within (e.pass, -12, 12) || ! within (e.bar, 0, 7)
            || (e.triFour && ! e.tri))
            return std::string (name) + " event out of range";
    }
    return {};
}

/** Reads every byte the renderer would, so the address sanitizer sees a freed snapshot. */
int64_t touch (const PlayData& d)
{
    int64_t sum = d.anchor + (int64_t) d.serial;
    for (size_t s = 0; s < PlayData::numSlots; ++s)
    {
        for (const auto* list : { &d.ev[s], &d.ev2[s] })
            for (const auto& e : *list)
                sum += e.t + e.off + e.dur + e.k + e.oct + e.vel + e.pass + e.bar + e.tri + e.fix;
        for (const auto& n : d.prog[s])
            sum += n.tick + n.dur + n.pitch + n.vel;
        sum += d.range[s] + d.range2[s] + d.shift[s] + d.vl[s];
    }
    return sum;
}

std::vector<uint8_t> stateOf (TarovinProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

/** The state must restore to the very same bytes in a fresh instance. */
std::string checkRoundTrip (TarovinProcessor& p)
{
    // What a fresh processor saves after restoring is compared with the first save, so a value
    // that is clamped on load but saved unclamped shows up as a difference.
    const auto first = stateOf (p);
    TarovinProcessor fresh;
    fresh.setStateInformation (first.data(), (int) first.size());
    if (stateOf (fresh) != first)
        return "state round trip differs: " + std::string (first.begin(), first.end() - 1).substr (0, 300);
    return {};
}

std::string afterInput (FuzzProcessor& f)
{
    // The block comes first, so the audio side has rendered from the new snapshot before it is
    // read and checked.
    f.playBlock();
    // The volatile store keeps the optimiser from dropping the reads in touch, whose sum has no
    // other use.
    volatile int64_t sink = touch (f.p.newestPlayData());
    (void) sink;

    if (auto broken = checkInvariants (f.p); ! broken.empty())
        return broken;
    return checkRoundTrip (f.p);
}
} // namespace

FuzzProcessor::FuzzProcessor()
{
    p.prepareToPlay (44100.0, 128);
    midi.ensureSize (4096);
    // The note-ons go out with the block below and no note-off follows, which keeps the chord held
    // in later blocks.
    for (int n : { 60, 64, 67 })
        midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), 0);
    playBlock();
}

void FuzzProcessor::playBlock()
{
    audio.clear();
    p.processBlock (audio, midi);
    // Without this the note-ons, or whatever the processor left in the buffer, would be sent again
    // with the next block.
    midi.clear();
}

std::string checkInvariants (const TarovinProcessor& p)
{
    const auto& d = p.newestPlayData();
    for (size_t s = 0; s < PlayData::numSlots; ++s)
    {
        if (auto broken = checkEvents (d.ev[s], "ev"); ! broken.empty())
            return broken;
        if (auto broken = checkEvents (d.ev2[s], "ev2"); ! broken.empty())
            return broken;
        if (d.prog[s].size() > (size_t) arp::maxEventsPerList)
            return "prog list too long";
        // Unlike the events above, a prog note must last at least 1 tick.
        for (const auto& n : d.prog[s])
            if (! within (n.tick, 0, arp::ticksPerIdea - 1) || ! within (n.dur, 1, arp::ticksPerIdea)
                || ! within (n.pitch, 0, 127) || ! within (n.vel, 0, 127))
                return "prog note out of range";
        if (! within (d.range[s], 1, 4) || ! within (d.range2[s], 1, 4) || ! within (d.shift[s], -24, 24))
            return "slot setting out of range";
    }
    if (d.anchor < 0)
        return "anchor below 0";
    const auto settings = p.appliedSettings();
    if (! within (settings.keyOverride, 0, 4095) || ! within (settings.playing, 0, 7)
        || ! within (settings.pageNotesMode, 0, 1) || ! within (settings.latch, 0, 1))
        return "setting out of range";
    const auto level = settings.thruLevel;
    // The range test is negated as a whole so that NaN is caught: it fails both comparisons,
    // whereas "below 0.05 or above 1" would let it through. The volume test has the same form.
    if (! (level >= 0.05f && level <= 1.0f))
        return "thruLevel out of range";
    if (! within (p.w.load(), 900, 2400) || ! within (p.h.load(), 620, 1600) || ! within (p.sound.load(), 0, 4))
        return "window or sound out of range";
    const auto volume = p.volume.load();
    if (! (volume >= 0.0f && volume <= 1.5f))
        return "volume out of range";
    // The text forms list every entry set, "index:value" in index order.
    const auto entriesWithin = [] (const juce::String& text, int lastIndex, int lo, int hi)
    {
        // Starting at -1 lets index 0 come first, and each index must then exceed the one before.
        // "0:5,3:7" passes, while "3:5,3:7" fails at its second item because 3 <= 3. An empty text
        // has no items and passes.
        int previous = -1;
        for (const auto& item : juce::StringArray::fromTokens (text, ",", ""))
        {
            const auto index = item.upToFirstOccurrenceOf (":", false, false).getIntValue();
            const auto value = item.fromFirstOccurrenceOf (":", false, false).getIntValue();
            // The colon needs its own test, since a bare "12" would otherwise read as index 12
            // with value 0.
            if (! item.containsChar (':') || index <= previous || ! within (index, 0, lastIndex)
                || ! within (value, lo, hi))
                return false;
            previous = index;
        }
        return true;
    };
    if (! entriesWithin (p.scFixString(), TarovinProcessor::numChordIds - 1, 0, 59))
        return "scFix out of range";
    if (! entriesWithin (p.spotFixString(), TarovinProcessor::numHalfBars - 1, 0, 60))
        return "spotFix out of range";
    return {};
}

std::string runInput (FuzzProcessor& f, const uint8_t* data, size_t size)
{
    // The state call takes an int, so a larger size is capped here rather than turning negative in
    // the cast.
    const auto size32 = (int) std::min (size, (size_t) INT32_MAX);
    f.p.setStateInformation (data, size32);
    if (auto broken = afterInput (f); ! broken.empty())
        return "as state: " + broken;

    const std::string_view text (reinterpret_cast<const char*> (data), size);
    f.p.applySync (statejson::parse (text));
    // The same bytes are also tried as fix texts. They pass through validUtf8 because fromUTF8
    // expects well-formed input, and c_str() makes the text end at the first zero byte.
    f.p.setScFix (juce::String::fromUTF8 (statejson::validUtf8 (text).c_str()));
    f.p.setSpotFix (juce::String::fromUTF8 (statejson::validUtf8 (text).c_str()));
    if (auto broken = afterInput (f); ! broken.empty())
        return "as sync: " + broken;
    return {};
}

// Skips the parser and the state role of runInput, but runs the same checks afterwards.
std::string runMessage (FuzzProcessor& f, const juce::var& message)
{
    f.p.applySync (message);
    return afterInput (f);
}
} // namespace syncfuzz
