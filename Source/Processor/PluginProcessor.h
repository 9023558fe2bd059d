#pragma once

#include "ActiveNoteList.h"
#include "CaptureBuffer.h"
#include "HostPosition.h"
#include "Common/Edition.h"
#include "MidiInputState.h"
#include "MidiWrite.h"
#include "NoteSet.h"
#include "NoteStreamTidy.h"
#include "PiRecursiveMutex.h"
#include "PlayDataHandOver.h"
#include "PositionTracker.h"
#include "SlotRenderer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#if TAROVIN_INSTRUMENT
# include "Listener/Listener.h"
# include "Synth/ArpSynth.h"
#endif

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

/** The arpeggiator's audio processor, in either edition.

    What is public is what the host and the editor use. There are no host parameters:
    every setting is an atomic member written by the message thread (page commands,
    "sync") or by state restore, and read by the audio thread. Requests (audition, clear
    chord, stop) are atomics the audio thread takes by exchanging them with 0. Published
    status is written by the audio thread with atomic stores and read by the editor's
    timer.

    The audio side is composed of five parts: the play-data hand-over (snapshots from
    "sync"), the MIDI input state (keys, pedal, thru, bypass), the slot renderer (which
    notes a slot plays, cached), the active note list (emission and release) and the
    tidy of the stream handed on. */
class TarovinProcessor : public juce::AudioProcessor, public juce::VST3ClientExtensions
{
public:
    TarovinProcessor();
    ~TarovinProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
#if TAROVIN_INSTRUMENT
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
#endif

    //==============================================================================
    // Message-thread operations.

    /** Turns one "sync" data object into a published snapshot plus settings. False,
        with nothing changed, for data larger than the state keeps (sizelimits). */
    bool applySync (const juce::var& data);

    /** The notes held on the page keyboard; an empty array clears them. */
    void setUiChord (const juce::Array<juce::var>& notes);

#if TAROVIN_INSTRUMENT
    /** Side-chain listening on or off; reports the matching latency to the host. */
    void setListen (int value);
#endif

    void setScFix (const juce::String& text);
    void setSpotFix (const juce::String& text);
    juce::String scFixString() const;
    juce::String spotFixString() const;
    juce::String heardString() const;

    /** The page's own state text from the last "sync" ("ui"), for the page's next "init". */
    juce::String pageState() const;

    /** The settings the last "sync" (or state restore) left for the blocks to play by,
        as clamped. Atomic loads: any thread. */
    struct AppliedSettings
    {
        int playing = 0;       // the slot the page plays, 0..7
        int keyOverride = 0;   // 12-bit pitch-class mask, 0 = the key is found
        int pageNotesMode = 0; // 1 = the page's own notes play as they are
        int latch = 0;
        int thru = 0;
        int syncAudition = 1; // 1 = a change waits for the next bar line
        float thruLevel = 1.0f;
    };
    AppliedSettings appliedSettings() const noexcept;

    /** The snapshot the last "sync" became, as clamped (message thread: another "sync"
        replaces it). Its serial counts the snapshots handed over. */
    const PlayData& newestPlayData() const noexcept { return playData.newest(); }

#if TAROVIN_INSTRUMENT
    /** The host's position convention for a latent block. Found from the host's path at
        construction; a host or glue that knows better sets it before playback. */
    void setPositionConvention (hostposition::Convention convention) noexcept { positionConvention.store (convention); }
#endif

    //==============================================================================
    // Audio-thread side, for the thread that runs the blocks.

    /** The tidy note stream of the last block: what the synthesizer played (instrument)
        or what went to the host (MIDI effect). Only for the caller of processBlock,
        between blocks (an offline render that keeps the generated MIDI, a test); never
        from another thread while blocks run. */
    const juce::MidiBuffer& lastBlockMidi() const noexcept { return blockMidi; }

    //==============================================================================
    // Shared with the editor, which reads and writes these directly; see the class comment.

