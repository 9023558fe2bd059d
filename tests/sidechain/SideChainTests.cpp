// The instrument playing over the chords it hears: synthesised chord audio on the
// side-chain bus of a real processor, a host playing at 120 beats per minute, a pattern
// of chord tones 0..2 in every half bar.

#include "SideChainHost.h"

#include "ListenerTestSupport.h"

#include <cmath>

using namespace sidechaintest;

namespace
{
constexpr int chordCount = 16;          // C Am F G Dm7 G7 Cmaj7 Csus4, twice: 8 s
// At 120 beats per minute this is an eighth of a second. The pattern's first note falls 240 ticks
// into the half bar, so it lies after this margin.
constexpr double checkFromTick = 120.0; // the played chord is right from here into each half bar

// Floor and not a plain cast: tick -1 belongs to half bar -1, while truncation would put it in
// half bar 0. Tick 3840 gives 4.
int halfOf (double tick) { return (int) std::floor (tick / 960.0); }

std::vector<float> progression (double sampleRate, int count = chordCount)
{
    listentest::ChordAudioOptions options;
    options.sampleRate = sampleRate;
    options.chordCount = count;
    return listentest::renderChords (listentest::eightChords(), options);
}

// The eight chords repeat, so half bar 9 expects entry 1 again. The half must not be negative: the
// cast would wrap it and pick an unrelated chord without failing.
int expectedIdOfHalf (int half) { return listentest::eightChords()[(size_t) half % 8].expectedId; }

/** Pitch classes of the note-ons that start in each half bar. */
std::vector<uint16_t> classesPerHalf (const std::vector<BlockRecord>& blocks, int halves)
{
    // One bit per pitch class, with C as bit 0: a C major triad sets bits 0, 4 and 7, which is
    // 0x91. Each note is filed by its own tick and not by its block's start, since a block may
    // cross into the next half bar.
    std::vector<uint16_t> classes ((size_t) halves, 0);
    for (const auto& b : blocks)
        for (const auto& [tick, pitch] : b.noteOns)
            if (const int h = halfOf (tick); h >= 0 && h < halves)
                classes[(size_t) h] |= (uint16_t) (1u << (pitch % 12));
    return classes;
}
} // namespace

