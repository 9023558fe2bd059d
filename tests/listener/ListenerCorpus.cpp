/*
 * Turns a text corpus of chord progressions into audio, plays it to the listener and scores what
 * was heard. readCorpus parses the pieces, renderedPiece writes each one as MIDI, has fluidsynth
 * render it and keeps the result in a cache, hearPiece runs the listener over the samples, and
 * corpusTable sums up the hearings through CorpusTally. The half bar of two beats is the unit
 * throughout: one chord, one truth and one heard id each. Chord ids are root * 5 + quality, with
 * the qualities ordered major, m, 7, maj7, m7; parsing, naming and scoring must agree on that
 * order.
 */
#include "ListenerCorpus.h"

#include "ListenerTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn so that fluidsynth inherits this process's environment.
extern char** environ;

namespace listentest
{
namespace
{
constexpr double corpusRate = 48000.0;
constexpr int ticksPerBeat = 480;
// Must stay two beats: the strum, bass and drum patterns and the music length in renderedPiece
// count on it.
constexpr int ticksPerHalf = 960;
constexpr double trackLevel = 0.1;  // RMS of the music fed to the listener
constexpr double tailSeconds = 2.0; // release, reverb, and the host's second of latency
const char* const soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// A small xorshift generator, used instead of a random device so that a seed gives the same
// sequence on every run.
struct Rng
{
    uint32_t state;
    // The added 1 gives seed 0 a state of 1; from a state of 0 xorshift would return 0 for ever.
    explicit Rng (uint32_t seed)
        : state (seed * 2654435761u + 1u)
    {
    }
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24, so the result is at
    // least 0 and below 1.
    float uniform() { return (float) (next() >> 8) / 16777216.0f; }
    // Both ends are included: between (0, 6) takes next() modulo 7. hi must not be below lo.
    int between (int lo, int hi) { return lo + (int) (next() % (uint32_t) (hi - lo + 1)); }
};

// Hashes byte by byte. The result seeds the performance and the noise and names the cached
// renders, so changing it alters the audio of the corpus.
uint64_t fnv1a (const void* data, size_t size, uint64_t h = 1469598103934665603ull)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// Strips "\r" as well, because getline leaves it at the end of lines in files with CRLF endings.
std::string trim (const std::string& s)
{
    const auto from = s.find_first_not_of (" \t\r");
    if (from == std::string::npos)
        return "";
    return s.substr (from, s.find_last_not_of (" \t\r") - from + 1);
}

// Bar lines are dropped only when they stand alone between blanks: "C Am | F G" gives four tokens,
// while "C|" stays one token and later fails as a chord.
std::vector<std::string> chordTokens (const std::string& line)
{
    std::vector<std::string> tokens;
    std::istringstream in (line);
    std::string token;
    while (in >> token)
        if (token != "|")
            tokens.push_back (token);
    return tokens;
}

/** A note name at the front of text ("F#", "Bb", "C"): its pitch class, or -1. */
int notePrefix (const std::string& text, size_t& used)
{
    static const int letters[7] = { 9, 11, 0, 2, 4, 5, 7 }; // A..G
    if (text.empty() || text[0] < 'A' || text[0] > 'G')
        return -1;
    int pc = letters[text[0] - 'A'];
    used = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b'))
    {
        // A flat adds 11 rather than taking 1 away, so the sum stays positive for the modulo: Cb
        // is 0 + 11 = 11, and B# is 11 + 1 = 12, which wraps to 0.
        pc += text[1] == '#' ? 1 : 11;
        used = 2;
    }
    return pc % 12;
}

// Splits a chord as it is played into root, kind and optional slash bass: "G7/B" gives root 7, the
// intervals of "7" and bass 11. A false return can leave chord partly filled, so the caller must
// drop it.
bool parsePlayed (const std::string& token, CorpusChord& chord)
{
    static const std::pair<const char*, std::vector<int>> kinds[] = {
        { "maj7", { 0, 4, 7, 11 } }, { "m7", { 0, 3, 7, 10 } }, { "sus4", { 0, 5, 7 } },
        { "dim", { 0, 3, 6 } },      { "aug", { 0, 4, 8 } },    { "7", { 0, 4, 7, 10 } },
        { "6", { 0, 4, 7, 9 } },     { "m", { 0, 3, 7 } },      { "", { 0, 4, 7 } },
    };
    size_t used = 0;
    const int root = notePrefix (token, used);
    if (root < 0)
        return false;
    const auto slash = token.find ('/');
    const std::string kind = token.substr (used, (slash == std::string::npos ? token.size() : slash) - used);
    // The whole kind text has to match, so the order of the table does not matter and "m" cannot
    // be taken for the start of "m7".
    const auto found =
        std::find_if (std::begin (kinds), std::end (kinds), [&] (const auto& k) { return kind == k.first; });
    if (found == std::end (kinds))
        return false;

    chord.played = token;
    chord.root = root;
    chord.intervals = found->second;
    chord.bass = root;
    // Only major and minor triads count here. sus4, dim and aug stay out of the tally of triads
    // heard as sevenths.
    chord.plainTriad = kind.empty() || kind == "m";
    if (slash != std::string::npos)
    {
        size_t bassUsed = 0;
        chord.bass = notePrefix (token.substr (slash + 1), bassUsed);
        // Text left over after the bass note is an error: in "C/E7" the slash is at 1 and one
        // character is used, which reaches 3 of 4.
        if (chord.bass < 0 || slash + 1 + bassUsed != token.size())
            return false;
    }
    return true;
}

// Gives the id the listener is expected to report, 0 to 59, or -1. "F#m7" is 6 * 5 + 4 = 34. Only
// the five qualities are accepted, so a slash chord or a sus4 must be given a truth from among
// them.
int parseTruth (const std::string& token)
{
    static const char* const qualities[5] = { "", "m", "7", "maj7", "m7" };
    size_t used = 0;
    const int root = notePrefix (token, used);
    if (root < 0)
        return -1;
    for (int q = 0; q < 5; ++q)
        if (token.substr (used) == qualities[q])
            return root * 5 + q;
    return -1;
}

//==============================================================================
// MIDI.

struct MidiEvent
{
    // Absolute time from the start of the piece; midiFileOf turns it into deltas after sorting.
    int64_t tick;
    int order; // note-offs before note-ons on the same tick
    uint8_t bytes[3];
    // Bytes really written: 2 for a program change, whose third byte is only filler, and 3 for a
    // note.
    int size;
};

void noteEvents (std::vector<MidiEvent>& out, int channel, int note, int velocity, int64_t on, int64_t off)
{
    // Offs sort before ons on the same tick, so a note of no length would be released before it
    // starts and then hang.
    if (off <= on)
        off = on + 1;
    // A note-on with velocity 0 means note-off in MIDI, hence the lower limit of 1.
    out.push_back (
        { on, 1, { (uint8_t) (0x90 | channel), (uint8_t) note, (uint8_t) std::clamp (velocity, 1, 127) }, 3 });
    out.push_back ({ off, 0, { (uint8_t) (0x80 | channel), (uint8_t) note, 0 }, 3 });
}

// General MIDI programs counted from 0, where 24 to 31 are the guitars.
bool isGuitar (int program) { return program >= 24 && program <= 31; }

/** Chord tones from the lowest note up, as a player of the instrument would stack them. */
std::vector<int> voicing (const CorpusChord& chord, int program)
{
    std::vector<int> fromBass; // intervals above the bass, the bass first
    // Measures each chord tone from the bass instead of the root. C/E has root 0 and bass 4, so 0,
    // 4, 7 become 8, 0, 3, and sorting gives 0, 3, 8.
    for (int interval : chord.intervals)
        fromBass.push_back (((chord.root + interval - chord.bass) % 12 + 12) % 12);
    // A bass outside the chord is added as a tone of its own. C/D becomes 0, 2, 5, 10, four tones,
    // and so takes the four-note stacking below.
    if (std::find (fromBass.begin(), fromBass.end(), 0) == fromBass.end())
        fromBass.push_back (0);
    std::sort (fromBass.begin(), fromBass.end());

    const int lowest = isGuitar (program) ? 40 : 48;
    // Puts the bass within the octave starting at lowest. For G on a guitar, (7 - 40) % 12 is -9,
    // plus 12 is 3, so the note is 43. The second modulo is needed because C++ keeps the negative
    // sign.
    const int bassNote = lowest + ((chord.bass - lowest) % 12 + 12) % 12;

    // Guitars stack the way barre shapes do (root, fifth, root, third, fifth), keyboards close.
    std::vector<int> order;
    // The numbers index the sorted tones, not semitones. The first entry is the bass, which is
    // already placed, so the loop starts at 1.
    if (isGuitar (program))
        order = fromBass.size() >= 4 ? std::vector<int> { 0, 2, 3, 1, 2 } : std::vector<int> { 0, 2, 0, 1, 2 };
    else
        order = fromBass.size() >= 4 ? std::vector<int> { 0, 1, 2, 3 } : std::vector<int> { 0, 1, 2, 0 };

    std::vector<int> notes { bassNote };
    for (size_t i = 1; i < order.size(); ++i)
    {
        int n = bassNote + fromBass[(size_t) order[i]];
        // Lifts each tone by octaves until it is above the one before, which keeps the notes
        // strictly rising; the strum relies on that for its direction. G on a guitar comes out as
        // 43, 50, 55, 59, 62.
        while (n <= notes.back())
            n += 12;
        notes.push_back (n);
    }
    return notes;
}

// Writes a MIDI variable-length number: seven bits a byte, highest group first, with the top bit
// set on every byte but the last. The groups are collected lowest first and then written
// backwards. 480 becomes 0x83 0x60, and 0 still writes one byte.
void writeVarLen (std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t buffer[5];
    int n = 0;
    buffer[n++] = (uint8_t) (v & 0x7f);
    while ((v >>= 7) != 0)
        buffer[n++] = (uint8_t) (0x80 | (v & 0x7f));
    while (n > 0)
        out.push_back (buffer[--n]);
}
} // namespace

std::string chordName (int id)
{
    static const char* const qualities[5] = { "", "m", "7", "maj7", "m7" };
    // Ids outside the table, including -1 for nothing heard, print as a dash. Flats come out as
    // sharps: a truth of "Bb" is shown as "A#".
    if (id < 0 || id >= 60)
        return "-";
    return std::string (noteNames[id / 5]) + qualities[id % 5];
}

// Returns the pieces, or an empty list with the reason in error. A single bad line rejects the
// whole corpus.
std::vector<CorpusPiece> readCorpus (const std::string& path, std::string& error)
{
    std::ifstream in (path);
    if (! in)
    {
        error = "cannot read " + path;
        return {};
    }

    std::vector<CorpusPiece> pieces;
    std::vector<std::string> played;
    std::string line;
    int lineNumber = 0;
    auto fail = [&] (const std::string& why)
    {
        error = path + ":" + std::to_string (lineNumber) + ": " + why;
        pieces.clear();
        return pieces;
    };

    while (std::getline (in, line))
    {
        ++lineNumber;
        line = trim (line);
        if (line.empty() || line[0] == '#') // comments are whole lines: "#" is also a sharp
            continue;
        // The field name ends at the first blank and the rest is its value; a line without a blank
        // has an empty value.
        const auto space = line.find_first_of (" \t");
        const std::string field = line.substr (0, space);
        const std::string value = space == std::string::npos ? "" : trim (line.substr (space));

        if (field == "piece")
        {
            pieces.emplace_back();
            pieces.back().name = value;
            continue;
        }
        if (pieces.empty())
            return fail ("a field before the first piece");
        // "none" for bass or noise is stored as -1, and the later code plays or mixes them only
        // when the value is 0 or more.
        auto& p = pieces.back();
        if (field == "program")
            p.program = std::atoi (value.c_str());
        else if (field == "style")
            p.style = value;
        else if (field == "bpm")
            p.bpm = std::atof (value.c_str());
        else if (field == "bass")
            p.bassProgram = value == "none" ? -1 : std::atoi (value.c_str());
        else if (field == "drums")
            p.drums = value == "yes";
        else if (field == "noise")
            p.noiseDb = value == "none" ? -1.0 : std::atof (value.c_str());
        else if (field == "key")
        {
            size_t used = 0;
            p.keyRoot = notePrefix (value, used);
            // Whatever does not say "minor" is read as major.
            p.keyMinor = value.find ("minor") != std::string::npos;
            if (p.keyRoot < 0)
                return fail ("unknown key " + value);
        }
        else if (field == "chords")
            played = chordTokens (value);
        else if (field == "truth")
        {
            const auto truths = chordTokens (value);
            // played holds the chords line until its truth line comes, so chords must stand before
            // truth. Each such pair is appended, which lets a long piece be split over several
            // pairs.
            if (truths.size() != played.size())
                return fail ("truth and chords differ in length");
            for (size_t i = 0; i < truths.size(); ++i)
            {
                CorpusChord chord;
                if (! parsePlayed (played[i], chord))
                    return fail ("unknown chord " + played[i]);
                chord.truthId = parseTruth (truths[i]);
                if (chord.truthId < 0)
                    return fail ("unknown truth " + truths[i]);
                p.chords.push_back (chord);
            }
        }
        else
            return fail ("unknown field " + field);
    }

    // Runs after the last line, so the error names the piece and not a line. A bpm that atof could
    // not read is 0 and is caught here, and an unknown style would otherwise be played as
    // "broken".
    for (const auto& p : pieces)
        if (p.chords.empty() || p.bpm < 40.0 || p.bpm > 300.0
            || (p.style != "block" && p.style != "strum" && p.style != "broken" && p.style != "pad"))
        {
            error = path + ": piece " + p.name + " is incomplete";
            return {};
        }
    return pieces;
}

// Writes the piece as a MIDI file with one track, in memory. Events are gathered with absolute
// ticks in whatever order is handy, then sorted, then written as deltas.
std::vector<uint8_t> midiFileOf (const CorpusPiece& piece)
{
    std::vector<MidiEvent> events;
    // Seeded by the name alone, so velocities and onsets repeat between runs, and renaming a piece
    // changes how it is played.
    Rng rng ((uint32_t) fnv1a (piece.name.data(), piece.name.size()));
    const int chordChannel = 0, bassChannel = 1, drumChannel = 9;
    // Program changes go in first with order 0, so after the stable sort they still precede the
    // notes on tick 0.
    events.push_back ({ 0, 0, { (uint8_t) (0xc0 | chordChannel), (uint8_t) piece.program, 0 }, 2 });
    if (piece.bassProgram >= 0)
        events.push_back ({ 0, 0, { (uint8_t) (0xc0 | bassChannel), (uint8_t) piece.bassProgram, 0 }, 2 });

    const auto ticksOfSeconds = [&] (double s) { return (int64_t) std::lround (s * piece.bpm / 60.0 * ticksPerBeat); };
    // 12 ms between strings whatever the tempo: at 120 bpm that is 11.52 ticks, rounded to 12. The
    // minimum of 1 keeps the strings apart.
    const int64_t strumGap = std::max<int64_t> (1, ticksOfSeconds (0.012));

    for (size_t h = 0; h < piece.chords.size(); ++h)
    {
        const auto& chord = piece.chords[h];
        const auto notes = voicing (chord, piece.program);
        const int64_t start = (int64_t) h * ticksPerHalf, end = start + ticksPerHalf;

        if (piece.style == "block")
        {
            // Onsets are spread by up to 6 ticks, and the release comes 30 ticks before the next
            // half bar, so a repeated pitch is let go before it is struck again.
            for (int n : notes)
                noteEvents (events, chordChannel, n, rng.between (72, 92), start + rng.between (0, 6), end - 30);
        }
        else if (piece.style == "pad")
        {
            // Tied over a repeat of the same chord: only a change strikes again.
            const bool tiedIn = h > 0 && piece.chords[h - 1].played == chord.played;
            // Finds the last half bar of the run so that the first one can hold the notes through
            // it. For C C F the C is released at 2 * 960 - 20 = 1900, and the second half bar adds
            // nothing. The comparison is by spelling, so C to C/E strikes again.
            size_t last = h;
            while (last + 1 < piece.chords.size() && piece.chords[last + 1].played == chord.played)
                ++last;
            if (! tiedIn)
                for (int n : notes)
                    noteEvents (
                        events, chordChannel, n, rng.between (70, 84), start, (int64_t) (last + 1) * ticksPerHalf - 20);
        }
        else if (piece.style == "strum")
        {
            for (int beat = 0; beat < 2; ++beat)
            {
                // Down on the beat, up an eighth later. Each stroke ends 10 ticks before the next
                // one begins.
                const int64_t down = start + beat * ticksPerBeat, up = down + ticksPerBeat / 2;
                for (size_t i = 0; i < notes.size(); ++i)
                    noteEvents (
                        events, chordChannel, notes[i], rng.between (76, 96), down + (int64_t) i * strumGap, up - 10);
                // The up-stroke catches the top strings only, high to low.
                for (size_t i = 0; i < 3 && i < notes.size(); ++i)
                    noteEvents (events,
                                chordChannel,
                                notes[notes.size() - 1 - i],
                                rng.between (56, 72),
                                up + (int64_t) i * strumGap,
                                down + ticksPerBeat - 10);
            }
        }
        else // broken: one note an eighth, left ringing to the end of the half bar
        {
            // voicing returns at least four notes, so the four eighths walk up the lowest four; a
            // guitar's fifth note is not heard in this style.
            for (int e = 0; e < 4; ++e)
                noteEvents (events,
                            chordChannel,
                            notes[(size_t) e % notes.size()],
                            rng.between (68, 90),
                            start + e * ticksPerBeat / 2,
                            end - 20);
        }

        if (piece.bassProgram >= 0)
        {
            // Follows the slash bass, not the root, so an inversion sounds in the bass part too:
            // G7/B plays 35.
            const int bassNote = 33 + ((chord.bass - 33) % 12 + 12) % 12; // A1..G#2
            for (int beat = 0; beat < 2; ++beat)
                noteEvents (events,
                            bassChannel,
                            bassNote,
                            rng.between (84, 100),
                            start + beat * ticksPerBeat,
                            start + (beat + 1) * ticksPerBeat - 40);
        }

        if (piece.drums)
        {
            // General MIDI percussion: bass drum (36) on the first beat, snare (38) on the second
            // and closed hi-hat (42) on the eighths.
            noteEvents (events, drumChannel, 36, rng.between (90, 105), start, start + 120);
            noteEvents (
                events, drumChannel, 38, rng.between (80, 95), start + ticksPerBeat, start + ticksPerBeat + 120);
            for (int e = 0; e < 4; ++e)
                noteEvents (events,
                            drumChannel,
                            42,
                            rng.between (50, 70),
                            start + e * ticksPerBeat / 2,
                            start + e * ticksPerBeat / 2 + 60);
        }
    }

    // The deltas below are unsigned, so ticks have to rise. Putting offs first keeps a note that
    // ends on a tick from silencing the same pitch starting there, and stability keeps the program
    // changes in front.
    std::stable_sort (events.begin(),
                      events.end(),
                      [] (const MidiEvent& a, const MidiEvent& b)
                      { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });

    std::vector<uint8_t> track;
    // The tempo event takes microseconds per beat in three bytes: 120 bpm is 500000, written 07 A1
    // 20. The slowest tempo readCorpus accepts, 40 bpm, gives 1500000 and still fits.
    const auto tempo = (uint32_t) std::lround (60000000.0 / piece.bpm);
    track.insert (track.end(),
                  { 0x00, 0xff, 0x51, 0x03, (uint8_t) (tempo >> 16), (uint8_t) (tempo >> 8), (uint8_t) tempo });
    int64_t now = 0;
    for (const auto& e : events)
    {
        writeVarLen (track, (uint32_t) (e.tick - now));
        now = e.tick;
        track.insert (track.end(), e.bytes, e.bytes + e.size);
    }
    // Places the end of track two seconds after the last half bar, so the render goes on while the
    // notes die away.
    const int64_t endTick = (int64_t) piece.chords.size() * ticksPerHalf + ticksOfSeconds (tailSeconds);
    // The clamp keeps a negative difference from turning into a huge unsigned delta.
    writeVarLen (track, (uint32_t) std::max<int64_t> (0, endTick - now));
    track.insert (track.end(), { 0xff, 0x2f, 0x00 });

    // Header length 6, format 0, one track, then the 480 ticks per beat as 01 E0. Numbers in the
    // file are big-endian.
    std::vector<uint8_t> file = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, ticksPerBeat >> 8, ticksPerBeat & 0xff };
    file.insert (file.end(), { 'M', 'T', 'r', 'k' });
    // The chunk states its length before its data, which is why the track is built in a vector of
    // its own first.
    const auto size = (uint32_t) track.size();
    file.insert (file.end(), { (uint8_t) (size >> 24), (uint8_t) (size >> 16), (uint8_t) (size >> 8), (uint8_t) size });
    file.insert (file.end(), track.begin(), track.end());
    return file;
}

