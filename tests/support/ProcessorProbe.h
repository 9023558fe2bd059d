/*
 * Binds references to the members of a processor and of its play-data hand-over, slot renderer and
 * MIDI input. They alias the live members, so a write through the probe changes the processor and
 * a read sees its present state. A probe must not outlive its processor. For parts built without a
 * processor, static functions reach the same members.
 */
#pragma once

#include "Processor/PluginProcessor.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

/** The one way a test reaches the processor's private state and its parts' internals:
    references bound once to a processor. Only tests include this. */
struct ProcessorProbe
{
    // A reference cannot be left unbound, so a new field needs an entry both here and in the
    // declarations below. The last three exist only when TAROVIN_INSTRUMENT is on, and tests that
    // use them need the same condition.
    explicit ProcessorProbe (TarovinProcessor& processor)
        : p (processor)
        , resetRequest (processor.resetRequest)
        , keyOverride (processor.keyOverride)
        , playing (processor.playing)
        , pageNotesMode (processor.pageNotesMode)
        , latch (processor.latch)
        , thru (processor.thru)
        , syncAudition (processor.syncAudition)
        , thruLevel (processor.thruLevel)
        , scFix (processor.scFix)
        , spotFix (processor.spotFix)
        , heardGen (processor.heardGen)
        , heardGeneration (processor.heardGeneration)
        , uiJson (processor.uiJson)
        , syncJson (processor.syncJson)
        , stringsLock (processor.stringsLock)
        , playData (processor.playData)
        , currentPlayData (processor.playData.currentPlayData)
        , playingPlayData (processor.playData.playingPlayData)
        , ownedPlayData (processor.playData.ownedPlayData)
        , retiredList (processor.playData.retiredList)
        , renderer (processor.renderer)
        , noteScratch (processor.renderer.noteScratch)
        , cachedCount (processor.renderer.cachedCount)
        , renderCacheKey (processor.renderer.renderCacheKey)
        , activeNotes (processor.activeNotes)
        , input (processor.input)
        , heldKeys (processor.input.heldKeys)
        , outputChannel (processor.input.channel)
        , bypassNotes (processor.input.bypassNotes)
        , blockMidi (processor.blockMidi)
        , sampleRate (processor.sampleRate)
        , clockRunning (processor.clockRunning)
        , clockTick (processor.clockTick)
        , ownClock (processor.ownClock)
#if TAROVIN_INSTRUMENT
        , synth (processor.synth)
        , sideChainMix (processor.sideChainMix)
        , reportedLatency (processor.reportedLatency)
#endif
    {
    }

    /** Tests read through a const processor too. */
    explicit ProcessorProbe (const TarovinProcessor& processor)
        : ProcessorProbe (const_cast<TarovinProcessor&> (processor))
    {
    }

    // Not const even when the probe was made from a const processor. Writing through it is then
    // defined only if the object itself was not created const.
    TarovinProcessor& p;

    // Settings from "sync" and state restore.
    std::atomic<int>& resetRequest;
    std::atomic<int>& keyOverride;
    std::atomic<int>& playing;
    std::atomic<int>& pageNotesMode;
    std::atomic<int>& latch;
    std::atomic<int>& thru;
    std::atomic<int>& syncAudition;
    std::atomic<float>& thruLevel;
    // Indexed by chord id, whereas spotFix and heardGen are indexed by half bar.
    std::array<std::atomic<int>, TarovinProcessor::numChordIds>& scFix;
    std::array<std::atomic<int>, TarovinProcessor::numHalfBars>& spotFix;
    std::array<std::atomic<int>, TarovinProcessor::numHalfBars>& heardGen;
    std::atomic<int>& heardGeneration;
    // Plain strings, unlike the atomics above: a test must not touch them while another thread may
    // be writing them.
    std::string& uiJson;
    std::string& syncJson;
    PiRecursiveMutex& stringsLock;

    // The play-data hand-over.
    PlayDataHandOver& playData;
    std::atomic<PlayData*>& currentPlayData;
    std::atomic<PlayData*>& playingPlayData;
    // Assigning through this reference deletes the old object at once, even if one of the raw
    // pointers above still points to it.
    std::unique_ptr<PlayData>& ownedPlayData;
    std::vector<Retired>& retiredList;

    // The slot renderer.
    SlotRenderer& renderer;
    // Bound to the vector and not to its data, so it stays valid when the vector reallocates;
    // pointers into the vector do not.
    std::vector<arp::Note>& noteScratch;
    int& cachedCount;
    int64_t& renderCacheKey;

    // The active note list and the MIDI input state.
    ActiveNoteList& activeNotes;
    MidiInputState& input;
    NoteSet& heldKeys;
    // Bound to the field called channel in the input state, the same one channelOf() returns.
    int& outputChannel;
    std::array<NoteSet, 16>& bypassNotes;

    // Audio-thread state of the processor itself.
    juce::MidiBuffer& blockMidi;
    // These are not atomic, so use them only while no other thread is running the processor.
    double& sampleRate;
    bool& clockRunning;
    double& clockTick;
    bool& ownClock;
#if TAROVIN_INSTRUMENT
    // Refers to the unique_ptr, so a synth made or replaced after the probe was built is seen here
    // too. It can be null.
    std::unique_ptr<arpsynth::Synth>& synth;
    std::vector<float>& sideChainMix;
    std::atomic<int>& reportedLatency;
#endif

    /** Static access for parts tested alone. */
    static std::atomic<PlayData*>& currentOf (PlayDataHandOver& h) { return h.currentPlayData; }
    static std::atomic<PlayData*>& playingOf (PlayDataHandOver& h) { return h.playingPlayData; }
    static std::unique_ptr<PlayData>& ownedOf (PlayDataHandOver& h) { return h.ownedPlayData; }
    static std::vector<Retired>& retiredOf (PlayDataHandOver& h) { return h.retiredList; }
    // Returns a copy: a later change of the key shows in renderCacheKey but not in a value taken
    // here.
    static int64_t cacheKeyOf (const SlotRenderer& r) { return r.renderCacheKey; }
    static int& channelOf (MidiInputState& in) { return in.channel; }
    /** Appends a note to the list as if it had started; the caller keeps it below the cap. */
    static void pushActive (ActiveNoteList& list, ActiveNoteList::ActiveNote note)
    {
        // Writes at the old count and then raises it: with two notes present the new one goes to
        // index 2 and the count becomes 3.
        list.activeNotes[(size_t) list.activeCount++] = note;
    }
    static int keyMemoryCountOf (const SlotRenderer& r) { return r.keyMemory.count; }
};
