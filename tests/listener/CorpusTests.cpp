// The listener on real instruments: the progressions of corpus/progressions.txt played
// by General-MIDI instruments through fluidsynth. The thresholds sit a little below the
// measured figures, so a change that makes the listener hear worse fails here.

#include "ListenerCorpus.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace listentest;

TEST (ListenerCorpus, RealInstrumentsAreHeardAsWritten)
{
    const auto missing = corpusRendererMissing();
    if (! missing.empty())
        GTEST_SKIP() << "real-instrument corpus not rendered: " << missing;

    std::string error;
    const auto pieces = readCorpus (LISTENER_CORPUS_FILE, error);
    ASSERT_FALSE (pieces.empty()) << error;

    std::vector<PieceHearing> hearings;
    CorpusTally all;
    for (const auto& piece : pieces)
    {
        const auto audio = renderedPiece (piece, LISTENER_CORPUS_CACHE, error);
        ASSERT_FALSE (audio.empty()) << piece.name << ": " << error;
        hearings.push_back (hearPiece (piece, audio));
        all.add (piece, hearings.back());
    }
    std::cout << corpusTable (pieces, hearings);

    // Measured: exact 97.1 %, root and triad 98.4 %, triads as sevenths 0.4 %,
    // inversion roots 95.1 %, sevenths exact 94.2 %.
    EXPECT_GE (CorpusTally::share (all.exact, all.halves), 96.5);
    EXPECT_GE (CorpusTally::share (all.rootTriad, all.halves), 98.0);
    EXPECT_LE (CorpusTally::share (all.triadsAsSeventh, all.triads), 1.0);
    EXPECT_GE (CorpusTally::share (all.inversionRoots, all.inversions), 92.5);
    EXPECT_GE (CorpusTally::share (all.seventhsExact, all.sevenths), 93.0);
    EXPECT_EQ (all.keys, all.pieces);
}
