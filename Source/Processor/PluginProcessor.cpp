/*
 * Builds the processor for either edition, answers the host's questions about it and readies it
 * for the first block. The constructor gives the atomic arrays their start values, setPlayHead may
 * put a position tracker in front of the wrapper's play head, and prepareToPlay sets the sample
 * rate and leaves requests for the next block. In the instrument, setListen and prepareToPlay
 * apply the same latency rule, whose result processBlock reads to place its notes.
 */
#include "PluginProcessor.h"
#include "Editor/PluginEditor.h"

#include <cmath>

// Static, because the constructor calls it to build the base class, before any member exists.
juce::AudioProcessor::BusesProperties TarovinProcessor::editionBuses()
{
#if TAROVIN_INSTRUMENT
    return BusesProperties()
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true);
#else
    // The MIDI effect has no audio at all.
    return juce::AudioProcessor::BusesProperties();
#endif
}

namespace
{
// Atomics cannot be copied, so an array of them is filled by one store per entry.
template <typename Array, typename Value>
void storeAll (Array& entries, Value value)
{
    for (auto& entry : entries)
        entry.store (value);
}
} // namespace

TarovinProcessor::TarovinProcessor()
    : juce::AudioProcessor (editionBuses())
{
    storeAll (uiChord, uint64_t { 0 });
    storeAll (chordNotes, uint64_t { 0 });
    storeAll (heardGen, 0);
    storeAll (scGroove, 0.0f);

    reserveMidiScratch();
#if TAROVIN_INSTRUMENT
    synth = std::make_unique<arpsynth::Synth>();
#endif

    storeAll (scFix, -1);
    storeAll (spotFix, -1);
    storeAll (heard, -1);

#if TAROVIN_INSTRUMENT
    // Listening starts on, so the host sees one second of latency from the start.
    reportedLatency.store ((int) std::lround (44100.0));
    // Matches the default sampleRate; prepareToPlay replaces it once the real rate is known, with
    // 48000 at 48 kHz for example.
    setLatencySamples (reportedLatency.load());
    positionConvention.store (hostposition::conventionOfThisHost());
#endif
}

void TarovinProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    // The LV2 glue offers its tracker while the host creates this instance, just before
    // the wrapper hands over its play head.
    if (hostGrid == nullptr)
        hostGrid = PositionTracker::take();
    // A tracker once taken stays in place: later calls, even with null, only change the play head
    // it falls back on.
    if (hostGrid != nullptr)
    {
        hostGrid->follow (newPlayHead);
        newPlayHead = hostGrid;
    }
    juce::AudioProcessor::setPlayHead (newPlayHead);
}

TarovinProcessor::~TarovinProcessor() = default;

juce::String TarovinProcessor::pageState() const
{
    // The text is copied while the lock is held, so the caller's string does not depend on uiJson
    // afterwards.
    const std::lock_guard<PiRecursiveMutex> stringsGuard (stringsLock);
    return juce::String::fromUTF8 (uiJson.data(), (int) uiJson.size());
}

void TarovinProcessor::reserveMidiScratch()
{
    // ensureSize only ever grows, so a buffer that is already large enough is left alone.
    blockMidi.ensureSize (midiScratchBytes);
    tidy.reserve (midiScratchBytes);

#if ! TAROVIN_INSTRUMENT
    // The reserve may hold a host buffer's small storage from the last swap; it is
    // grown here, off the audio thread, and handed over again on the next block.
    hostReserve.clear();
    hostReserve.ensureSize (midiScratchBytes);
    reservedHostBuffer = nullptr;
#endif
}

//==============================================================================
const juce::String TarovinProcessor::getName() const { return edition::productName; }
double TarovinProcessor::getTailLengthSeconds() const { return edition::tailSeconds; }
bool TarovinProcessor::acceptsMidi() const { return true; }
bool TarovinProcessor::producesMidi() const { return ! edition::isInstrument; }
bool TarovinProcessor::isMidiEffect() const { return ! edition::isInstrument; }
bool TarovinProcessor::hasEditor() const { return true; }
int TarovinProcessor::getNumPrograms() { return 1; }
int TarovinProcessor::getCurrentProgram() { return 0; }
void TarovinProcessor::setCurrentProgram (int) {}
const juce::String TarovinProcessor::getProgramName (int) { return {}; }
void TarovinProcessor::changeProgramName (int, const juce::String&) {}
void TarovinProcessor::releaseResources() {}

juce::AudioProcessorEditor* TarovinProcessor::createEditor() { return new TarovinEditor (*this); }

#if TAROVIN_INSTRUMENT
// An absent output counts as disabled and is refused, while an absent or disabled side chain is
// accepted, so the instrument also runs with no input.
bool TarovinProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOut =
        layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layouts.outputBuses.getReference (0);

    if (mainOut != juce::AudioChannelSet::stereo() && mainOut != juce::AudioChannelSet::mono())
        return false;

    if (layouts.inputBuses.isEmpty())
        return true;

    const auto& sideChain = layouts.inputBuses.getReference (0);
    return sideChain.isDisabled() || sideChain == juce::AudioChannelSet::mono()
           || sideChain == juce::AudioChannelSet::stereo();
}

void TarovinProcessor::setListen (int value)
{
    // Stored first, because applyLatencyRule reads listen back.
    listen.exchange (value);
    applyLatencyRule();
}

void TarovinProcessor::applyLatencyRule()
{
    const int latency = listen.load() != 0 ? (int) std::lround (sampleRate) : 0;
    // Kept apart from the host's figure because processBlock reads this atomic on the audio
    // thread.
    reportedLatency.store (latency);

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}
#endif

void TarovinProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // processBlock divides by the rate, so zero, a negative value or NaN falls back to 44100.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;

#if TAROVIN_INSTRUMENT
    listener.prepare (sampleRate);
    synth->reset (sampleRate);
    sideChainMix.assign ((size_t) juce::jmax (maximumBlockSize, 512), 0.0f);
    applyLatencyRule();
#else
    juce::ignoreUnused (maximumBlockSize);
#endif

    reserveMidiScratch();
    // With the clock marked stopped, the next playing block silences active notes and takes its
    // start tick afresh; the reset request makes the next block clear the key in use.
    clockRunning = false;
    resetRequest.exchange (1);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TarovinProcessor(); }
