// Chord decisions: the chord of a half bar from its two beat records, the beat check
// that lets a chord change inside a half bar, and the block's chord source step with
// the heard timeline and the user's fixes.

#include "Listener.h"

#include <cmath>
#include <initializer_list>

namespace listen
{
namespace
{
constexpr float hysteresisMargin = 0.02f;
// The bass is heard as a bass note, not as part of the chord above it, once its lowest
// octave holds this share of the chroma energy.
constexpr float bassPresence = 0.05f;
// Part of the bass's share on a class that is taken for its harmonics on the fifth above.
constexpr float bassFifthWeight = 0.8f;
// Share of the band energy above the noise floors below which the evidence is noise.
// White noise reaches 0.08 on part of a half bar; chords, even under louder noise, stay above 0.18.
constexpr float noiseShare = 0.12f;
// A seventh that is the previous chord ringing on: from the first beat to the second it falls
// to less than this share of the rise of the chord's other notes...
constexpr float releaseFall = 0.5f;
// ...and in the second beat it is below this share of their mean (a seventh struck late in a
// broken chord falls the other way, and one held with the chord falls as they do).
constexpr float releaseWeak = 0.6f;
// Frames each beat needs before the two can be compared.
constexpr float releaseFrames = 4.0f;

// A chord whose thirds both stay below this share of the mean of its root and fifth has no
// third heard yet: a slow broken chord before its third is struck, or a power chord. Only
// the bright harmonics of the root would name it then (its fifth harmonic lands on the major
// third), so the key gives the third instead.
constexpr float thirdlessShare = 0.25f;

// An inversion is read only over a bass that holds at least this share of the lowest octave...
constexpr float slashBassShare = 0.5f;
// ...and when every note of the chord above it, but the bass, reaches this share of their mean.
constexpr float slashNoteShare = 0.3f;

bool holdsClass (int root, const ChordTemplate& t, int pitchClass) noexcept
{
    bool holds = root == pitchClass;
    for (int i = 0; i < t.intervalCount; ++i)
        holds = holds || (root + t.intervals[i]) % 12 == pitchClass;
    return holds;
}

/** Template index c is a chord with a third that has bass class b as its third or fifth, and
    its other notes are heard in x. */
bool readsOverItsBass (int c, int b, const float* x) noexcept
{
    const int root = c / numTemplates;
    const auto& t = chordTemplates[c % numTemplates];
    if (c % numTemplates > 4 || ((root + t.intervals[0]) % 12 != b && (root + t.intervals[1]) % 12 != b))
        return false;
    int notes[4] = { root, 0, 0, 0 };
    const int count = 1 + t.intervalCount;
    float mean = 0.0f;
    for (int i = 0; i < t.intervalCount; ++i)
        notes[i + 1] = (root + t.intervals[i]) % 12;
    for (int i = 0; i < count; ++i)
        mean += x[notes[i]] / (float) count;
    for (int i = 0; i < count; ++i)
        if (notes[i] != b && x[notes[i]] < slashNoteShare * mean)
            return false;
    return true;
}

constexpr int dominantTemplate = 2, diminishedTemplate = 6;
// Share of the diminished triad's mean that the note a major third below must reach to be
// heard as the root of the seventh chord the triad belongs to.
constexpr float rootlessShare = 0.25f;

/** Neither third of root r reaches thirdlessShare of the mean of its root and fifth. */
bool thirdUnheard (const float* x, int r) noexcept
{
    const float third = x[(r + 3) % 12] > x[(r + 4) % 12] ? x[(r + 3) % 12] : x[(r + 4) % 12];
    return third < thirdlessShare * 0.5f * (x[r] + x[(r + 7) % 12]);
}

/** The third (3 or 4) the key gives a chord on root r, -1 when it gives none: the scale's, and
    in a minor key the major third of its dominant. */
int thirdInKey (int r, const KeyTracker& k, const KeyMask& mask) noexcept
{
    if (k.keyMinor && r == (k.keyRoot + 7) % 12)
        return 4;
    const bool minor = mask.in[(r + 3) % 12], major = mask.in[(r + 4) % 12];
    return minor == major ? -1 : (major ? 4 : 3);
}

/** Evidence of one beat record as the half-bar decision reads it. */
struct BeatEvidence
{
    const float* chroma = nullptr;
    float frames = 0.0f;

