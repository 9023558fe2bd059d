#include "PluginProcessor.h"

#include <cmath>

// The chord changes of a playing run in "follow" input, recorded for the editor: the
// first chord after the host or the own clock starts and every change for 8 bars.

void TarovinProcessor::writeCapture (const CaptureInput& in) noexcept
{
    auto& cap = capture;

    if (in.pageNotesMode == 1)
    {
        cap.end();
        return;
    }

    if (! in.hostPlays && ! in.play)
        cap.end();

    // The own clock starts in this block, at tick 0.
    if (in.play && ! clockRunning && ! in.hostPlays)
    {
        cap.end();
        cap.armed = true;
    }

    if (in.hostPlays && ! cap.active && ! cap.armed && cap.count.load (std::memory_order_relaxed) == 0)
        cap.armed = true;

    double base = 0.0;
    if (in.hostPlays && in.hostTick >= 0.0)
        base = in.hostTick;
    else if (in.play && clockRunning && ownClock)
        base = clockTick;

    const double eventTick = in.lastNotePos < 0 ? base : base + in.lastNotePos * in.ticksPerSample;

    if (cap.active && base - cap.start.load (std::memory_order_relaxed) >= (double) arp::ticksPerIdea)
        cap.end();

    if (in.chord.empty())
    {
        cap.lastChord.clear();
        return;
    }

    if (in.chord == cap.lastChord)
        return;

    if (cap.armed)
    {
        cap.beginWrite();
        cap.active = true;
        cap.armed = false;
        cap.setRelaxed (cap.count, 0);
        cap.setRelaxed (cap.done, 0);
        cap.setRelaxed (cap.host, in.hostPlays ? 1 : 0);
        cap.setRelaxed (cap.bpm, in.bpm);
        // A chord up to an eighth note early still starts the capture on that bar line.
        cap.setRelaxed (cap.start, std::floor ((eventTick + 240.0) / arp::ticksPerBar) * arp::ticksPerBar);
        cap.setRelaxed (cap.generation, cap.generation.load (std::memory_order_relaxed) + 1);
    }
    else if (cap.active)
    {
        cap.beginWrite();
    }
    else
    {
        return;
    }

    const int count = cap.count.load (std::memory_order_relaxed);
    if (count < CaptureBuffer::capacity)
    {
        auto& e = cap.events[(size_t) count];
        e.tick.store (eventTick, std::memory_order_relaxed);
        e.low.store (in.chord.words[0], std::memory_order_relaxed);
        e.high.store (in.chord.words[1], std::memory_order_relaxed);
        cap.setRelaxed (cap.count, count + 1);
    }

    cap.endWrite();
    cap.lastChord = in.chord;
}