TEST (SideChain, TheInstrumentPlaysOverTheChordsItHears)
{
    struct Setup
    {
        const char* label;
        double sampleRate;
        int blockSize;
        juce::AudioChannelSet layout;
    };
    const Setup setups[] = {
        { "48 kHz, 512, stereo side chain", 48000.0, 512, juce::AudioChannelSet::stereo() },
        { "44.1 kHz, 256, mono side chain", 44100.0, 256, juce::AudioChannelSet::mono() },
    };

    for (const auto& s : setups)
    {
        SideChainHost host ({ s.sampleRate, s.blockSize, true, s.layout });
        // One second of latency at any rate. At 120 beats per minute that is 960 ticks, so the
        // playing position starts at -960 and reaches tick 0 when the first half bar has been
        // heard in full.
        EXPECT_EQ (host.p.getLatencySamples(), (int) s.sampleRate);
        host.sideChain = progression (s.sampleRate);
        const auto blocks = host.runAll();
        expectRealTime (blocks);

        int checked = 0;
        for (const auto& b : blocks)
        {
            EXPECT_EQ (b.scConnected, 1) << s.label;
            const int half = halfOf (b.playTick);
            if (b.playTick < 0.0)
            {
                EXPECT_EQ (b.running, 0) << s.label << ": the block before tick 0 plays nothing";
                // Leaving here also keeps a negative half bar away from the chord lookup below.
                continue;
            }
            EXPECT_EQ (b.currentHalf, half) << s.label << " at tick " << b.playTick;
            // Block starts decide: tick 5000 is 200 into half bar 5 and is checked, tick 4900 is
            // only 100 in and is not.
            if (half >= chordCount - 1 || b.playTick - half * 960.0 < checkFromTick)
                continue;

            const int id = expectedIdOfHalf (half);
            EXPECT_EQ (b.chordNow, 1) << s.label << ": half " << half;
            EXPECT_EQ (namesOf (b.chordNotes), namesOf (notesOfChordId (id)))
                << s.label << ": half " << half << " (" << listentest::eightChords()[(size_t) half % 8].name << ")";
            EXPECT_EQ (b.running, 1) << s.label << ": half " << half;
            // The chord at the block's start serves for all its notes: a block spans about 10
            // ticks at most, and the pattern has no note that close after a half bar begins.
            for (const auto& [tick, pitch] : b.noteOns)
                EXPECT_NE (triadClassesOf (id) & (1u << (pitch % 12)), 0u)
                    << s.label << ": note " << pitch << " at tick " << tick << " over half " << half;
            ++checked;
        }
        // Guards against a loop that skipped nearly everything. In the first setup 15 half bars
        // with about 82 checked blocks each give some 1230.
        EXPECT_GT (checked, 500) << s.label;

        // Every half bar sounds its heard chord's triad, through the synthesizer.
        const auto classes = classesPerHalf (blocks, chordCount - 1);
        float loudest = 0.0f;
        for (const auto& b : blocks)
            loudest = juce::jmax (loudest, b.outputPeak);
        EXPECT_GT (loudest, 0.01f) << s.label;
        for (int h = 0; h < chordCount - 1; ++h)
        {
            // Equality is stricter than the per-note check above: a half bar in which one of the
            // three chord tones never sounded would pass there and fail here.
            EXPECT_EQ (classes[(size_t) h], triadClassesOf (expectedIdOfHalf (h))) << s.label << ": half " << h;
            EXPECT_EQ (host.p.heard[(size_t) h].load(), expectedIdOfHalf (h)) << s.label << ": heard half " << h;
            // A timeline entry must carry the current generation as well as the right chord id.
            EXPECT_EQ (host.p.heardGen[(size_t) h].load(), host.p.heardGeneration.load()) << s.label;
        }
        EXPECT_GE (host.p.heardChangeCount.load(), chordCount - 1) << s.label;
        EXPECT_TRUE (host.p.heardString().isNotEmpty());
    }
}

TEST (SideChain, HeldKeysWinOverTheSideChain)
{
    // D minor held through half bars 4..7 (the host's ticks 3840..7680 of playing position).
    SideChainHost host ({});
    host.sideChain = progression (host.rate);
    const NoteSet dMinor = []
    {
        NoteSet n;
        for (int note : { 62, 65, 69 })
            n.add (note);
        return n;
    }();

    std::vector<BlockRecord> blocks;
    bool pressed = false, released = false;
    // The same length as runAll: the audio plus one second, so that the delayed playing position
    // reaches its end. The loop is written out here because the keys depend on that position.
    const auto total = host.sideChain.size() + (size_t) host.rate;
    while (host.sideChainPos < total)
    {
        // Read before the block runs, because block() moves the play head on when it finishes.
        const double at = host.playTick();
        std::vector<MidiIn> input;
        if (! pressed && at >= 3840.0)
        {
            // The keys go down at sample 0 of the first block starting at or after tick 3840. That
            // may be up to a block late, but still well before the pattern's first note at 4080.
            input = { { 0, 0x90, 62, 100 }, { 0, 0x90, 65, 100 }, { 0, 0x90, 69, 100 } };
            pressed = true;
        }
        else if (! released && at >= 7680.0)
        {
            input = { { 0, 0x80, 62, 0 }, { 0, 0x80, 65, 0 }, { 0, 0x80, 69, 0 } };
            released = true;
        }
        blocks.push_back (host.block (input));
    }
    expectRealTime (blocks);

    for (const auto& b : blocks)
    {
        const int half = halfOf (b.playTick);
        if (! pressed || b.playTick < 3840.0 || b.playTick >= 7680.0)
            continue;
        EXPECT_EQ (b.chordNotes, dMinor) << "half " << half << ": " << namesOf (b.chordNotes);
        EXPECT_EQ (b.chordNow, 1);
        // Half bar 3 was the last one looked up before the keys went down, so the value stays
        // there for all four held half bars.
        EXPECT_EQ (b.currentHalf, 3) << "the side chain is not asked while keys are held";
        for (const auto& [tick, pitch] : b.noteOns)
            EXPECT_TRUE (pitch % 12 == 2 || pitch % 12 == 5 || pitch % 12 == 9) << pitch << " at " << tick;
    }

    // The timeline has gaps where the keys played; after release the side chain leads again.
    for (int h = 0; h < chordCount - 1; ++h)
        EXPECT_EQ (host.p.heard[(size_t) h].load(), h >= 4 && h <= 7 ? -1 : expectedIdOfHalf (h)) << "half " << h;
    // Chord id 11 is root 2 times 5 plus quality 1, D minor, and its triad matches the held keys.
    const auto classes = classesPerHalf (blocks, chordCount - 1);
    for (int h = 0; h < chordCount - 1; ++h)
        EXPECT_EQ (classes[(size_t) h],
                   h >= 4 && h <= 7 ? triadClassesOf (2 * 5 + 1) : triadClassesOf (expectedIdOfHalf (h)))
            << "half " << h;
}

