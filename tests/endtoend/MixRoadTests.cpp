// An Arp + Chords card, end to end: made by New ideas in the real plug-in window, sent by
// the page's "sync", played by the processor through the built-in synth. Over a typed
// progression the processor plays the page's own notes, so what it sends to the synth must
// be the card's notes as the page draws them, both parts.

#include "CardNotes.h"
#include "ProgressionProject.h"
#include "ArpCore/ArpTypes.h"
#include "FakePlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
using arp::ticksPerQuarter;
constexpr int barTicks = arp::ticksPerBar;

/** The rows before a tick. */
std::vector<Row> before (const std::vector<Row>& rows, int untilTick)
{
    std::vector<Row> out;
    std::copy_if (rows.begin(), rows.end(), std::back_inserter (out), [&] (const Row& r) { return r[0] < untilTick; });
    return out;
}

/** Note-ons the processor hands its synth while a host plays from bar 1, as the ticks of
    the timeline they sound at, up to untilTick. */
std::vector<Row> playedToTheSynth (TarovinProcessor& proc, int untilTick, float& peak)
{
    FakePlayHead head;
    head.playing = true;
    proc.setPlayHead (&head);
    proc.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> audio (juce::jmax (2, proc.getTotalNumInputChannels(), proc.getTotalNumOutputChannels()),
                                    blockSize);
    juce::MidiBuffer midi;
    const double samplesPerTick = sampleRate * 60.0 / (*head.bpm * ticksPerQuarter);
    // The host plays the output its latency late, so a block's output belongs that much
    // before the position it is given (the instrument listens ahead).
    const double latencyTicks = proc.getLatencySamples() / samplesPerTick;
    std::vector<Row> rows;
    peak = 0.0f;
    while (*head.ppqPosition * ticksPerQuarter - latencyTicks < untilTick)
    {
        const double blockTick = *head.ppqPosition * ticksPerQuarter - latencyTicks;
        audio.clear();
        midi.clear();
        proc.processBlock (audio, midi);
        peak = juce::jmax (peak, audio.getMagnitude (0, blockSize));
        for (const auto m : proc.lastBlockMidi())
        {
            const auto msg = m.getMessage();
            const int tick = (int) std::lround (blockTick + m.samplePosition / samplesPerTick);
            if (msg.isNoteOn() && tick < untilTick)
                rows.push_back ({ tick, msg.getNoteNumber(), msg.getVelocity() });
        }
        head.advance (blockSize, sampleRate);
    }
    proc.setPlayHead (nullptr);
    return sorted (rows);
}

} // namespace

TEST (MixRoad, ANewArpAndChordsCardPlaysBothPartsThroughTheSynthAsThePageShowsThem)
{
    EditorWindowRig rig;
#if TAROVIN_INSTRUMENT
    rig.proc.setListen (0);
#endif
    restoreProgressionProject (rig.proc);
    ASSERT_TRUE (rig.waitForReady (60000)) << "the page never sent \"ready\"";
    ASSERT_TRUE (guitest::pumpUntil ([&] { return pageState (rig)["src"].toString() == "prog"; }, 30000));

    rig.evaluate ("document.getElementById('pgMix').click(); 1");
    ASSERT_TRUE (guitest::pumpUntil ([&] { return pageState (rig)["page"].toString() == "mix"; }, 10000))
        << "the Arp + Chords tab never opened";
    rig.evaluate ("document.getElementById('newIdeas').click(); 1");

    // Every card is a new Arp + Chords idea, and the selected one's notes have reached the processor.
    int sel = -1;
    ASSERT_TRUE (guitest::pumpUntil (
        [&]
        {
            const auto s = pageState (rig);
            const auto* slots = s["slots"].getArray();
            if (slots == nullptr || slots->size() != 8)
                return false;
            for (const auto& slot : *slots)
                if (slot["g"]["kind"].toString() != "mix")
                    return false;
            sel = (int) s["sel"];
            return juce::isPositiveAndBelow (sel, 8) && ! rig.proc.newestPlayData().prog[(size_t) sel].empty()
                   && (int) rig.evaluate ("dvnNoteEdit.hits().notes.length") > 0;
        },
        60000))
        << rig.proc.pageState().substring (0, 400);

    // The processor plays the selected card, with the notes the page draws for it.
    ASSERT_TRUE (guitest::pumpUntil (
        [&] { return rig.proc.appliedSettings().playing == sel && playedNotes (rig.proc, sel) == drawnNotes (rig); },
        20000))
        << "playing " << rig.proc.appliedSettings().playing << ", selected " << sel;

    // The processor holds both parts of the card, the arp voice-led as new ideas are.
    const auto& data = rig.proc.newestPlayData();
    EXPECT_FALSE (data.ev[(size_t) sel].empty()) << "no arp part";
    EXPECT_FALSE (data.ev2[(size_t) sel].empty()) << "no chord part";
    EXPECT_TRUE (data.vl[(size_t) sel]) << "the arp part is not voice-led";

    // Two bars through the built-in synth: the notes it is handed are the card's own.
    constexpr int untilTick = 2 * barTicks;
    const auto drawn = before (drawnNotes (rig), untilTick);
    float peak = 0.0f;
    const auto played = playedToTheSynth (rig.proc, untilTick, peak);
    ASSERT_FALSE (drawn.empty());
    EXPECT_EQ (played, drawn) << "played " << text (played) << "\ndrawn  " << text (drawn);
    EXPECT_GT (peak, 0.001f) << "the synth played nothing";
    // Both parts sound: notes within a few ticks of each other are one hit; a chord hit
    // holds three or more, a note of the arp between the chords sounds alone.
    int chordHits = 0;
    int loneNotes = 0;
    for (size_t i = 0; i < played.size();)
    {
        size_t end = i + 1;
        while (end < played.size() && played[end][0] - played[i][0] <= 40)
            ++end;
        chordHits += end - i >= 3 ? 1 : 0;
        loneNotes += end - i == 1 ? 1 : 0;
        i = end;
    }
    EXPECT_GT (chordHits, 0) << "no chord hit among " << text (played);
    EXPECT_GT (loneNotes, 0) << "no arp note between the chords in " << text (played);
}