    std::atomic<int> syncCount { 0 }; // counts host restores; the editor sends "init" again
    std::atomic<int> auditionOn { 0 };
    std::atomic<int> clearChordRequest { 0 };
    std::atomic<int> stopRequest { 0 };

    // Published play status.
    std::atomic<double> position { -1.0 };
    std::atomic<double> hostBpm { 120.0 };
    std::atomic<int> sigNumerator { 4 };
    std::atomic<int> sigDenominator { 4 };
    std::atomic<int> running { 0 };
    std::atomic<int> hostPlaying { 0 };
    std::atomic<int> slotPlaying { 0 };
    std::atomic<int> slotPending { -1 };
    std::atomic<int> keyWord { 0 }; // 12-bit pitch-class mask of the key in use
    std::atomic<int> bpmOk { 0 };
    std::atomic<int> chordNow { 0 };
    std::atomic<uint32_t> voicingWord { 0 };
    std::array<std::atomic<uint64_t>, 2> uiChord;
    std::array<std::atomic<uint64_t>, 2> chordNotes; // the block's chord note set ("held")

    // Settings the page and the host state share.
    std::atomic<int> w { 1240 };
    std::atomic<int> h { 800 };
    std::atomic<int> sound { 0 };
    std::atomic<int> listen { 1 };
    std::atomic<int> everyBeat { 0 };
    std::atomic<float> volume { 0.8f };

    // Side-chain status (stays at these values in the MIDI effect).
    std::atomic<int> scConnected { 0 };
    std::atomic<int> scSignal { 0 };
    std::atomic<int> scRoot { -1 };
    std::atomic<int> scQual { 0 };
    std::atomic<int> scKeyRoot { -1 };
    std::atomic<int> scKeyMinor { 0 };
    std::atomic<int> scOnsets { 0 };
    std::atomic<float> scConf { 0.0f };
    std::atomic<float> scKeyConf { 0.0f };

    static constexpr int numChordIds = 60;
    static constexpr int numHalfBars = 1024;
    static constexpr int numGrooveBins = 32;
    std::array<std::atomic<int>, numHalfBars> heard;
    // The playing run each heard entry was written in (the listener writes both);
    // heardString marks entries of earlier runs.
    std::array<std::atomic<int>, numHalfBars> heardGen;
    std::atomic<int> heardGeneration { 0 };
    std::atomic<int> heardChangeCount { 0 };
    std::atomic<int> currentHalf { -1 };
    std::array<std::atomic<float>, numGrooveBins> scGroove;

    /** Synthesizer voices sounding at the end of the last block (instrument; 0 in the
        MIDI effect), for a voice meter. */
    std::atomic<int> voicesSounding { 0 };

    /** The chord changes of a playing run, written by the audio thread only; the editor
        reads them with tryRead. */
    CaptureBuffer capture;

    /** What each scratch MIDI buffer reserves; see midiwrite::reservedBytes. */
    static constexpr int midiScratchBytes = midiwrite::reservedBytes;

private:
    //==============================================================================
    // Settings the message thread writes ("sync", state restore), the audio thread reads.
    std::atomic<int> resetRequest { 0 };
    std::atomic<int> keyOverride { 0 };
    std::atomic<int> playing { 0 };
    std::atomic<int> pageNotesMode { 0 };
    std::atomic<int> latch { 0 };
    std::atomic<int> thru { 0 };
    std::atomic<int> syncAudition { 1 };
    std::atomic<float> thruLevel { 1.0f };

    // Fixes from the page, and the heard timeline the listener keeps.
    std::array<std::atomic<int>, numChordIds> scFix;
    std::array<std::atomic<int>, numHalfBars> spotFix;
    int lastHeardHalf = -1; // audio thread only

    // The page's strings, for the state and the next "init".
    std::string uiJson, syncJson;
    mutable PiRecursiveMutex stringsLock;
    PiRecursiveMutex syncLock; // one "sync" at a time: snapshot and settings stay together

    //==============================================================================
    // The parts the processor composes.
    PlayDataHandOver playData;
    SlotRenderer renderer { keyWord, voicingWord };
    ActiveNoteList activeNotes;
    MidiInputState input;