    explicit BeatEvidence (const BeatRecord* r) noexcept
    {
        if (r != nullptr)
        {
            chroma = r->usePass ? r->passChroma : r->chroma;
            frames = r->usePass ? r->passFrames : r->frames;
        }
    }
    bool enough() const noexcept { return chroma != nullptr && frames >= releaseFrames; }
    float level (int p) const noexcept { return chroma[p] / frames; }
};

/** The seventh of template t on root r fades over the half bar while its other notes hold:
    a pad or a sustained chord before it still sounding, not a seventh of this chord. */
bool seventhIsARelease (const BeatEvidence& first, const BeatEvidence& second, int r, const ChordTemplate& t) noexcept
{
    if (! t.seventh || ! first.enough() || ! second.enough())
        return false;
    const int third = (r + t.intervals[0]) % 12, fifth = (r + t.intervals[1]) % 12, seventh = (r + t.intervals[2]) % 12;
    const float before = (first.level (r) + first.level (third) + first.level (fifth)) / 3.0f;
    const float after = (second.level (r) + second.level (third) + second.level (fifth)) / 3.0f;
    const float seventhBefore = first.level (seventh), seventhAfter = second.level (seventh);
    if (! (before > 0.0f) || ! (seventhBefore > 0.0f))
        return false;
    return seventhAfter * before < releaseFall * seventhBefore * after && seventhAfter < releaseWeak * after;
}

int64_t floorOf (double v) noexcept { return (int64_t) std::floor (v); }
} // namespace

Reading readingOf (int root, int quality, float confidence) noexcept
{
    Reading r;
    if (root < 0 || root > 11 || quality < 0 || quality >= numQualities)
        return r;

    r.root = root;
    r.quality = quality;
    r.confidence = confidence;
    const int base = root + 48; // from C3 upwards
    const bool minorThird = quality == 1 || quality == 4;
    r.notes[0] = base;
    r.notes[1] = base + (minorThird ? 3 : 4);
    r.notes[2] = base + 7;
    r.count = 3;
    if (quality >= 2)
    {
        r.notes[3] = base + (quality == 3 ? 11 : 10);
        r.count = 4;
    }
    return r;
}

Reading readingOfId (int id) noexcept
{
    if (id < 0 || id >= numChordIds)
        return Reading();
    return readingOf (id / numQualities, id % numQualities, 1.0f);
}

void Listener::PlayedChord::addTo (uint64_t (&bits)[2]) const noexcept
{
    for (int i = 0; i < reading.count && i < 4; ++i)
    {
        int note = reading.notes[i];
        note = note < 0 ? 0 : (note > 127 ? 127 : note);
        bits[note >> 6] |= uint64_t (1) << (note & 63);
    }
}

Reading Listener::readHalf (int64_t h, int v) noexcept
{
    const BeatRecord* first = &beats[wrap (2 * h, numBeatRecords)];
    const BeatRecord* second = &beats[wrap (2 * h + 1, numBeatRecords)];
    if (first->beat != 2 * h)
        first = nullptr;
    if (second->beat != 2 * h + 1)
        second = nullptr;
    // A first beat that found other music this pass outranks a second beat not yet replayed.
    if (first != nullptr && second != nullptr && (first->changed || first->usePass)
        && ! (second->lastUpdate >= first->lastUpdate))
        second = nullptr;

    float chromaSum[12] = {}, bass[12] = {}, middleSum[12] = {};
    float frames = 0.0f, tonal = 0.0f, raw = 0.0f;
    for (const BeatRecord* r : { first, second })
    {
        if (r == nullptr)
            continue;
        const bool pass = r->usePass;
        for (int p = 0; p < 12; ++p)
        {
            chromaSum[p] += pass ? r->passChroma[p] : r->chroma[p];
            middleSum[p] += pass ? r->passMiddle[p] : r->middle[p];
            bass[p] += r->bass[p];
        }
        frames += pass ? r->passFrames : r->frames;
        tonal += pass ? r->passTonal : r->tonal;
        raw += pass ? r->passRaw : r->raw;
    }

    float x[12], middle[12], energy = 0.0f;
    const float divisor = frames > 1.0f ? frames : 1.0f;
    for (int p = 0; p < 12; ++p)
    {
        x[p] = chromaSum[p] / divisor;
        middle[p] = middleSum[p] / divisor;
        energy += x[p];
    }

    peak = energy > peak ? energy : peak;

    if (! (frames > 0.0f) || ! (energy > 0.0f) || energy < 0.08f * peak || (raw > 0.0f && tonal / raw < noiseShare))
        return Reading();

    // Every bass note sounds its third harmonic, the fifth above it, often louder than itself.
    // That class counts only for the part the bass does not explain, estimated from the
    // bass's share on the note a fifth below; otherwise a chord over its third or fifth reads
    // as the chord built on the bass (G/B as Bm, Em/B as Gmaj7) or gains a seventh (C/E as
    // Cmaj7). A fifth of it stays, so a chord over its root keeps some of its own fifth.
    float fit[12], own[12];
    float bassTotal = 0.0f;
    for (int p = 0; p < 12; ++p)
        bassTotal += bass[p];
    const bool bassHeard = bassTotal > 0.0f && bassTotal / divisor >= bassPresence * energy;
    for (int q = 0; q < 12; ++q)
    {
        const float fifthOfBass = bassHeard ? bassFifthWeight * bass[(q + 5) % 12] / bassTotal : 0.0f;
        own[q] = 1.0f - (fifthOfBass < 1.0f ? fifthOfBass : 1.0f);
        fit[q] = x[q] * own[q];
    }

    KeyMask keyMask;
    const KeyMask* key = keyTracker.mask (keyMask) ? &keyMask : nullptr;

    const BeatEvidence firstBeat (first), secondBeat (second);
    int clearBass = -1;
    if (bassHeard)
    {
        int b = 0;
        for (int p = 1; p < 12; ++p)
            b = bass[p] > bass[b] ? p : b;
        clearBass = bass[b] >= slashBassShare * bassTotal ? b : -1;
    }
    int keyThird[12];
    for (int r = 0; r < 12; ++r)
        keyThird[r] = key != nullptr ? thirdInKey (r, keyTracker, *key) : -1;
    const auto scoreAll = [&] (const float* chroma, const float* ownShare, float* out) noexcept
    {
        int top = 0;
        for (int i = 0; i < numTemplateIndices; ++i)
        {
            const int r = i / numTemplates, t = i % numTemplates;
            out[i] = score (chroma, r, t, key, bass, middle, ownShare);
            if (out[i] > -1e8f && seventhIsARelease (firstBeat, secondBeat, r, chordTemplates[t]))
                out[i] = impossible;
            if (out[i] > -1e8f && t <= 4 && keyThird[r] >= 0 && chordTemplates[t].intervals[0] != keyThird[r]
                && thirdUnheard (chroma, r))
                out[i] = impossible;
            // A suspended fourth over its fourth in the bass is the bass's own chord with the
            // harmonics of its fifth (A E over A, with B above, is no Esus4).
            if (t == 5 && clearBass >= 0 && (r + 5) % 12 == clearBass)
                out[i] = impossible;
            // Nor one whose fifth is hardly there: a root and its fifth below (D A) with a trace
            // of the fifth's harmonic is no sus4 on the upper note.
            if (t == 5 && x[(r + 7) % 12] < thirdlessShare * 0.5f * (x[r] + x[(r + 5) % 12]))
                out[i] = impossible;
            if (out[i] > out[top])
                top = i;
        }
        return top;
    };
    float s[numTemplateIndices];
    int best = scoreAll (fit, own, s);
    if (s[best] <= -1e8f)
        return Reading();

    // An inversion: a bass below the chord sounds its fifth above as a harmonic, strong enough
    // to build a chord on the bass with it (G/B as Bm, C/G as Gsus4). When the best chord uses
    // that class, the chord read without it that stands on the bass as its third or fifth is
    // the chord of the upper notes. A major triad on its own bass keeps its fifth (C6 stays C).
    if (clearBass >= 0)
    {
        const int b = clearBass;
        const int bassFifth = (b + 7) % 12, bestRoot = best / numTemplates, bestTemplate = best % numTemplates;
        const bool majorOnItsBass = bestTemplate == 0 && bestRoot == b;
        if (! majorOnItsBass && holdsClass (bestRoot, chordTemplates[bestTemplate], bassFifth))
        {
            float upper[12], upperOwn[12], t[numTemplateIndices];
            for (int p = 0; p < 12; ++p)
            {
                upper[p] = p == bassFifth ? 0.0f : fit[p];
                upperOwn[p] = p == bassFifth ? 0.0f : own[p];
            }
            const int slash = scoreAll (upper, upperOwn, t);
            if (t[slash] > -1e8f && readsOverItsBass (slash, b, fit))
            {
                best = slash;
                for (int i = 0; i < numTemplateIndices; ++i)
                    s[i] = t[i];
            }
        }
    }

    // A diminished triad over the note a major third below it is that note's seventh chord
    // (F# A C with D: D7 over F#), whose root may sound late or soft in a broken chord; the
    // seventh template's root check alone would leave the diminished triad.
    if (best % numTemplates == diminishedTemplate)
    {
        const int r = best / numTemplates, dominant = (r + 8) % 12;
        const float triadMean = (fit[r] + fit[(r + 3) % 12] + fit[(r + 6) % 12]) / 3.0f;
        if (fit[dominant] >= rootlessShare * triadMean)
        {
            const int seventh = dominant * numTemplates + dominantTemplate;
            s[seventh] = s[best];
            best = seventh;
        }
    }

    int chosen = best;
    const HalfRecord& before = halves[wrap (h - 1, numHalfRecords)];
    if (before.half == h - 1 && before.templateIndex >= 0 && before.templateIndex < numTemplateIndices)
    {
        const int p = before.templateIndex;
        if (s[p] >= s[best] - hysteresisMargin || before.energy * 0.3f > energy)
            chosen = p;
    }

    HalfRecord& record = halves[wrap (h, numHalfRecords)];
    if (record.half != h)
        record.reading = Reading();
    record.half = h;
    record.templateIndex = chosen;
    record.energy = energy;

    const int root = chosen / numTemplates, templateNumber = chosen % numTemplates;
    float other = impossible;
    for (int j = 0; j < numTemplateIndices; ++j)
    {
        const bool sameReading = j / numTemplates == root
                                 && chordTemplates[j % numTemplates].family == chordTemplates[templateNumber].family;
        if (! sameReading && s[j] > other)
            other = s[j];
    }

    int readRoot = root, readQuality = chordTemplates[templateNumber].reportedQuality;
    float confidence = confidenceOfLead (s[chosen] - other);

    // Beat check: a whole beat that plainly holds another triad changes the chord there.
    if (v >= 0 && templateNumber <= 4)
    {
        const int64_t beatNumber = 2 * h + (v > 0 ? 1 : 0);
        const BeatRecord& q = beats[wrap (beatNumber, numBeatRecords)];
        const float wholeBeat = (float) (0.8 * (60.0 / tempo) * decimatedRate / hopSize);
        if (q.beat == beatNumber && ! q.usePass && q.frames >= wholeBeat)
        {
            float y[12], sum = 0.0f;
            const float qFrames = q.frames > 1.0f ? q.frames : 1.0f;
            for (int p = 0; p < 12; ++p)
            {
                y[p] = q.chroma[p] / qFrames;
                sum += y[p];
            }

            if (sum >= 0.15f * peak)
            {
                float u[24];
                int top = 0;
                for (int j = 0; j < 24; ++j)
                {
                    u[j] = score (y, j / 2, j % 2, key, nullptr);
                    if (u[j] > u[top])
                        top = j;
                }

                const int ownMinor = minorness (templateNumber);
                if (top / 2 != root || top % 2 != ownMinor)
                {
                    float rival = impossible;
                    for (int j = 0; j < 24; ++j)
                        if (j != top && u[j] > rival)
                            rival = u[j];
                    const float own = score (y, root, ownMinor, key, nullptr);
                    const float lead = everyBeat ? 0.15f : 0.5f;
                    const float needed = everyBeat ? 0.75f : 0.97f;
                    const float beatConfidence = confidenceOfLead (u[top] - rival);
                    if (u[top] - own > lead && beatConfidence >= needed)
                    {
                        readRoot = top / 2;
                        readQuality = top % 2;
                        confidence = beatConfidence;
                    }
                }
            }
        }
    }

    const Reading reading = readingOf (readRoot, readQuality, confidence);
    if (v <= 0)
        record.reading = reading;
    return reading;
}

Listener::PlayedChord Listener::chordSource (const PlayPosition& at, const SharedFields& s) noexcept
{
    PlayedChord out;
    if (! s.complete())
        return out;

    constexpr auto relaxed = std::memory_order_relaxed;
    constexpr double tickLimit = 1e12; // far beyond any song; keeps the half numbers exact
    const bool positioned = at.known && std::isfinite (at.tick);
    const double tick =
        positioned ? (at.tick < -tickLimit ? -tickLimit : (at.tick > tickLimit ? tickLimit : at.tick)) : 0.0;

    Reading heardReading;
    int64_t half = -1;
    if (positioned)
    {
        const double beatPosition = tick / ticksPerBeat;
        const int64_t h = floorOf (beatPosition / 2.0);
        const int v = (int) (floorOf (beatPosition) - 2 * h);
        heardReading = readHalf (h, v);
        for (int back = 1; back <= 8 && ! heardReading.hasRoot(); ++back)
        {
            const HalfRecord& earlier = halves[wrap (h - back, numHalfRecords)];
            if (earlier.half == h - back && earlier.reading.hasRoot())
                heardReading = earlier.reading;
        }
        half = floorOf (tick / ticksPerHalf);
    }
    else
    {
        heardReading = current;
    }

    const int id = heardReading.id();
    // Before the song's start there is no half bar to show.
    const int published = ! positioned || half < 0 ? -1 : (half > 2147483647 ? 2147483647 : (int) half);
    s.currentHalf->store (published, relaxed);

    const bool onTimeline = positioned && half >= 0 && half < numHalfBars;
    if (onTimeline && tick - (double) half * ticksPerHalf >= heardWriteOffset && half != *s.lastHeardHalf)
    {
        const int generation = s.heardGeneration->load (relaxed);
        if (s.heard[half].load (relaxed) != id || s.heardGen[half].load (relaxed) != generation)
        {
            s.heard[half].store (id, relaxed);
            s.heardGen[half].store (generation, relaxed);
            s.heardChangeCount->fetch_add (1, relaxed);
        }
        *s.lastHeardHalf = (int) half;
    }

    Reading play = heardReading;
    const int spot = onTimeline ? s.spotFix[half].load (relaxed) : -1;
    if (spot >= 0 && spot < numChordIds)
    {
        play = readingOfId (spot);
    }
    else if (spot != playAsHeard && id >= 0)
    {
        const int fix = s.scFix[id].load (relaxed);
        if (fix >= 0 && fix < numChordIds)
            play = readingOfId (fix);
    }

    out.heardId = id;
    out.playedId = play.id();
    out.half = published;
    out.reading = play;
    return out;
}

} // namespace listen
