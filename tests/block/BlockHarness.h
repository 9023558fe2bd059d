#pragma once

#include "Processor/PluginProcessor.h"

#include "AudioThreadGuard.h"
#include "FakePlayHead.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

/** A fake host around one processor: a play head, reserved buffers like a real host's,
    snapshots owned by the test, and every block run under the audio-thread guard. */
namespace blocktest
{
struct Msg
{
    int pos = 0;
    int status = 0, d1 = 0, d2 = 0;
    int size = 0;

    bool isNoteOn() const { return (status & 0xf0) == 0x90 && d2 > 0; }
    bool isNoteOff() const { return (status & 0xf0) == 0x80 || ((status & 0xf0) == 0x90 && d2 == 0); }
    bool isController (int number) const { return (status & 0xf0) == 0xb0 && d1 == number; }
    int channel() const { return (status & 0x0f) + 1; }
};

/** A note set from its notes, and the published "held" set of a processor. */
inline NoteSet notes (std::initializer_list<int> list)
{
    NoteSet set;
    for (int n : list)
        set.add (n);
    return set;
}

inline NoteSet heldOf (const TarovinProcessor& p)
{
    NoteSet set;
    set.words[0] = p.chordNotes[0].load();
    set.words[1] = p.chordNotes[1].load();
    return set;
}

inline std::vector<Msg> messagesOf (const juce::MidiBuffer& buffer)
{
    std::vector<Msg> out;
    for (const auto m : buffer)
    {
        Msg msg;
        msg.pos = m.samplePosition;
        msg.size = m.numBytes;
        msg.status = m.numBytes > 0 ? m.data[0] : 0;
        msg.d1 = m.numBytes > 1 ? m.data[1] : 0;
        msg.d2 = m.numBytes > 2 ? m.data[2] : 0;
        out.push_back (msg);
    }
    return out;
}

inline std::vector<Msg> noteOns (const std::vector<Msg>& all)
{
    std::vector<Msg> out;
    for (const auto& m : all)
        if (m.isNoteOn())
            out.push_back (m);
    return out;
}

inline std::vector<Msg> noteOffs (const std::vector<Msg>& all)
{
    std::vector<Msg> out;
    for (const auto& m : all)
        if (m.isNoteOff())
            out.push_back (m);
    return out;
}

inline arp::Note note (int tick, int dur, int pitch, int vel = 100)
{
    arp::Note n;
    n.tick = tick;
    n.dur = dur;
    n.pitch = pitch;
    n.vel = vel;
    return n;
}

/** One event of chord-tone index k at tick t in its bar. */
inline arp::Ev event (int t, int k, int dur = 100, int oct = 0)
{
    arp::Ev e;
    e.t = t;
    e.k = k;
    e.dur = dur;
    e.oct = oct;
    e.bar = juce::jlimit (0, 7, t / arp::ticksPerBar);
    return e;
}

/** An input message from raw bytes. */
struct In
{
    int pos;
    std::vector<uint8_t> bytes;
};

/** A JSON fixture the page wrote (tests/fixtures), read whole. */
inline juce::var loadJsonFixture (const char* path)
{
    return juce::JSON::parse (juce::File (juce::String (path)).loadFileAsString());
}

/** An event as the page's "sync" row: t, off, dur, k, oct, vel, ghost, pass, resolve,
    ant, bar, tri (0, 1 or 2 for four), fix. */
inline juce::var rowOf (const arp::Ev& e)
{
    juce::Array<juce::var> row { e.t,
                                 e.off,
                                 e.dur,
                                 e.k,
                                 e.oct,
                                 e.vel,
                                 e.ghost ? 1 : 0,
                                 e.pass,
                                 e.resolve ? 1 : 0,
                                 e.ant ? 1 : 0,
                                 e.bar,
                                 e.tri ? (e.triFour ? 2 : 1) : 0,
                                 e.fix ? 1 : 0 };
    return row;
}

inline juce::var rowsOf (const std::vector<arp::Ev>& events)
{
    juce::Array<juce::var> rows;
    for (const auto& e : events)
        rows.add (rowOf (e));
    return rows;
}

inline juce::var rowsOf (const std::vector<arp::Note>& notes)
{
    juce::Array<juce::var> rows;
    for (const auto& n : notes)
        rows.add (juce::Array<juce::var> { n.tick, n.dur, n.pitch, n.vel });
    return rows;
}

/** What a page would send in "sync" for a snapshot and its settings. */
struct PageSettings
{
    int playing = 0;
    bool pageNotes = false;
    bool latch = false;
    bool thru = false;
    float thruLevel = 1.0f;
    bool syncAudition = true;
    int keyOverride = 0;
};

inline juce::var syncMessageOf (const PlayData& d, const PageSettings& s)
{
    juce::Array<juce::var> slots;
    for (size_t i = 0; i < (size_t) PlayData::numSlots; ++i)
    {
        juce::DynamicObject::Ptr slot = new juce::DynamicObject();
        slot->setProperty ("ev", rowsOf (d.ev[i]));
        slot->setProperty ("prog", rowsOf (d.prog[i]));
        slot->setProperty ("range", d.range[i]);
        slot->setProperty ("vl", d.vl[i] ? 1 : 0);
        slot->setProperty ("ev2", rowsOf (d.ev2[i]));
        slot->setProperty ("range2", d.range2[i]);
        slot->setProperty ("shift", d.shift[i]);
        slots.add (juce::var (slot.get()));
    }
    juce::DynamicObject::Ptr m = new juce::DynamicObject();
    m->setProperty ("slots", slots);
    m->setProperty ("anchor", d.anchor);
    m->setProperty ("playing", s.playing);
    m->setProperty ("mode", s.pageNotes ? "prog" : "follow");
    m->setProperty ("latch", s.latch);
    m->setProperty ("thru", s.thru);
    m->setProperty ("thruLevel", (double) s.thruLevel);
    m->setProperty ("syncAudition", s.syncAudition);
    m->setProperty ("keyOverride", s.keyOverride);
    // The page's marker that its stored latch follows the current rule.
    m->setProperty ("ui", "{\"f102\":true}");
    return juce::var (m.get());
}

/** What JUCE's VST3 wrapper reserves in the MIDI buffer it hands to every block. */
constexpr int vst3HostMidiBytes = 2048;

class Host
{
public:
    FakePlayHead head;
    TarovinProcessor p;
    PageSettings page; // the settings every "sync" of this host sends
    PlayData lastSent; // the snapshot the last "sync" carried
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int blockSize;
    double rate;

