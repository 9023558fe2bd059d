#include "PluginProcessor.h"

#include "MidiWrite.h"

#include <cmath>

// The block's spine: the host's transport becomes a tick clock, the block decides
// whether the pattern plays and on which clock, switches snapshot and slot on bar lines,
// renders the slot's notes of the block's tick range and hands the MIDI on.

namespace
{
constexpr double notRendered = -1e300;

/** The host's transport as this block uses it. */
struct HostTransport
{
    double bpm = 120.0;
    double ticksPerSample = 0.0;
    bool hostPlays = false;
    bool hasPosition = false;
    double hostTick = -1.0;
};

double clampedTempo (const juce::Optional<double>& bpm, bool& given)
{
    given = bpm.hasValue() && std::isfinite (*bpm);
    return given ? juce::jlimit (20.0, 400.0, *bpm) : 120.0;
}
} // namespace

void TarovinProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    blockMidi.clear();
    const int numSamples = buffer.getNumSamples();
    auto* playHead = getPlayHead();
#if TAROVIN_INSTRUMENT
    const auto convention = positionConvention.load (std::memory_order_relaxed);
    const auto latencyQuarters = [this] (double bpm)
    { return reportedLatency.load (std::memory_order_relaxed) / sampleRate * bpm / 60.0; };
#endif

#if TAROVIN_INSTRUMENT
    {
        auto* sideChain = getBus (true, 0);
        const bool connected = sideChain != nullptr && sideChain->isEnabled() && sideChain->getNumberOfChannels() > 0;
        scConnected.exchange (connected ? 1 : 0);

        // The feed reads the side-chain channels now: finishBlock overwrites them.
        double tempo = 120.0, beats = -1.0;
        if (playHead != nullptr)
        {
            if (const auto info = playHead->getPosition())
            {
                bool given = false;
                tempo = clampedTempo (info->getBpm(), given);
                if (const auto ppq = info->getPpqPosition();
                    info->getIsPlaying() && ppq.hasValue() && std::isfinite (*ppq))
                    beats = hostposition::positionOfBlock (convention, *ppq, latencyQuarters (tempo)).input;
            }
        }
        feedSideChain (buffer, beats, tempo);
    }
