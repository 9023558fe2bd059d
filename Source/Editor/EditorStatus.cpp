#include "PluginEditor.h"
#include "Stores/Loved.h"
#include "Stores/SettingsFiles.h"

#include <thread>

// The editor's own messages to the page ("toUi"): "init" when the page is ready or the
// host restored a state, "tick" on every timer call, "capture" when the captured chords
// changed. Every processor field is read with its own atomic load, so one tick may mix
// two audio blocks; the page copes with that.

namespace
{
// The build's date and time as the compiler gives them: "Mmm dd yyyy hh:mm:ss", the
// day right-aligned in two characters.
juce::String buildStamp() { return juce::String (__DATE__) + " " + __TIME__; }

/** The notes of a two-word note set, ascending. */
juce::var noteList (uint64_t low, uint64_t high)
{
    juce::Array<juce::var> notes;
    notes.ensureStorageAllocated (__builtin_popcountll (low) + __builtin_popcountll (high));
    for (int w = 0; w < 2; ++w)
        for (auto bits = (w == 0 ? low : high); bits != 0; bits &= bits - 1)
            notes.add (w * 64 + __builtin_ctzll (bits));
    return notes;
}

juce::var sideChainStatus (const TarovinProcessor& p)
{
    auto* sc = new juce::DynamicObject();
    sc->setProperty ("connected", p.scConnected.load() != 0);
    sc->setProperty ("signal", p.scSignal.load() != 0);
    sc->setProperty ("root", p.scRoot.load());
    sc->setProperty ("qual", p.scQual.load());
    sc->setProperty ("conf", (double) p.scConf.load());
    sc->setProperty ("keyRoot", p.scKeyRoot.load());
    sc->setProperty ("keyMinor", p.scKeyMinor.load() != 0);
    sc->setProperty ("keyConf", (double) p.scKeyConf.load());
    sc->setProperty ("onsets", p.scOnsets.load());
    juce::Array<juce::var> groove;
    groove.ensureStorageAllocated ((int) p.scGroove.size());
    for (auto& bin : p.scGroove)
        groove.add ((double) bin.load());
    sc->setProperty ("groove", groove);
    return sc;
}

/** Attempts at a consistent copy of the capture buffer before a tick gives up. */
constexpr int maxCaptureAttempts = 16;

/** A consistent copy of the capture buffer, or false when the writer stayed busy for
    every attempt. While the counter is odd the writer is mid-change: yield the rest of
    the time slice. A copy spoilt by a change is retried at once. Never waits longer. */
bool readCapture (const CaptureBuffer& buffer, CaptureBuffer::Copy& copy) noexcept
{
    for (int attempt = 0; attempt < maxCaptureAttempts; ++attempt)
    {
        if (buffer.tryRead (copy))
            return true;
        if ((buffer.sequence.load (std::memory_order_acquire) & 1) != 0)
            std::this_thread::yield();
    }
    return false;
}

juce::var captureEvents (const CaptureBuffer::Copy& copy, int count)
{
    juce::Array<juce::var> events;
    events.ensureStorageAllocated (count);
    for (int i = 0; i < count; ++i)
    {
        const auto& change = copy.events[(size_t) i];
        events.add (juce::Array<juce::var> { change.tick, noteList (change.low, change.high) });
    }
    return events;
}
} // namespace

void TarovinEditor::send (const juce::String& type, juce::DynamicObject* payload)
{
    juce::var message (payload); // owns the payload from here on, sent or not
    payload->setProperty ("type", type);
    if (browser != nullptr)
        browser->emitEventIfBrowserIsVisible ("toUi", message);
}

void TarovinEditor::sendReplaceable (const juce::String& type, juce::DynamicObject* payload)
{
    juce::var message (payload);
    payload->setProperty ("type", type);
    if (browser != nullptr)
        browser->emitReplaceableEventIfBrowserIsVisible ("toUi", message, type);
}