    std::vector<Msg> out;             // the last block's MIDI as handed on
    std::array<NoteSet, 16> sounding; // notes on in the stream so far, by channel index
    AudioThreadCounts counts;

    Host (double sampleRate = 44100.0, int numSamples = 512, int outputChannels = 2)
        : blockSize (numSamples)
        , rate (sampleRate)
    {
        p.setPlayHead (&head);
#if TAROVIN_INSTRUMENT
        if (outputChannels == 1)
        {
            auto layout = p.getBusesLayout();
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
            p.setBusesLayout (layout);
        }
        p.setListen (0); // most scenarios want the host's own ticks
#else
        juce::ignoreUnused (outputChannels);
#endif
        p.prepareToPlay (sampleRate, numSamples);
        audio.setSize (juce::jmax (2, outputChannels), numSamples);
        midi.ensureSize ((size_t) vst3HostMidiBytes);
        head.playing = false;
        head.ppqPosition = 0.0;
    }

    /** Sends a snapshot in a "sync" with the host's page settings; the processor gives
        it its serial. */
    void publish (std::unique_ptr<PlayData> data)
    {
        lastSent = *data;
        resend();
    }

    /** The last snapshot again with the page settings as they are now: how the page
        hands on a changed setting. */
    void resend() { ASSERT_TRUE (p.applySync (syncMessageOf (lastSent, page))); }