// Listening can be off while the bus is still connected, or on while there is no bus. Both must
// leave the chord, the notes and the timeline untouched from the first block on; only the
// connected flag tells them apart.
TEST (SideChain, NothingIsHeardWithListenOffOrTheBusDisabled)
{
    struct Case
    {
        const char* label;
        bool listen;
        juce::AudioChannelSet layout;
        int connected;
    };
    const Case cases[] = {
        { "listen off", false, juce::AudioChannelSet::stereo(), 1 },
        { "side-chain bus disabled", true, juce::AudioChannelSet::disabled(), 0 },
    };

    for (const auto& c : cases)
    {
        SideChainHost host ({ 48000.0, 512, c.listen, c.layout });
        // Real chord audio is supplied in both cases, so the silence cannot come from a lack of
        // input.
        host.sideChain = progression (host.rate, 8);
        const auto blocks = host.runAll();
        expectRealTime (blocks);

        for (const auto& b : blocks)
        {
            EXPECT_EQ (b.scConnected, c.connected) << c.label;
            EXPECT_EQ (b.scSignal, 0) << c.label;
            EXPECT_EQ (b.chordNow, 0) << c.label;
            EXPECT_TRUE (b.chordNotes.empty()) << c.label;
            EXPECT_TRUE (b.noteOns.empty()) << c.label;
            EXPECT_EQ (b.running, 0) << c.label;
            EXPECT_EQ (b.currentHalf, -1) << c.label;
        }
        EXPECT_EQ (host.p.scRoot.load(), -1) << c.label;
        EXPECT_EQ (host.p.heardChangeCount.load(), 0) << c.label;
        for (int h = 0; h < 8; ++h)
            EXPECT_EQ (host.p.heard[(size_t) h].load(), -1) << c.label;
    }
}

TEST (SideChain, ListenSwitchedOffKeepsTheLastStatusAndStopsTheChord)
{
    SideChainHost host ({});
    host.sideChain = progression (host.rate);
    std::vector<BlockRecord> blocks;
    // Stops in the middle of half bar 4, far enough in for its chord to be playing.
    while (host.playTick() < 4 * 960.0 + 480.0)
        blocks.push_back (host.block());
    ASSERT_EQ (blocks.back().chordNow, 1);
    const int root = host.p.scRoot.load(), changes = host.p.heardChangeCount.load();
    ASSERT_GE (root, 0);

    host.p.setListen (0);
    // Dropping the latency moves the playing position 960 ticks ahead at once.
    EXPECT_EQ (host.p.getLatencySamples(), 0);
    std::vector<BlockRecord> after;
    // 200 blocks cover about 2048 ticks, more than two half bars, so a pattern still running would
    // have played notes. The side-chain audio also lasts beyond them.
    for (int i = 0; i < 200; ++i)
        after.push_back (host.block());
    expectRealTime (blocks);
    expectRealTime (after);

    for (const auto& b : after)
    {
        EXPECT_EQ (b.chordNow, 0);
        EXPECT_TRUE (b.noteOns.empty());
        EXPECT_EQ (b.running, 0);
    }
    EXPECT_EQ (host.p.scRoot.load(), root) << "the published chord stays as it was";
    EXPECT_EQ (host.p.heardChangeCount.load(), changes) << "nothing more is written to the timeline";
}