#endif

    // Stop request: everything the plug-in sounds ends at sample 0, and held keys are
    // ignored until the next key press, host start or audition.
    if (stopRequest.exchange (0) != 0)
    {
        activeNotes.silence (blockMidi);
        input.releaseThru (blockMidi);
        const auto used = activeNotes.usedChannels();
        for (int c = 0; c < 16; ++c)
            if ((used >> c) & 1u)
                midiwrite::controller (blockMidi, c, 123, 0, 0);
        input.pedalOff (blockMidi, used);
        input.stopByUser();
        clockRunning = false;
        capture.end();
    }

    const int lastNotePos = input.handleMidiInput (
        midiMessages,
        blockMidi,
        { thru.load (std::memory_order_relaxed) != 0, thruLevel.load (std::memory_order_relaxed) },
        activeNotes);

    HostTransport host;
    host.ticksPerSample = 960.0 / sampleRate;
    if (playHead != nullptr)
    {
        if (const auto info = playHead->getPosition())
        {
            bool tempoGiven = false;
            host.bpm = clampedTempo (info->getBpm(), tempoGiven);
            if (tempoGiven)
                bpmOk.exchange (1);
            host.hostPlays = info->getIsPlaying();
            if (const auto sig = info->getTimeSignature(); sig.hasValue() && sig->numerator > 0 && sig->denominator > 0)
            {
                sigNumerator.exchange (sig->numerator);
                sigDenominator.exchange (sig->denominator);
            }
            host.ticksPerSample = host.bpm * arp::ticksPerQuarter / 60.0 / sampleRate;
            if (const auto ppq = info->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            {
                host.hasPosition = true;
                host.hostTick = *ppq * arp::ticksPerQuarter;
#if TAROVIN_INSTRUMENT
                // While listening the plug-in is latent: the notes go where this block's
                // output lands, so they stay on the beat of what the host plays.
                host.hostTick = hostposition::positionOfBlock (convention, *ppq, latencyQuarters (host.bpm)).output
                                * arp::ticksPerQuarter;
#endif
            }
        }
    }

    const bool hostPlays = host.hostPlays;
    const double tps = host.ticksPerSample;

    // Transport edges and requests.
    const bool hostStarted = hostPlays && ! hostWasPlaying;
    if (hostWasPlaying && ! hostPlays)
    {
        uiChord[0].exchange (0);
        uiChord[1].exchange (0);
        auditionOn.exchange (0);
        input.hostStopped (blockMidi, activeNotes.usedChannels());
        capture.end();
    }
    else if (clearChordRequest.exchange (0) != 0)
    {
        input.clearChord();
        uiChord[0].exchange (0);
        uiChord[1].exchange (0);
    }

    if (hostStarted)
    {
        input.resume();
        capture.end();
        capture.armed = true;
        resetRequest.exchange (1);
        lastHeardHalf = -1;
        heardGeneration.fetch_add (1);
    }

    if (resetRequest.exchange (0) != 0)
    {
        renderer.resetKey();
        keyWord.exchange (0);
    }

    if (hostStarted)
        voiceResetPending = true;
    hostWasPlaying = hostPlays;

    const int audition = auditionOn.load (std::memory_order_relaxed);
    if (audition != 0 && auditionWasOn == 0)
        input.resume();
    auditionWasOn = audition;

    // The chord, and whether the pattern plays.
    const NoteSet chord = blockChordSet (hostPlays, host.hasPosition, host.hostTick);
    const int pageMode = pageNotesMode.load (std::memory_order_relaxed) == 1 ? 1 : 0;
    const bool hasChord = ! chord.empty();
    const bool page = pageMode == 1;

    bool play = hostPlays ? (hasChord || page) : (audition != 0 || (! page && hasChord));
    if (page && input.userStopped())
        play = false;
    if (hostPlays && host.hasPosition && host.hostTick + numSamples * tps <= 0.0)
        play = false; // pre-roll: the block ends at or before tick 0

    writeCapture ({ chord, play, hostPlays, host.hostTick, host.bpm, tps, lastNotePos, pageMode });
    hostBpm.exchange (host.bpm);
    hostPlaying.exchange (hostPlays ? 1 : 0);

    if (! play)
    {
        activeNotes.silence (blockMidi);
        clockRunning = false;
        ownClock = false;
        running.exchange (0);
        position.exchange (-1.0);
        slotPending.exchange (-1);
        finishBlock (buffer, midiMessages, blockMidi);
        return;
    }

    // The clock: the host's position while it plays with one, else our own from tick 0.
    const double span = numSamples * tps;
    if (hostPlays && host.hasPosition)
    {
        const bool continues = clockRunning && ! ownClock && std::abs (host.hostTick - clockTick) <= 1.5 * span + 2.0;
        if (! continues)
        {
            activeNotes.silence (blockMidi);
            renderedUpTo = notRendered;
        }
        clockTick = host.hostTick;
        ownClock = false;
    }
    else if (! (clockRunning && ownClock))
    {
        activeNotes.silence (blockMidi);
        ownClock = true;
        clockTick = 0.0;
        renderedUpTo = notRendered;
    }

    const bool wasRunning = clockRunning;
    // A clock that starts here also plays what began up to 60 ms before its first tick.
    const double lookahead = wasRunning ? 0.0 : 0.06 * sampleRate * tps;

    if (voiceResetPending)
    {
        voiceResetPending = false;
        renderer.resetVoices();
    }

    clockRunning = true;
    PlayData* snapshot = playData.current();
    const int slot = juce::jlimit (0, PlayData::numSlots - 1, playing.load (std::memory_order_relaxed));
    const double t0 = clockTick;
    const double t1 = t0 + span;

    // Snapshot and slot switch: while the clock runs with syncAudition on, a change waits
    // for the next bar line inside a block.
    PlayData* current = playData.playing();
    double switchTick = -1.0;

    if (current == nullptr || ! wasRunning || syncAudition.load (std::memory_order_relaxed) == 0)
    {
        current = playData.publishPlayData (snapshot);
        snapshot = current; // a newer one may have been taken while publishing
        playingSlot = slot;
    }
    else if (snapshot != current || slot != playingSlot)
    {
        switchTick = std::ceil (t0 / arp::ticksPerBar - 1e-9) * arp::ticksPerBar;
        if (! (switchTick < t1))
            switchTick = -1.0;
        current = playData.publishPlayData (current); // still playing it: keep it protected
    }
    else
    {
        current = playData.publishPlayData (current);
        snapshot = current;
    }

    // Rendering.
    blockChord.assign (chord);
    blockPageNotes = page;
    blockTiming = { numSamples, t0, tps };

    activeNotes.releaseDue (t1, blockTiming, blockMidi);

    double from = renderedUpTo > -1e299 ? renderedUpTo : t0 - lookahead;
    if (! ownClock)
        from = juce::jmax (from, 0.0);

    if (switchTick >= 0.0)
    {
        playSlot (*current, playingSlot, from, switchTick);
        current = playData.publishPlayData (snapshot);
        snapshot = current;
        playingSlot = slot;
        playSlot (*current, playingSlot, juce::jmax (from, switchTick), t1);
    }
    else
    {
        playSlot (*current, playingSlot, from, t1);
    }

    activeNotes.releaseDue (t1, blockTiming, blockMidi);

    // End of block: advance the clock and publish where it plays.
    clockTick = t1;
    renderedUpTo = juce::jmax (t1, renderedUpTo);
    running.exchange (1);
    slotPlaying.exchange (playingSlot);
    slotPending.exchange (playingSlot != slot || current != snapshot ? slot : -1);

    const double anchor = ActiveNoteList::cycleAnchor (page, ownClock, current->anchor);
    const double p = t0 - anchor;
    position.exchange (p - std::floor (p / arp::ticksPerIdea) * arp::ticksPerIdea);

    finishBlock (buffer, midiMessages, blockMidi);
}

void TarovinProcessor::playSlot (const PlayData& snapshot, int slot, double t0, double t1) noexcept
{
    const auto notes = renderer.renderSlot (
        snapshot, slot, blockPageNotes, blockChord, (uint32_t) keyOverride.load (std::memory_order_relaxed));
    activeNotes.emitNotes (notes.data,
                           notes.count,
                           t0,
                           t1,
                           ActiveNoteList::cycleAnchor (blockPageNotes, ownClock, snapshot.anchor),
                           input.outputChannel(),
                           blockTiming,
                           blockMidi);
}