    void publishProg (std::initializer_list<std::pair<int, std::vector<arp::Note>>> slots, int anchor = 0)
    {
        auto d = std::make_unique<PlayData>();
        for (auto& s : slots)
            d->prog[(size_t) s.first] = s.second;
        d->anchor = anchor;
        page.pageNotes = true;
        publish (std::move (d));
    }

    void publishEvents (int slot, std::vector<arp::Ev> ev, bool vl = false)
    {
        auto d = std::make_unique<PlayData>();
        d->ev[(size_t) slot] = std::move (ev);
        d->vl[(size_t) slot] = vl;
        page.pageNotes = false;
        publish (std::move (d));
    }

    double ticksPerBlock() const { return blockSize * ticksPerSample(); }
    double ticksPerSample() const { return (head.bpm ? *head.bpm : 120.0) * 480.0 / 60.0 / rate; }

    /** Places the host at a tick (its play position, before any latency shift). */
    void seekTick (double tick) { head.ppqPosition = tick / 480.0; }

    /** One block: input in, the guard on, the output collected; the host then moves on. */
    const std::vector<Msg>& block (std::initializer_list<In> input = {}, bool bypassed = false)
    {
        return block (std::vector<In> (input), bypassed);
    }

    const std::vector<Msg>& block (const std::vector<In>& input, bool bypassed = false)
    {
        midi.clear();
        for (const auto& m : input)
            midi.addEvent (m.bytes.data(), (int) m.bytes.size(), m.pos);

        counts = countAudioThreadWork (
            [&]
            {
                if (bypassed)
                    p.processBlockBypassed (audio, midi);
                else
                    p.processBlock (audio, midi);
            });

        if (AudioThreadGuard::allocationCountingAvailable())
            EXPECT_EQ (counts.allocations, 0u) << "the audio thread allocated";
        EXPECT_EQ (counts.locks, 0u) << "the audio thread locked";

#if TAROVIN_INSTRUMENT
        EXPECT_TRUE (midi.isEmpty()) << "the instrument sends no MIDI";
        out = messagesOf (p.lastBlockMidi()); // the tidy stream the synthesizer played
#else
        out = messagesOf (midi);
        EXPECT_EQ (midi.data, p.lastBlockMidi().data) << "the stream handed on is the block's";
#endif
        for (const auto& m : out)
        {
            auto& on = sounding[(size_t) (m.channel() - 1)];
            if (m.isNoteOn())
                on.add (m.d1);
            else if (m.isNoteOff())
                on.remove (m.d1);
            else if (m.isController (123) || m.isController (120))
                on.clear();
        }
        head.advance (blockSize, rate);
        return out;
    }

    /** Runs blocks until the host position reaches the tick; returns every note-on seen
        with its absolute tick. */
    struct Heard
    {
        double tick;
        Msg msg;
    };

    /** How many notes are on in the stream handed on so far. */
    int soundingCount() const
    {
        int count = 0;
        for (const auto& on : sounding)
            for (int n = 0; n < 128; ++n)
                count += on.has (n) ? 1 : 0;
        return count;
    }

    std::vector<Heard> runUntil (double hostTick)
    {
        std::vector<Heard> heard;
        while (*head.ppqPosition * 480.0 < hostTick)
        {
            const double t0 = *head.ppqPosition * 480.0;
            for (const auto& m : block())
                heard.push_back ({ t0 + m.pos * ticksPerSample(), m });
        }
        return heard;
    }
};

inline In noteOnIn (int pos, int channel, int note, int velocity)
{
    return { pos, { (uint8_t) (0x90 + channel - 1), (uint8_t) note, (uint8_t) velocity } };
}

inline In noteOffIn (int pos, int channel, int note)
{
    return { pos, { (uint8_t) (0x80 + channel - 1), (uint8_t) note, 0 } };
}

inline In ccIn (int pos, int channel, int number, int value)
{
    return { pos, { (uint8_t) (0xb0 + channel - 1), (uint8_t) number, (uint8_t) value } };
}
} // namespace blocktest
