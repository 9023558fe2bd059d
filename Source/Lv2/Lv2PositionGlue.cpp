// LV2 glue around JUCE's own LV2 entry point: JUCE 7's wrapper takes the musical position
// only from time:beat and forgets it after each block, while hosts such as Ardour announce
// time:bar and time:barBeat, and only when the transport changes. The glue reads each
// time:Position before JUCE does and keeps the host's grid in a PositionTracker, which the
// processor uses as its play head.
//
// JUCE's entry point is compiled under another name for this (see TarovinPlugin.cmake);
// this file exports the one the host looks up and hands every call on to JUCE's.

#include "Processor/PositionTracker.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#undef lv2_descriptor

namespace
{
// JUCE numbers the audio ports first, then the atom input: the instrument has two
// side-chain inputs and two outputs, the MIDI effect no audio.
constexpr uint32_t sequenceInputPort = TAROVIN_INSTRUMENT ? 4 : 0;

struct Urids
{
    LV2_URID object = 0, blank = 0, intType = 0, longType = 0, floatType = 0, doubleType = 0;
    LV2_URID position = 0, frame = 0, speed = 0, bar = 0, barBeat = 0, beat = 0, beatUnit = 0, beatsPerBar = 0,
             beatsPerMinute = 0;

    explicit Urids (const LV2_URID_Map& map)
    {
        const auto id = [&] (const char* uri) { return map.map (map.handle, uri); };
        object = id (LV2_ATOM__Object);
        blank = id (LV2_ATOM__Blank);
        intType = id (LV2_ATOM__Int);
        longType = id (LV2_ATOM__Long);
        floatType = id (LV2_ATOM__Float);
        doubleType = id (LV2_ATOM__Double);
        position = id (LV2_TIME__Position);
        frame = id (LV2_TIME__frame);
        speed = id (LV2_TIME__speed);
        bar = id (LV2_TIME__bar);
        barBeat = id (LV2_TIME__barBeat);
        beat = id (LV2_TIME__beat);
        beatUnit = id (LV2_TIME__beatUnit);
        beatsPerBar = id (LV2_TIME__beatsPerBar);
        beatsPerMinute = id (LV2_TIME__beatsPerMinute);
    }