TEST (SideChain, WithTheHostStoppedOnlyAnAuditionPlaysTheCurrentReading)
{
    struct Case
    {
        int audition;
        bool plays;
    };
    for (const auto c : { Case { 1, true }, Case { 0, false } })
    {
        SideChainHost host ({});
        // The host's constructor starts the play head, so it is stopped here before the first
        // block.
        host.head.playing = false;
        listentest::ChordAudioOptions options;
        options.sampleRate = host.rate;
        options.chordCount = 4;
        host.sideChain = listentest::renderChords ({ listentest::eightChords()[1] }, options); // A minor
        host.p.auditionOn.store (c.audition);
        // No extra second: the run ends with the audio, so the last block still carries side-chain
        // samples when its signal flag is checked.
        const auto blocks = host.runAll (0.0);
        expectRealTime (blocks);

        const auto& last = blocks.back();
        EXPECT_EQ (last.scSignal, 1) << c.audition;
        EXPECT_EQ (host.p.scRoot.load(), 9) << c.audition;
        EXPECT_EQ (host.p.scQual.load(), 1) << c.audition;
        // With the host stopped there is no song position, so no half bar is current and the
        // timeline gets no entry, even though the chord is recognised.
        EXPECT_EQ (last.currentHalf, -1) << c.audition;
        EXPECT_EQ (host.p.heardChangeCount.load(), 0) << c.audition;
        EXPECT_EQ (last.running, c.plays ? 1 : 0) << c.audition;
        // Id 46 is root 9 times 5 plus quality 1, A minor, matching the root and quality read
        // above. Without the audition the reading is published but no chord is played.
        EXPECT_EQ (last.chordNotes, c.plays ? notesOfChordId (46) : NoteSet {}) << c.audition;

        int notes = 0;
        for (const auto& b : blocks)
            for (const auto& [tick, pitch] : b.noteOns)
            {
                ++notes;
                EXPECT_NE (triadClassesOf (46) & (1u << (pitch % 12)), 0u) << pitch << " at own-clock tick " << tick;
            }
        // Needed for both cases: the pitch check in the loop passes by itself when no note was
        // played.
        EXPECT_EQ (notes > 0, c.plays) << c.audition;
    }
}

TEST (SideChain, FixesChangeWhatPlaysButNotWhatIsHeard)
{
    // Whole song: C plays as Am. Half bar 8 (C again) is spot-fixed to play as heard.
    SideChainHost host ({});
    // Reads as heard id:played id, so id 0, C major, plays as 46, A minor, wherever it is heard.
    host.p.setScFix ("0:46");
    // Reads as half bar:played id. Chord ids end at 59, root 11 with quality 4, so 60 names no
    // chord and stands for playing as heard.
    host.p.setSpotFix ("8:60,2:37");
    host.sideChain = progression (host.rate);
    const auto blocks = host.runAll();
    expectRealTime (blocks);

    // A spot fix is looked up before the whole-song one. Half bar 8 therefore plays C while half
    // bar 0 plays A minor, and half bar 10, F again, stays F because the fix for 2 holds for that
    // half bar alone.
    auto playedIdOf = [] (int half)
    {
        const int heard = expectedIdOfHalf (half);
        if (half == 8)
            return heard;
        if (half == 2)
            return 37; // F spot-fixed to G7
        return heard == 0 ? 46 : heard;
    };

    for (const auto& b : blocks)
    {
        const int half = halfOf (b.playTick);
        if (b.playTick < 0.0 || half >= chordCount - 1 || b.playTick - half * 960.0 < checkFromTick)
            continue;
        EXPECT_EQ (namesOf (b.chordNotes), namesOf (notesOfChordId (playedIdOf (half)))) << "half " << half;
    }
    // The timeline keeps the ids as heard: half bar 0 still reads 0 although A minor was played
    // over it.
    for (int h = 0; h < chordCount - 1; ++h)
        EXPECT_EQ (host.p.heard[(size_t) h].load(), expectedIdOfHalf (h)) << "half " << h;
}
