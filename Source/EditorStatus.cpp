/*
 * Builds what the page is told about the processor: a full "init" message and a smaller "tick" on
 * each timer call. timerCallback stays silent until the page is ready, repeats the init when the
 * processor's sync count has moved, then sends the tick. seenSyncCount and seenHeardChanges
 * remember what the page last got, so the interface text and the heard text are not sent every
 * time.
 */
#include "PluginEditor.h"

namespace
{
// The build's date and time as the compiler gives them: "Mmm dd yyyy hh:mm:ss", the
// day right-aligned in two characters.
juce::String buildStamp()
{
    return juce::String (__DATE__) + " " + __TIME__;
}

// Lists the set bits of a 128-bit note set in rising order. Notes 0 to 63 sit in low and 64 to 127
// in high: note 60 is bit 60 of low, note 67 is bit 3 of high. Masking with 63 keeps the shift
// below 64, beyond which it would be undefined.
juce::var noteList (uint64_t low, uint64_t high)
{
    juce::Array<juce::var> notes;
    for (int i = 0; i < 128; ++i)
        if ((((i < 64) ? low : high) >> (i & 63)) & 1u)
            notes.add (i);
    return notes;
}

// The values are loaded one by one, so a set can mix two moments if the processor writes in
// between. The returned var takes ownership of the object.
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
    for (auto& bin : p.scGroove)
        groove.add ((double) bin.load());
    sc->setProperty ("groove", groove);
    return sc;
}
} // namespace

void TarovinEditor::send (const juce::String& type, juce::DynamicObject* payload)
{
    juce::var message (payload); // owns the payload from here on, sent or not
    // Set last, so a "type" already in the payload is replaced. The raw pointer is still valid
    // here because message holds a reference.
    payload->setProperty ("type", type);
    if (browser != nullptr)
        browser->emitEventIfBrowserIsVisible ("toUi", message);
}

void TarovinEditor::sendInit()
{
    // Read before the state it stands for: a change while the message is being built leaves the
    // counts unequal, and the next timer call sends a new init. Read afterwards, that change could
    // be missed.
    seenSyncCount = proc.syncCount.load();

    juce::String uiText;
    {
        // The lock covers only the copy of the text, so whoever else needs the strings does not
        // wait while the message is built and sent.
        std::lock_guard<PiRecursiveMutex> lock (proc.stringsLock);
        uiText = juce::String::fromUTF8 (proc.uiJson.data(), (int) proc.uiJson.size());
    }

    auto* init = new juce::DynamicObject();
    init->setProperty ("ui", uiText);
    init->setProperty ("version", edition::version);
    init->setProperty ("build", buildStamp());
    init->setProperty ("w", getWidth());
    init->setProperty ("h", getHeight());
    // The user's presets and last settings files join here when their stores arrive.
    init->setProperty ("presets", "[]");
    init->setProperty ("last", juce::String());
    init->setProperty ("lovedDir", juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                                       .getChildFile ("Duskvane").getChildFile ("Tarovin").getChildFile ("Loved")
                                       .getFullPathName());
    init->setProperty ("instrument", edition::isInstrument);
    init->setProperty ("sound", proc.sound.load());
    init->setProperty ("volume", (double) proc.volume.load());
    init->setProperty ("listen", proc.listen.load());
    init->setProperty ("everyBeat", proc.everyBeat.load());
    init->setProperty ("scFix", proc.scFixString());
    init->setProperty ("scSpot", proc.spotFixString());
    init->setProperty ("heard", proc.heardString());
    seenHeardChanges = proc.heardChangeCount.load();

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
    tick.setProperty ("sc", sideChainStatus (proc));
    tick.setProperty ("hb", proc.currentHalf.load());

    // The count is taken before the text. If the text changes between the two, the next tick sends
    // it again instead of losing it.
    const auto heardChanges = proc.heardChangeCount.load();
    if (heardChanges != seenHeardChanges)
    {
        seenHeardChanges = heardChanges;
        tick.setProperty ("heard", proc.heardString());
    }
}

void TarovinEditor::timerCallback()
{
    if (! pageReady)
        return;

    // The init goes out ahead of the tick, so the page has the new state before the values that
    // belong to it. Comparing for inequality also works if the counter wraps or is reset.
    if (proc.syncCount.load() != seenSyncCount)
        sendInit();

    auto* tick = new juce::DynamicObject();
    buildTick (*tick);
    send ("tick", tick);
}
