#include "PluginProcessor.h"
#include "Common/SizeLimits.h"
#include "Common/SyncClamp.h"

#include <algorithm>

// The "sync" hand-over: the page's data object becomes an immutable snapshot plus a
// few atomic settings. All parsing, allocation and deletion happens here, on the
// calling thread; the audio thread only swaps pointers (see PlayDataHandOver).

namespace
{
using syncclamp::nonZero;
using syncclamp::property;
using syncclamp::toInt;

// Ranges of the event fields. The page sends values well inside these; anything
// outside is clamped so the renderer's integer arithmetic (t + off, k modulo the
// tone count, 12 × oct, p + 4 × pass) can never overflow and every note it makes
// lies near the 8-bar cycle.
constexpr int32_t maxTick = arp::ticksPerIdea - 1; // t: a start inside the idea
constexpr int32_t maxOffset = arp::ticksPerIdea;   // off: at most one idea early or late
constexpr int32_t maxLength = arp::ticksPerIdea;   // dur: never longer than the idea
constexpr int32_t maxToneIndex = 512;              // k: far beyond 4 octaves of 25 tones
constexpr int32_t maxOctaves = 10;                 // oct: ±120 semitones, clamped to MIDI later
constexpr int32_t maxPassStep = 12;                // pass: the page sends -1, 0 or 1
constexpr int32_t maxVelocity = 127;               // vel: MIDI velocity
constexpr int32_t lastBar = arp::ideaBars - 1;

const juce::var missing;

const juce::Array<juce::var>* asArray (const juce::var& v) noexcept { return v.isArray() ? v.getArray() : nullptr; }

arp::Ev eventFromRow (const juce::Array<juce::var>& row)
{
    const auto field = [&row] (int i) -> const juce::var& { return i < row.size() ? row.getReference (i) : missing; };

    arp::Ev e;
    e.t = toInt (field (0), 0, maxTick, 0);
    e.off = toInt (field (1), -maxOffset, maxOffset, 0);
    e.dur = toInt (field (2), 0, maxLength, 0);
    e.k = toInt (field (3), -maxToneIndex, maxToneIndex, 0);
    e.oct = toInt (field (4), -maxOctaves, maxOctaves, 0);
    e.vel = toInt (field (5), 0, maxVelocity, 100);
    e.ghost = nonZero (field (6));
    e.pass = toInt (field (7), -maxPassStep, maxPassStep, 0);
    e.resolve = nonZero (field (8));
    e.ant = nonZero (field (9));
    e.bar = toInt (field (10), 0, lastBar, 0);

    // Short rows of 11 or 12 numbers leave the later flags false.
    const auto tri = syncclamp::toInt32 (field (11), 0);
    e.tri = tri != 0;
    e.triFour = tri == 2;
    e.fix = nonZero (field (12));
    return e;
}

/** The page's own note row [tick, dur, pitch, vel]; played as it is, so clamped to what
    the emitter can place inside the cycle. */
arp::Note noteFromRow (const juce::Array<juce::var>& row)
{
    arp::Note n;
    n.tick = toInt (row.getReference (0), 0, maxTick, 0);
    n.dur = toInt (row.getReference (1), 1, maxLength, 1); // below 2 means 1
    n.pitch = toInt (row.getReference (2), 0, 127, 60);
    n.vel = toInt (row.getReference (3), 0, maxVelocity, 100);
    return n;
}

std::vector<arp::Ev> parseEvents (const juce::var& rows)
{
    std::vector<arp::Ev> events;
    const auto* list = asArray (rows);
    if (list == nullptr)
        return events;

    events.reserve ((size_t) juce::jmin (list->size(), arp::maxEventsPerList));
    for (const auto& element : *list)
    {
        const auto* row = asArray (element);
        if (row == nullptr || row->size() < 11)
            continue;
        // Every row is read, but only the first 2048 are kept: the audio thread works
        // through each list in every block.
        auto e = eventFromRow (*row);
        if ((int) events.size() < arp::maxEventsPerList)
            events.push_back (e);
    }
    return events;
}

std::vector<arp::Note> parseNotes (const juce::var& rows)
{
    std::vector<arp::Note> notes;
    const auto* list = asArray (rows);
    if (list == nullptr)
        return notes;

    notes.reserve ((size_t) juce::jmin (list->size(), arp::maxEventsPerList));
    for (const auto& element : *list)
    {
        const auto* row = asArray (element);
        if (row == nullptr || row->size() < 4)
            continue;
        // Played on the audio thread as they are, so capped like the event lists.
        if ((int) notes.size() >= arp::maxEventsPerList)
            break;
        notes.push_back (noteFromRow (*row));
    }
    return notes;
}

std::unique_ptr<PlayData> buildPlayData (const juce::var& data)
{
    auto snapshot = std::make_unique<PlayData>();

    const auto slotList = property (data, "slots", missing);
    if (const auto* slots = asArray (slotList))
    {
        const int count = juce::jmin (PlayData::numSlots, slots->size());
        for (int i = 0; i < count; ++i)
        {
            const auto& slot = slots->getReference (i); // not an object: every field defaults
            snapshot->ev[(size_t) i] = parseEvents (property (slot, "ev", missing));
            snapshot->prog[(size_t) i] = parseNotes (property (slot, "prog", missing));
            snapshot->range[(size_t) i] = toInt (property (slot, "range", 2), 1, 4, 2);
            snapshot->vl[(size_t) i] = nonZero (property (slot, "vl", 0));
            snapshot->ev2[(size_t) i] = parseEvents (property (slot, "ev2", missing));
            snapshot->range2[(size_t) i] = toInt (property (slot, "range2", 2), 1, 4, 2);
            snapshot->shift[(size_t) i] = toInt (property (slot, "shift", 0), -24, 24, 0);
        }
    }

    snapshot->anchor = toInt (property (data, "anchor", 0), 0, INT32_MAX, 0);
    return snapshot;
}

/** "ui" as text. An object or array there is not the page's state string, so it reads
    as empty rather than as JUCE's "Object 0x…" description. */
juce::String uiText (const juce::var& data)
{
    const auto ui = property (data, "ui", missing);
    if (ui.isObject() || ui.isArray() || ui.isVoid() || ui.isUndefined())
        return {};
    return ui.toString();
}
} // namespace