    std::optional<double> number (const LV2_Atom* atom) const noexcept
    {
        if (atom == nullptr)
            return std::nullopt;
        const auto* body = LV2_ATOM_BODY_CONST (atom);
        if (atom->type == intType && atom->size >= sizeof (int32_t))
            return (double) *static_cast<const int32_t*> (body);
        if (atom->type == longType && atom->size >= sizeof (int64_t))
            return (double) *static_cast<const int64_t*> (body);
        if (atom->type == floatType && atom->size >= sizeof (float))
            return (double) *static_cast<const float*> (body);
        if (atom->type == doubleType && atom->size >= sizeof (double))
            return *static_cast<const double*> (body);
        return std::nullopt;
    }
};

/** One plug-in instance the glue follows. `handle` is JUCE's; it is set last and
    cleared first, so the audio thread only ever sees a whole entry. */
struct Instance
{
    std::atomic<LV2_Handle> handle { nullptr };
    std::unique_ptr<PositionTracker> tracker;
    std::optional<Urids> urids;
    std::atomic<const LV2_Atom_Sequence*> sequence { nullptr };
};

// Enough for any session; an instance beyond it runs on JUCE's play head alone.
std::array<Instance, 256> instances;
std::mutex instancesLock; // instantiate and cleanup only, never the audio thread

Instance* instanceOf (LV2_Handle handle) noexcept
{
    for (auto& instance : instances)
        if (instance.handle.load (std::memory_order_acquire) == handle)
            return &instance;
    return nullptr;
}

const LV2_Descriptor& juceDescriptor() { return *tarovin_juce_lv2_descriptor (0); }

const LV2_URID_Map* mapFeature (const LV2_Feature* const* features)
{
    for (auto* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*> ((*f)->data);
    return nullptr;
}

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char* bundle, const LV2_Feature* const* features)
{
    const std::lock_guard<std::mutex> lock (instancesLock);

    Instance* slot = nullptr;
    for (auto& instance : instances)
        if (instance.handle.load() == nullptr && instance.tracker == nullptr)
        {
            slot = &instance;
            break;
        }

    const auto* map = mapFeature (features);
    std::unique_ptr<PositionTracker> tracker;
    if (slot != nullptr && map != nullptr)
        tracker = std::make_unique<PositionTracker> (rate);

    // The processor takes the offered tracker when JUCE gives it its play head.
    PositionTracker::offer (tracker.get());
    const auto handle = juceDescriptor().instantiate (&juceDescriptor(), rate, bundle, features);
    const bool taken = PositionTracker::take() == nullptr;

    if (handle == nullptr || tracker == nullptr || ! taken)
        return handle;

    slot->tracker = std::move (tracker);
    slot->urids.emplace (*map);
    slot->sequence.store (nullptr);
    slot->handle.store (handle, std::memory_order_release);
    return handle;
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    if (port == sequenceInputPort)
        if (auto* instance = instanceOf (handle))
            instance->sequence.store (static_cast<const LV2_Atom_Sequence*> (data), std::memory_order_relaxed);
    juceDescriptor().connect_port (handle, port, data);
}

void readPositions (Instance& instance, uint32_t numSamples) noexcept
{
    const auto* sequence = instance.sequence.load (std::memory_order_relaxed);
    if (sequence == nullptr || ! instance.urids.has_value())
        return;
    const auto& u = *instance.urids;

    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != u.object && event->body.type != u.blank)
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != u.position)
            continue;

        const LV2_Atom *frame = nullptr, *speed = nullptr, *bar = nullptr, *barBeat = nullptr, *beat = nullptr,
                       *beatUnit = nullptr, *beatsPerBar = nullptr, *bpm = nullptr;
        LV2_Atom_Object_Query query[] = { { u.frame, &frame },
                                          { u.speed, &speed },
                                          { u.bar, &bar },
                                          { u.barBeat, &barBeat },
                                          { u.beat, &beat },
                                          { u.beatUnit, &beatUnit },
                                          { u.beatsPerBar, &beatsPerBar },
                                          { u.beatsPerMinute, &bpm },
                                          LV2_ATOM_OBJECT_QUERY_END };
        lv2_atom_object_query (object, query);

        PositionTracker::Announcement a;
        if (const auto v = u.number (frame))
            a.frame = (int64_t) *v;
        a.speed = u.number (speed);
        if (const auto v = u.number (bar))
            a.bar = (int64_t) *v;
        a.barBeat = u.number (barBeat);
        a.beat = u.number (beat);
        if (const auto v = u.number (beatUnit))
            a.beatUnit = (int) *v;
        a.beatsPerBar = u.number (beatsPerBar);
        a.beatsPerMinute = u.number (bpm);

        const auto offset = event->time.frames;
        instance.tracker->announce (a, offset > 0 && offset < (int64_t) numSamples ? (int) offset : 0);
    }
}

void run (LV2_Handle handle, uint32_t numSamples)
{
    auto* instance = instanceOf (handle);
    if (instance != nullptr)
        readPositions (*instance, numSamples);

    juceDescriptor().run (handle, numSamples);

    if (instance != nullptr)
        instance->tracker->advance ((int) numSamples);
}

void cleanup (LV2_Handle handle)
{
    const std::lock_guard<std::mutex> lock (instancesLock);
    auto* instance = instanceOf (handle);
    if (instance != nullptr)
        instance->handle.store (nullptr, std::memory_order_release);

    juceDescriptor().cleanup (handle); // the processor, and its use of the tracker, ends here

    if (instance != nullptr)
    {
        instance->tracker.reset();
        instance->urids.reset();
    }
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor = []
    {
        LV2_Descriptor d = juceDescriptor();
        d.instantiate = instantiate;
        d.connect_port = connectPort;
        d.run = run;
        d.cleanup = cleanup;
        return d;
    }();
    return &descriptor;
}