    //==============================================================================
    // Audio-thread state.
    double sampleRate = 44100.0;
    bool clockRunning = false;
    juce::MidiBuffer blockMidi; // reserved ahead, like the tidy's scratch, so no block grows them
    BlockTiming blockTiming;
    SlotRenderer::Chord blockChord;
    bool blockPageNotes = false;

    // Pattern clock and transport.
    double clockTick = 0.0;
    double renderedUpTo = -1e300;
    bool ownClock = false;
    bool hostWasPlaying = false;
    int auditionWasOn = 0;
    int playingSlot = 0;
    bool voiceResetPending = false;

    /** Renders one slot of the snapshot and starts its notes in [t0, t1). */
    void playSlot (const PlayData& snapshot, int slot, double t0, double t1) noexcept;
    /** The chord note set of the block, published as "held" and "now". */
    NoteSet blockChordSet (bool hostPlays, bool hasPosition, double hostTick) noexcept;

    struct CaptureInput
    {
        NoteSet chord;
        bool play = false, hostPlays = false;
        double hostTick = -1.0, bpm = 120.0, ticksPerSample = 0.0;
        int lastNotePos = -1;
        int pageNotesMode = 0;
    };
    void writeCapture (const CaptureInput& in) noexcept;

    // End of block: the tidy note stream and, in the instrument, the synthesizer.
    NoteStreamTidy tidy;
    void finishBlock (juce::AudioBuffer<float>& buffer,
                      juce::MidiBuffer& midiMessages,
                      juce::MidiBuffer& generated) noexcept;

#if TAROVIN_INSTRUMENT
    std::unique_ptr<arpsynth::Synth> synth; // never null; large, so it lives on the heap

    /** Side-chain feed and its published status, first in every instrument block: runs
        the feed while scConnected and listen are both set, publishes the status always.
        blockBeats is the block's position in quarter notes while the host plays, else -1. */
    void feedSideChain (const juce::AudioBuffer<float>& buffer, double blockBeats, double bpm) noexcept;
    /** The chord source step: fills set from what the side chain is heard to play. */
    void chordFromSideChain (NoteSet& set, bool hostPlays, bool hasPosition, double hostTick) noexcept;

    std::vector<float> sideChainMix; // unused by the feed: the listener mixes to mono in chunks of its own

    // The side-chain listener: fixed arrays of about 400 KB, allocated with the processor.
    listen::Listener listener;
    // Where the listener publishes its status and keeps the heard timeline; built once.
    friend struct listen::SharedFields;
    listen::SharedFields listenerFields = listen::SharedFields::of (*this);

    // Written by the message thread and state restore, read by the audio thread.
    std::atomic<int> reportedLatency { 0 };
    // Which position the host hands a latent block; found once, at construction.
    std::atomic<hostposition::Convention> positionConvention { hostposition::Convention::inputPosition };

    void applyLatencyRule();
#endif

    // The LV2 glue's tracker of the host's grid, standing in front of the wrapper's play
    // head; null in every other format.
    PositionTracker* hostGrid = nullptr;

    void reserveMidiScratch();

#if ! TAROVIN_INSTRUMENT
    // The plug-in wrappers reserve the host's MIDI buffer small (2,048 bytes in VST3,
    // 8,192 in LV2), far below a worst-case block. The first block after prepareToPlay
    // swaps this reserve's storage into the host's buffer, which the wrapper keeps
    // from block to block, so copying our output into it never grows it.
    juce::MidiBuffer hostReserve;
    const juce::MidiBuffer* reservedHostBuffer = nullptr; // the host buffer holding the reserve

    /** Audio thread: the block's MIDI into the host's buffer, without growing it. */
    void handToHost (juce::MidiBuffer& midiMessages, const juce::MidiBuffer& generated) noexcept;
#endif
    static BusesProperties editionBuses();

    // The side chain is the only audio input: VST3 hosts must see it as auxiliary.
    bool getPluginHasMainInput() const override { return false; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarovinProcessor)
};
