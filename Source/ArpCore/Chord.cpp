/*
 * Turns a list of MIDI notes into a named chord with root, tones and scale. Detection reduces the
 * notes to pitch classes, tries each class as the root, starting from the lowest note's, and looks
 * the resulting intervals up in the quality table. A match takes its tones from the table and its
 * scale from the quality text; when the root is not the bass, the tones are then revoiced as an
 * inversion. If nothing matches, the played spacing itself becomes the tones. No state is kept
 * between calls.
 */
#include "ArpCore/Chord.h"

#include "ArpCore/PitchMath.h"

#include <algorithm>
#include <cstring>

namespace arp
{

namespace
{
bool startsWith (const char* text, const char* prefix)
{
    return std::strncmp (text, prefix, std::strlen (prefix)) == 0;
}

bool contains (const char* text, const char* part) { return std::strstr (text, part) != nullptr; }

uint32_t qualityMask (const Quality& q)
{
    // Folding to one octave makes the spread irrelevant: the 14 in "9" sets bit 2, so a ninth
    // played right beside the root matches too.
    uint32_t mask = 0;
    for (int i = 0; i < q.toneCount; ++i)
        mask |= 1u << pitchClass (q.tones[i]);
    return mask;
}

void sortUniqueTones (Chord& chord)
{
    int n = usedToneCount (chord);
    // std::unique drops only neighbouring repeats, so the sort must come first.
    std::sort (chord.tones, chord.tones + n);
    n = (int) (std::unique (chord.tones, chord.tones + n) - chord.tones);
    for (int i = n; i < maxChordTones; ++i)
        chord.tones[i] = 0;
    chord.toneCount = n;
}

void setScale (Chord& chord, const Scale& scale)
{
    std::copy (scale.begin(), scale.end(), chord.scale);
    chord.scaleCount = chordScaleSize;
}
} // namespace

void setName (Chord& chord, const char* rootText, const char* qualityText, const char* bassText)
{
    int len = 0;
    auto append = [&] (const char* text)
    {
        for (; text != nullptr && *text != 0 && len < maxNameLength; ++text)
            chord.name[len++] = *text;
    };

    append (rootText);
    append (qualityText);
    // The slash needs one free place; when root and quality already fill all 15, slash and bass
    // are both left out.
    if (bassText != nullptr && len <= maxNameLength - 1)
    {
        chord.name[len++] = '/';
        append (bassText);
    }
    std::fill (chord.name + len, chord.name + maxNameLength + 1, '\0');
}

const Scale& scaleFor (const char* q)
{
    if (q == nullptr)
        q = "";
    // These names are tested before the "m" prefix below, which would otherwise claim "m7b5" and
    // "mmaj7" and give them DOR because of their "7".
    if (std::strcmp (q, "m7b5") == 0 || startsWith (q, "dim"))
        return LOC;
    if (std::strcmp (q, "mmaj7") == 0)
        return HARM;
    if (std::strcmp (q, "7") == 0 || std::strcmp (q, "9") == 0)
        return MIX;
    if (startsWith (q, "m") && ! startsWith (q, "maj"))
        return (contains (q, "7") || contains (q, "9") || contains (q, "11")) ? DOR : AEO;
    return contains (q, "sus") ? MIX : ION;
}

void applyBass (Chord& chord, int32_t bassPitchClass)
{
    const int32_t b = pitchClass ((int64_t) bassPitchClass - chord.root);
    int n = usedToneCount (chord);

    bool bassIsTone = false;
    for (int i = 0; i < n; ++i)
        bassIsTone = bassIsTone || pitchClass (chord.tones[i]) == b;

    // For C over E, b is 4: the 0 rises to 12 and {0, 4, 7} becomes {4, 7, 12}.
    for (int i = 0; i < n; ++i)
        if (chord.tones[i] < b)
            chord.tones[i] += 12;

    if (! bassIsTone && n < maxChordTones)
        chord.tones[n++] = b;

    // Must be stored before the sort, which reads its range from the chord.
    chord.toneCount = n;
    sortUniqueTones (chord);
}

Chord detectChord (const int32_t* notes, int count)
{
    Chord chord;
    if (notes == nullptr || count <= 0)
        return chord;

    const int n = std::min (count, maxChordNotes);
    int32_t sorted[maxChordNotes];
    for (int i = 0; i < n; ++i)
        sorted[i] = (int32_t) clamp64 (notes[i], 0, 127);
    std::sort (sorted, sorted + n);

    // Distinct pitch classes in order of first appearance, lowest first: the bass leads.
    int32_t classes[12];
    int classCount = 0;
    uint32_t seen = 0;
    for (int i = 0; i < n; ++i)
    {
        const int32_t pc = sorted[i] % 12;
        if (! hasClass (seen, pc))
        {
            seen |= 1u << pc;
            classes[classCount++] = pc;
        }
    }
    const int32_t bass = classes[0];

    // Order settles ambiguous sets: 60 64 67 69 has C lowest and gives C6, while 57 60 64 67 has
    // the same classes with A lowest and gives Am7.
    for (int c = 0; c < classCount; ++c)
    {
        const int32_t root = classes[c];
        uint32_t intervals = 0;
        for (int i = 0; i < classCount; ++i)
            intervals |= 1u << pitchClass (classes[i] - root);

        for (const Quality& q : QUALS)
        {
            if (qualityMask (q) != intervals)
                continue;

            chord.valid = true;
            chord.root = root;
            chord.toneCount = q.toneCount;
            std::copy (q.tones, q.tones + q.toneCount, chord.tones);
            setScale (chord, scaleFor (q.text));
            if (root == bass)
            {
                setName (chord, NAMES[root], q.text, nullptr);
            }
            else
            {
                setName (chord, NAMES[root], q.text, NAMES[bass]);
                applyBass (chord, bass);
            }
            return chord;
        }
    }

    // No quality fits: play the notes as they lie above the bass, within two octaves.
    chord.valid = true;
    chord.root = bass;
    int toneCount = 0;
    // The notes are sorted, so comparing with the last stored distance catches every repeat. 60 67
    // 72 gives tones 0, 7, 12 and the name "C?".
    for (int i = 0; i < n && toneCount < maxChordTones; ++i)
    {
        const int32_t d = sorted[i] - sorted[0];
        if (d <= 23 && (toneCount == 0 || chord.tones[toneCount - 1] != d))
            chord.tones[toneCount++] = d;
    }
    chord.toneCount = toneCount;
    setScale (chord, ION);
    setName (chord, NAMES[bass], "?", nullptr);
    return chord;
}

uint32_t pitchClassMask (const Chord& chord)
{
    uint32_t mask = 0;
    const int n = usedToneCount (chord);
    for (int i = 0; i < n; ++i)
        mask |= 1u << pitchClass ((int64_t) chord.root + chord.tones[i]);
    return mask;
}

bool sameChord (const Chord& a, const Chord& b)
{
    // Tones are compared in stored order, so an inversion counts as different: C holds {0, 4, 7},
    // C/E holds {4, 7, 12}.
    if (a.valid != b.valid || a.root != b.root || a.toneCount != b.toneCount)
        return false;
    const int n = usedToneCount (a);
    return std::equal (a.tones, a.tones + n, b.tones);
}

} // namespace arp