void TarovinEditor::sendInit()
{
    seenSyncCount = proc.syncCount.load();

    const juce::String uiText = proc.pageState();

    // Read before the heard text is built: a change the audio thread makes while it is
    // being built then differs from what was seen and goes out with the next tick.
    const auto heardChanges = proc.heardChangeCount.load();

    auto* init = new juce::DynamicObject();
    init->setProperty ("ui", uiText);
    init->setProperty ("version", edition::version);
    init->setProperty ("build", buildStamp());
    init->setProperty ("w", getWidth());
    init->setProperty ("h", getHeight());
    init->setProperty ("presets", settings::presetsText());
    init->setProperty ("last", settings::lastSettingsText());
    init->setProperty ("lovedDir", loved::folder().getFullPathName());
    init->setProperty ("instrument", edition::isInstrument);
    init->setProperty ("sound", proc.sound.load());
    init->setProperty ("volume", (double) proc.volume.load());
    init->setProperty ("listen", proc.listen.load());
    init->setProperty ("everyBeat", proc.everyBeat.load());
    init->setProperty ("scFix", proc.scFixString());
    init->setProperty ("scSpot", proc.spotFixString());
    init->setProperty ("heard", proc.heardString());
    seenHeardChanges = heardChanges;

    send ("init", init);
}

void TarovinEditor::buildTick (juce::DynamicObject& tick)
{
    tick.setProperty ("tick", proc.position.load());
    tick.setProperty ("sig", juce::String (proc.sigNumerator.load()) + "/" + juce::String (proc.sigDenominator.load()));
    tick.setProperty ("running", proc.running.load() != 0);
    tick.setProperty ("host", proc.hostPlaying.load() != 0);
    tick.setProperty ("bpm", proc.hostBpm.load());
    tick.setProperty ("bpmOk", proc.bpmOk.load() != 0);
    tick.setProperty ("slot", proc.slotPlaying.load());
    tick.setProperty ("pending", proc.slotPending.load());
    tick.setProperty ("key", proc.keyWord.load());
    tick.setProperty ("now", proc.chordNow.load() != 0);
    tick.setProperty ("vl", (int) proc.voicingWord.load());
    tick.setProperty ("held", noteList (proc.chordNotes[0].load(), proc.chordNotes[1].load()));

    // The MIDI effect has no side chain: its ticks end with "held".
    if constexpr (edition::isInstrument)
    {
        tick.setProperty ("sc", sideChainStatus (proc));
        tick.setProperty ("hb", proc.currentHalf.load());

        const auto heardChanges = proc.heardChangeCount.load();
        if (heardChanges != seenHeardChanges)
        {
            seenHeardChanges = heardChanges;
            tick.setProperty ("heard", proc.heardString());
        }
    }
}

void TarovinEditor::sendCaptureIfChanged()
{
    // About 6 KB: on the stack, so a tick allocates nothing for the copy itself.
    CaptureBuffer::Copy copy;
    if (! readCapture (proc.capture, copy))
        return;

    const int count = juce::jlimit (0, CaptureBuffer::capacity, (int) copy.count);
    if (count == 0)
        return;

    // Grows with every record, again when the capture ends, and jumps with a new one.
    const int64_t key = (int64_t) copy.generation * 100000 + 2 * (int64_t) count + (copy.done != 0 ? 1 : 0);
    if (key == lastCaptureKey)
        return;
    lastCaptureKey = key;

    auto* capture = new juce::DynamicObject();
    capture->setProperty ("gen", (int) copy.generation);
    capture->setProperty ("done", copy.done != 0);
    capture->setProperty ("host", copy.host != 0);
    capture->setProperty ("start", copy.start);
    capture->setProperty ("bpm", copy.bpm);
    capture->setProperty ("events", captureEvents (copy, count));
    send ("capture", capture);
}

void TarovinEditor::timerCallback()
{
    if (! pageReady)
        return;

    // A state the host restored while the window is open reaches the page as a fresh "init".
    if (proc.syncCount.load() != seenSyncCount)
        sendInit();

    auto* tick = new juce::DynamicObject();
    buildTick (*tick);
    // A plain tick matters only as the latest: one the page has not taken yet gives way
    // to the next. One that carries the heard chords must arrive.
    if (tick->hasProperty ("heard"))
        send ("tick", tick);
    else
        sendReplaceable ("tick", tick);

    sendCaptureIfChanged();
}
