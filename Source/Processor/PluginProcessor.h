#pragma once

#include "ArpCore/ArpTypes.h"
#include "ArpCore/Key.h"
#include "ArpCore/VoiceLeading.h"
#include "CaptureBuffer.h"
#include "Common/Edition.h"
#include "MidiWrite.h"
#include "NoteSet.h"
#include "PiRecursiveMutex.h"
#include "PlayData.h"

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

    There are no host parameters: every setting is an atomic member written by the
    message thread (page commands, "sync") or by state restore, and read by the audio
    thread. Requests (audition, clear chord, stop) are atomics the audio thread takes
    by exchanging them with 0. Published status is written by the audio thread with
    atomic stores and read by the editor's timer. */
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
#if TAROVIN_INSTRUMENT
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
#endif

    //==============================================================================
    // Message-thread operations.

    /** Turns one "sync" data object into a published snapshot plus settings. */
    void applySync (const juce::var& data);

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

    //==============================================================================
    // Shared fields. The editor reads and writes these directly; see the class comment.

    std::atomic<int> syncCount { 0 };
    std::atomic<int> auditionOn { 0 };
    std::atomic<int> clearChordRequest { 0 };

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

    std::atomic<int> resetRequest { 0 };
    std::atomic<int> keyOverride { 0 };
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
    std::array<std::atomic<int>, numChordIds> scFix;
    std::array<std::atomic<int>, numHalfBars> spotFix;
    std::array<std::atomic<int>, numHalfBars> heard;
    std::array<std::atomic<int>, numHalfBars> heardGen;
    std::atomic<int> heardChangeCount { 0 };
    std::atomic<int> currentHalf { -1 };
    std::atomic<int> heardGeneration { 0 };
    int lastHeardHalf = -1; // audio thread only

    static constexpr int numGrooveBins = 32;
    std::array<std::atomic<float>, numGrooveBins> scGroove;

    // Play-data snapshots. See applySync for the hand-over protocol.
    std::atomic<PlayData*> currentPlayData { nullptr };
    std::unique_ptr<PlayData> ownedPlayData;
    std::vector<Retired> retiredList;
    std::atomic<PlayData*> playingPlayData { nullptr };

    // A retired snapshot outlives its replacement by this long, and is never deleted
    // while playingPlayData holds it.
    static constexpr double retireGraceSeconds = 2.0;
    // Seconds on a monotonic clock; empty means JUCE's high-resolution counter. Tests set it.
    std::function<double()> handOverClock;
    uint64_t lastPlayDataSerial = 0; // under handOverLock

    /** Audio thread: makes `wanted` the snapshot the block reads and returns what it may
        read. Stores it into playingPlayData, then checks that it is still the current
        one: if it was replaced meanwhile, an audio thread stalled past the grace period
        could be holding a freed pointer, so it takes the current one instead and
        checks again. A snapshot that playingPlayData already holds stays protected (a
        deferred switch keeps playing it) and is returned as it is.
        No allocation, no lock, no wait beyond a replacement racing each check. */
    PlayData* publishPlayData (PlayData* wanted) noexcept
    {
        if (wanted != nullptr && playingPlayData.load (std::memory_order_relaxed) == wanted)
        {
            playingPlayData.exchange (wanted, std::memory_order_seq_cst);
            return wanted;
        }

        for (;;)
        {
            playingPlayData.exchange (wanted, std::memory_order_seq_cst);
            auto* current = currentPlayData.load (std::memory_order_seq_cst);
            if (current == wanted)
                return wanted;
            wanted = current;
        }
    }

    /** Audio thread: the current snapshot, published and safe to read for the block. */
    PlayData* acquirePlayData() noexcept { return publishPlayData (currentPlayData.load (std::memory_order_seq_cst)); }

    std::string uiJson, syncJson;
    PiRecursiveMutex stringsLock;
    PiRecursiveMutex handOverLock;

    std::atomic<int> playing { 0 };
    std::atomic<int> pageNotesMode { 0 };
    std::atomic<int> latch { 0 };
    std::atomic<int> thru { 0 };
    std::atomic<int> syncAudition { 1 };
    std::atomic<int> stopRequest { 0 };
    std::atomic<float> thruLevel { 1.0f };
    std::array<std::atomic<uint64_t>, 2> uiChord;
    std::array<std::atomic<uint64_t>, 2> chordNotes; // the block's chord note set ("held")

    //==============================================================================
    // Audio-thread state.

    double sampleRate = 44100.0;
    bool clockRunning = false;

    std::vector<arp::Note> noteScratch;
    int64_t renderCacheKey = -1; // serial of the snapshot the cached notes belong to; -1 = none

    // Both scratch buffers are reserved ahead so no block ever grows them; see
    // midiwrite::reservedBytes for the worst block they hold.
    static constexpr int midiScratchBytes = midiwrite::reservedBytes;
    juce::MidiBuffer blockMidi, tidyMidi;

    //==============================================================================
    // Slot renderer (audio thread). The cache holds the last realised notes in
    // noteScratch for one chord, slot and snapshot.
    int cachedCount = 0;
    NoteSet cachedNoteSet;
    int cachedSlot = -1;
    arp::KeyMemory keyMemory;
    arp::VoiceState voiceState;

    void renderSlot (const PlayData& snapshot, int slot, double t0, double t1) noexcept;
    void dropRenderCache() noexcept { renderCacheKey = -1; }

    /** What the block hands to the renderer and to emission besides a call's arguments. */
    struct BlockContext
    {
        NoteSet chord;
        int32_t chordList[128] = {};
        int chordCount = 0;
        int pageNotesMode = 0;
        int numSamples = 0;
        double tickOfSample0 = 0.0;
        double ticksPerSample = 0.0;
    };
    BlockContext blockContext;

    //==============================================================================
    // Active note list: the generated notes sounding now (audio thread).
    struct ActiveNote
    {
        int32_t pitch = 0;
        int32_t channel = 1; // 1-based channel it was sent on
        double endTick = 0.0;
    };
    static constexpr int maxActiveNotes = 256;
    std::array<ActiveNote, maxActiveNotes> activeNotes {};
    int activeCount = 0;
    uint16_t activeChannels = 0; // bit c - 1 for every channel c a note-on went out or came in on
    int outputChannel = 1;

    void emitNotes (const arp::Note* notes, int count, double t0, double t1, const PlayData& snapshot) noexcept;
    void releaseDue (double t1) noexcept;
    /** A note-off at sample 0 for every active note; the list is emptied. */
    void silenceActiveNotes() noexcept;
    int sampleOffsetOf (double tick) const noexcept;

    //==============================================================================
    // Pattern clock and transport (audio thread).
    double clockTick = 0.0;
    double renderedUpTo = -1e300;
    bool ownClock = false;
    bool hostWasPlaying = false;
    int auditionWasOn = 0;
    int playingSlot = 0;
    bool voiceResetPending = false;

    //==============================================================================
    // MIDI input, thru and sustain (audio thread).
    NoteSet heldKeys, sustainedKeys, latchedChord;
    bool pedalDown = false;
    uint16_t pedalChannels = 0;
    bool stoppedByUser = false;
    std::array<NoteSet, 16> thruNotes, pedalThruNotes, bypassNotes;

    /** Handles the host's input into blockMidi; returns the sample position of the last
        note-on or note-off, -1 when there was none. */
    int handleMidiInput (const juce::MidiBuffer& input) noexcept;
    void releaseThruPedal (juce::MidiBuffer& buffer, int samplePosition) noexcept;
    void releaseThru (juce::MidiBuffer& buffer, int samplePosition) noexcept;
    void pedalOff (juce::MidiBuffer& buffer, int samplePosition) noexcept;
    /** The chord note set of the block, published as "held" and "now". */
    NoteSet blockChordSet (bool hostPlays, bool hasPosition, double hostTick) noexcept;

    //==============================================================================
    // Chord capture for the editor (written by the audio thread only).
    CaptureBuffer capture;

    struct CaptureInput
    {
        NoteSet chord;
        bool play = false, hostPlays = false;
        double hostTick = -1.0, bpm = 120.0, ticksPerSample = 0.0;
        int lastNotePos = -1;
        int pageNotesMode = 0;
    };
    void writeCapture (const CaptureInput& in) noexcept;

    //==============================================================================
    // End of block: the tidy note stream and, in the instrument, the synthesizer.
    std::array<NoteSet, 16> outputNotes; // notes on in the stream handed on, by channel
    void tidyNotes (juce::MidiBuffer& buffer) noexcept;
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
    listen::SharedFields listenerFields = listen::SharedFields::of (*this);

    // Written by the message thread and state restore, read by the audio thread.
    std::atomic<int> reportedLatency { 0 };
#endif

private:
    void publishFirstSnapshot();
    double handOverNow() const;
    void handOver (std::unique_ptr<PlayData> fresh);
    void sweepRetired();
    void reserveMidiScratch();
#if TAROVIN_INSTRUMENT
    void applyLatencyRule();
#endif

    static BusesProperties editionBuses();

    // The side chain is the only audio input: VST3 hosts must see it as auxiliary.
    bool getPluginHasMainInput() const override { return false; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarovinProcessor)
};