namespace
{
// Searches PATH as a shell would and returns the first executable match, or an empty string. An
// empty PATH entry is skipped, since it would turn into "/fluidsynth" in the root directory.
std::string fluidsynthPath()
{
    const char* path = std::getenv ("PATH");
    std::istringstream dirs (path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline (dirs, dir, ':'))
    {
        const auto candidate = dir + "/fluidsynth";
        if (! dir.empty() && ::access (candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

/** Runs fluidsynth directly (no shell) and waits for it. */
bool runFluidsynth (const std::string& midiPath, const std::string& outPath, std::string& error)
{
    const auto program = fluidsynthPath();
    const std::string rate = std::to_string ((int) corpusRate);
    // Asks for headerless 32-bit float samples written to outPath, the layout renderedPiece reads
    // back directly as left and right pairs.
    std::vector<std::string> args = { program, "-n", "-i",    "-q", "-r",    rate,      "-T",
                                      "raw",   "-O", "float", "-F", outPath, soundFont, midiPath };
    // The pointers lead into the strings of args, so args must not change or go away before the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Discards what fluidsynth prints to standard output; its standard error still comes through.
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn (&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    if (spawned != 0)
    {
        // posix_spawn returns the error number itself, so the text is made from that and not from
        // errno.
        error = "could not start fluidsynth: " + std::string (std::strerror (spawned));
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait, in which case it is simply started again.
    while (waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // Being killed by a signal counts as failure, just like a non-zero exit code.
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
    {
        error = "fluidsynth failed on " + midiPath;
        return false;
    }
    return true;
}

/** Pink noise (Paul Kellet's filter over white noise), unit RMS near enough. */
std::vector<float> pinkNoise (size_t n, uint32_t seed)
{
    Rng rng (seed);
    std::vector<float> out (n);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, squares = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double white = 2.0 * rng.uniform() - 1.0;
        b0 = 0.99886 * b0 + white * 0.0555179;
        b1 = 0.99332 * b1 + white * 0.0750759;
        b2 = 0.96900 * b2 + white * 0.1538520;
        b3 = 0.86650 * b3 + white * 0.3104856;
        b4 = 0.55000 * b4 + white * 0.5329522;
        b5 = -0.7616 * b5 - white * 0.0168980;
        const double pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362;
        // Set after the sum, so b6 adds the white sample of the step before. Moving it up would
        // change the filter.
        b6 = white * 0.115926;
        out[i] = (float) pink;
        squares += pink * pink;
    }
    // Scales by the measured RMS, so the caller's level is the actual noise level. The two
    // fallbacks to 1 avoid dividing by zero for no samples or for silence.
    const auto rms = (float) std::sqrt (squares / (double) std::max<size_t> (1, n));
    for (auto& v : out)
        v /= rms > 0.0f ? rms : 1.0f;
    return out;
}
} // namespace

// Returns what is missing as a message, or an empty string when both the program and a readable
// sound font are there.
std::string corpusRendererMissing()
{
    if (fluidsynthPath().empty())
        return "fluidsynth is not installed (scripts/setup.sh installs it)";
    if (::access (soundFont, R_OK) != 0)
        return std::string (soundFont) + " is missing (fluid-soundfont-gm; scripts/setup.sh installs it)";
    return "";
}

// Returns the piece as mono samples at corpusRate, or an empty vector with the reason in error.
// Only fluidsynth's raw output is cached; level and noise are applied on each call, so changing
// them needs no new render.
std::vector<float> renderedPiece (const CorpusPiece& piece, const std::string& cacheDir, std::string& error)
{
    const auto midi = midiFileOf (piece);
    char hash[17];
    // Sixteen hex digits and the terminator fill the 17 bytes. The hash covers the MIDI bytes
    // only: a changed note makes a new file, but after changing the sound font, the rate or the
    // fluidsynth options the cache has to be emptied.
    std::snprintf (hash, sizeof hash, "%016llx", (unsigned long long) fnv1a (midi.data(), midi.size()));
    const std::filesystem::path dir (cacheDir);
    const auto cached = dir / (piece.name + "-" + hash + ".f32");

    std::error_code ignored;
    if (! std::filesystem::exists (cached))
    {
        std::filesystem::create_directories (dir, ignored);
        // Unique names, then one rename: parallel tests never read half a render.
        const auto unique = "." + piece.name + "-" + std::to_string (::getpid());
        const auto midiPath = dir / (unique + ".mid");
        const auto rawPath = dir / (unique + ".raw");
        std::ofstream (midiPath, std::ios::binary)
            .write (reinterpret_cast<const char*> (midi.data()), (std::streamsize) midi.size());
        const bool rendered = runFluidsynth (midiPath.string(), rawPath.string(), error);
        std::filesystem::remove (midiPath, ignored);
        if (! rendered)
        {
            std::filesystem::remove (rawPath, ignored);
            return {};
        }
        // The raw file is written in the cache directory itself, so this rename stays within one
        // file system and replaces the target in one step.
        std::filesystem::rename (rawPath, cached, ignored);
        if (ignored)
        {
            error = "could not keep the render in " + cacheDir;
            return {};
        }
    }

    std::ifstream in (cached, std::ios::binary);
    std::vector<float> stereo ((size_t) std::filesystem::file_size (cached) / sizeof (float));
    in.read (reinterpret_cast<char*> (stereo.data()), (std::streamsize) (stereo.size() * sizeof (float)));
    // Fewer than two floats is not even one stereo sample.
    if (! in || stereo.size() < 2)
    {
        error = "unreadable render " + cached.string();
        return {};
    }

    // Brought to a usual track level (-20 dBFS RMS over the music, the tail left out):
    // fluidsynth's own output sits near -35 dBFS.
    std::vector<float> mono (stereo.size() / 2);
    // Two beats per chord: 8 chords at 120 bpm last 8 seconds, or 384000 samples. Counting the
    // quiet tail would lower the RMS and make the music too loud.
    const auto musicSamples =
        std::min (mono.size(), (size_t) ((double) piece.chords.size() * 2.0 * 60.0 / piece.bpm * corpusRate));
    double squares = 0.0;
    for (size_t i = 0; i < mono.size(); ++i)
    {
        mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
        if (i < musicSamples)
            squares += (double) mono[i] * mono[i];
    }
    const double rms = std::sqrt (squares / (double) std::max<size_t> (1, musicSamples));
    // A silent render keeps a gain of 1 instead of dividing by zero.
    const auto gain = rms > 0.0 ? (float) (trackLevel / rms) : 1.0f;
    for (auto& v : mono)
        v *= gain;
    if (piece.noiseDb >= 0.0)
    {
        // noiseDb says how far the noise lies below the music: 20 gives 0.1 * 10^-1 = 0.01 RMS. It
        // is mixed in after the gain, so the ratio holds for each piece.
        const auto level = (float) (trackLevel * std::pow (10.0, -piece.noiseDb / 20.0));
        const auto noise = pinkNoise (mono.size(), (uint32_t) fnv1a (piece.name.data(), piece.name.size()));
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] += level * noise[i];
    }
    return mono;
}

// Plays the samples through a fresh listener, so nothing learnt from one piece reaches the next.
// mono must be at corpusRate, and the host reports the piece's own tempo.
PieceHearing hearPiece (const CorpusPiece& piece, const std::vector<float>& mono)
{
    auto listener = makeListener (corpusRate);
    FakeProcessorFields fields;
    HostRun host;
    host.sampleRate = corpusRate;
    host.bpm = piece.bpm;
    // The clock starts after the listener is built, so the time covers the run alone.
    const auto start = std::chrono::steady_clock::now();
    host.run (*listener, fields, mono);

    PieceHearing out;
    out.listenerSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    out.audioSeconds = (double) mono.size() / corpusRate;
    // Asks for as many ids as the piece has chords, one per half bar, to line up with the truths.
    out.heard = fields.heardIds ((int) piece.chords.size());
    out.keyRoot = listener->key().keyRoot;
    out.keyMinor = listener->key().keyMinor;
    return out;
}

void CorpusTally::add (const CorpusPiece& piece, const PieceHearing& hearing)
{
    // Qualities 1 (m) and 4 (m7) have a minor third; the other three have a major one.
    const auto minorOf = [] (int id) { return id % 5 == 1 || id % 5 == 4; };
    // Stops at the shorter list, so half bars without a hearing are not counted at all.
    for (size_t h = 0; h < piece.chords.size() && h < hearing.heard.size(); ++h)
    {
        const auto& chord = piece.chords[h];
        const int want = chord.truthId, got = hearing.heard[h];
        ++halves;
        exact += got == want ? 1 : 0;
        // The check for got >= 0 matters: -1 / 5 is 0 in C++, so hearing nothing would otherwise
        // pass as a root of C.
        const bool rootRight = got >= 0 && got / 5 == want / 5;
        // Ignores the seventh: C7 (2) heard for C (0) has the right root and triad though it is
        // not exact, while Cm (1) fails.
        rootTriad += rootRight && minorOf (got) == minorOf (want) ? 1 : 0;
        // Goes by the chord as played, not by its truth. Qualities from 2 up are the sevenths, so
        // this counts sevenths heard that were not sounded.
        if (chord.plainTriad)
        {
            ++triads;
            triadsAsSeventh += got >= 0 && got % 5 >= 2 ? 1 : 0;
        }
        if (chord.bass != chord.root)
        {
            ++inversions;
            inversionRoots += rootRight ? 1 : 0;
        }
        if (want % 5 >= 2)
        {
            ++sevenths;
            seventhsExact += got == want ? 1 : 0;
        }
    }
    ++pieces;
    // Root and mode must both match, so the relative minor of a major key is a miss.
    keys += hearing.keyRoot == piece.keyRoot && hearing.keyMinor == piece.keyMinor ? 1 : 0;
    listenerSeconds += hearing.listenerSeconds;
    audioSeconds += hearing.audioSeconds;
}

// Builds the report as text: a row per piece, the totals, then the misses. Pieces and hearings are
// matched by index and must be in the same order.
std::string corpusTable (const std::vector<CorpusPiece>& pieces, const std::vector<PieceHearing>& hearings)
{
    std::ostringstream out;
    // Shared by the header, the rows and the totals; each is copied to out before the next
    // overwrites it. snprintf cuts a longer line off at 255 characters, newline included.
    char line[256];
    std::snprintf (line,
                   sizeof line,
                   "%-20s %4s %-7s %4s %5s | %8s %8s %10s %8s %8s | %-9s %-9s\n",
                   "piece",
                   "prog",
                   "style",
                   "bpm",
                   "halfs",
                   "exact",
                   "root+tri",
                   "triad->7th",
                   "inv root",
                   "7th ok",
                   "key",
                   "heard key");
    out << line;

    const auto keyName = [] (int root, bool minor)
    { return root < 0 ? std::string ("none") : std::string (noteNames[root]) + (minor ? " minor" : " major"); };
    // A dash marks a column with nothing to count, such as inversions in a piece that has none, so
    // it is not mistaken for a score of 0.
    const auto ratio = [] (int part, int whole)
    { return whole > 0 ? std::to_string (part) + "/" + std::to_string (whole) : std::string ("-"); };

    CorpusTally all;
    std::string misses;
    for (size_t i = 0; i < pieces.size() && i < hearings.size(); ++i)
    {
        CorpusTally t;
        // Each piece is tallied twice: into t for its own row and into all for the totals. The
        // totals thus weigh half bars equally, and a long piece counts for more than a short one.
        t.add (pieces[i], hearings[i]);
        all.add (pieces[i], hearings[i]);
        const auto& p = pieces[i];
        // The strings from ratio and keyName are temporaries that last until the end of this call,
        // so their c_str() pointers must not be kept for later.
        std::snprintf (line,
                       sizeof line,
                       "%-20s %4d %-7s %4.0f %5d | %8s %8s %10s %8s %8s | %-9s %-9s\n",
                       p.name.c_str(),
                       p.program,
                       p.style.c_str(),
                       p.bpm,
                       t.halves,
                       ratio (t.exact, t.halves).c_str(),
                       ratio (t.rootTriad, t.halves).c_str(),
                       ratio (t.triadsAsSeventh, t.triads).c_str(),
                       ratio (t.inversionRoots, t.inversions).c_str(),
                       ratio (t.seventhsExact, t.sevenths).c_str(),
                       keyName (p.keyRoot, p.keyMinor).c_str(),
                       keyName (hearings[i].keyRoot, hearings[i].keyMinor).c_str());
        out << line;

        // Misses are gathered here but printed after the totals, which keeps the table in one
        // block.
        for (size_t h = 0; h < p.chords.size() && h < hearings[i].heard.size(); ++h)
            if (hearings[i].heard[h] != p.chords[h].truthId)
                misses += "  " + p.name + " half " + std::to_string (h) + ": " + p.chords[h].played + " (truth "
                          + chordName (p.chords[h].truthId) + ") heard " + chordName (hearings[i].heard[h]) + "\n";
    }

    out << "\nwhole corpus, " << all.pieces << " pieces, " << all.halves << " half bars\n";
    std::snprintf (line,
                   sizeof line,
                   "  exact chord            %6.1f %%  (%d/%d)\n",
                   CorpusTally::share (all.exact, all.halves),
                   all.exact,
                   all.halves);
    out << line;
    std::snprintf (line,
                   sizeof line,
                   "  root and triad right   %6.1f %%  (%d/%d)\n",
                   CorpusTally::share (all.rootTriad, all.halves),
                   all.rootTriad,
                   all.halves);
    out << line;
    std::snprintf (line,
                   sizeof line,
                   "  triad heard as seventh %6.1f %%  (%d/%d triad half bars)\n",
                   CorpusTally::share (all.triadsAsSeventh, all.triads),
                   all.triadsAsSeventh,
                   all.triads);
    out << line;
    std::snprintf (line,
                   sizeof line,
                   "  inversions, right root %6.1f %%  (%d/%d)\n",
                   CorpusTally::share (all.inversionRoots, all.inversions),
                   all.inversionRoots,
                   all.inversions);
    out << line;
    std::snprintf (line,
                   sizeof line,
                   "  sevenths exact         %6.1f %%  (%d/%d)\n",
                   CorpusTally::share (all.seventhsExact, all.sevenths),
                   all.seventhsExact,
                   all.sevenths);
    out << line;
    std::snprintf (line, sizeof line, "  key right              %d/%d pieces\n", all.keys, all.pieces);
    out << line;
    // Guards the division when no piece was heard. The cost is time spent over audio length: 0.5 s
    // for 100 s of audio prints as 5.00 ms.
    if (all.audioSeconds > 0.0)
    {
        std::snprintf (line,
                       sizeof line,
                       "  cost                   %.2f ms per second of 48 kHz audio (whole runs, one pass)\n",
                       1e3 * all.listenerSeconds / all.audioSeconds);
        out << line;
    }
    if (! misses.empty())
        out << "\nmisses:\n" << misses;
    return out.str();
}

} // namespace listentest