bool TarovinProcessor::applySync (const juce::var& message)
{
    // Anything but an object carries no field, so it is the empty message: stored as
    // "{}", a state restores to the very same defaults (null or an array would not).
    const auto data = message.getDynamicObject() != nullptr ? message : juce::var (new juce::DynamicObject());

    // What the state would store: more than that is neither played nor kept.
    auto wholeMessage = juce::JSON::toString (data, true).toStdString();
    if (wholeMessage.size() > sizelimits::maxSyncBytes)
        return false;

    const std::lock_guard<PiRecursiveMutex> syncGuard (syncLock);

    auto fresh = buildPlayData (data);
    keyOverride.exchange (toInt (property (data, "keyOverride", 0), 0, 4095, 0));
    playData.handOver (std::move (fresh));

    const auto ui = uiText (data);
    const auto mode = property (data, "mode", "follow").toString();

    playing.exchange (toInt (property (data, "playing", 0), 0, PlayData::numSlots - 1, 0));
    pageNotesMode.exchange (mode == "prog" || mode == "cap" ? 1 : 0);

    // Latch starts off for a state written before the page moved its stored settings
    // to that rule; such a page never wrote the marker.
    const bool latchAsked = syncclamp::toBool (property (data, "latch", false));
    latch.exchange (latchAsked && ui.contains ("\"f102\":true") ? 1 : 0);

    thru.exchange (syncclamp::toBool (property (data, "thru", false)) ? 1 : 0);
    thruLevel.exchange (syncclamp::toFloat (property (data, "thruLevel", 1.0), 0.05f, 1.0f, 1.0f));
    syncAudition.exchange (syncclamp::toBool (property (data, "syncAudition", true)) ? 1 : 0);

    auto uiUtf8 = ui.toStdString();
    {
        const std::lock_guard<PiRecursiveMutex> stringsGuard (stringsLock);
        uiJson.swap (uiUtf8);
        syncJson.swap (wholeMessage);
    }
    // The old strings are released here, outside stringsLock.
    return true;
}

TarovinProcessor::AppliedSettings TarovinProcessor::appliedSettings() const noexcept
{
    AppliedSettings s;
    s.playing = playing.load();
    s.keyOverride = keyOverride.load();
    s.pageNotesMode = pageNotesMode.load();
    s.latch = latch.load();
    s.thru = thru.load();
    s.syncAudition = syncAudition.load();
    s.thruLevel = thruLevel.load();
    return s;
}

void TarovinProcessor::setUiChord (const juce::Array<juce::var>& notes)
{
    uint64_t low = 0, high = 0;

    for (const auto& element : notes)
    {
        const auto d = syncclamp::toDouble (element, -1.0);
        if (! (d > -1.0 && d < 128.0))
            continue;
        const auto n = (int) d;
        if (n < 64)
            low |= uint64_t { 1 } << n;
        else
            high |= uint64_t { 1 } << (n - 64);
    }

    uiChord[0].exchange (low);
    uiChord[1].exchange (high);
}
