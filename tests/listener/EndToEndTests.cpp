#include "ListenerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace listentest;

TEST (ListenerEndToEnd, Probe)
{
    auto listener = makeListener (48000.0);
    FakeProcessorFields fields;
    ChordAudioOptions options;
    const auto audio = renderChords (eightChords(), options);
    HostRun host;
    const auto results = host.run (*listener, fields, audio);
    for (int h = 0; h < 16; ++h)
        std::printf ("%d ", fields.heard[(size_t) h].load());
    std::printf ("\nkey %d %d %.3f\n", listener->key().keyRoot, (int) listener->key().keyMinor, listener->key().keyConf);
    int last = -99;
    for (const auto& r : results)
        if (r.chord.playedId != last)
        {
            std::printf ("tick %.1f half %.3f id %d conf %.3f\n", r.playTick, r.playTick / 960.0, r.chord.playedId, r.chord.reading.confidence);
            last = r.chord.playedId;
        }
}

TEST (ListenerEndToEnd, ProbeHalf8)
{
    auto listener = makeListener (48000.0);
    FakeProcessorFields fields;
    ChordAudioOptions options;
    options.chordCount = 10;
    const auto audio = renderChords (eightChords(), options);
    HostRun host;
    host.run (*listener, fields, audio);
    for (int h : { 0, 8 })
    {
        for (int b = 2 * h; b <= 2 * h + 1; ++b)
        {
            const auto& r = listener->beatSlot (b);
            std::printf ("beat %d frames %.2f chroma:", b, r.frames);
            for (float v : r.chroma)
                std::printf (" %.2f", v / r.frames);
            std::printf (" tonal/raw %.3f changed %d usePass %d\n", r.tonal / r.raw, r.changed, r.usePass);
        }
        const auto& hr = listener->halfSlot (h);
        std::printf ("half %d template %d energy %.3f\n", h, hr.templateIndex, hr.energy);
        float x[12] = {}, bass[12] = {}, fr = 0;
        for (int b = 2 * h; b <= 2 * h + 1; ++b)
        {
            const auto& r = listener->beatSlot (b);
            for (int p = 0; p < 12; ++p) { x[p] += r.chroma[p]; bass[p] += r.bass[p]; }
            fr += r.frames;
        }
        for (auto& v : x) v /= fr;
        listen::KeyMask km; const bool hasKey = listener->key().mask (km);
        std::printf ("key %d minor %d conf %.2f: C %.3f Cmaj7 %.3f Cnokey %.3f Cmaj7nokey %.3f bassC %.3f\n", listener->key().keyRoot, (int) listener->key().keyMinor, listener->key().keyConf,
            listen::score (x, 0, 0, hasKey ? &km : nullptr, bass), listen::score (x, 0, 3, hasKey ? &km : nullptr, bass),
            listen::score (x, 0, 0, nullptr, nullptr), listen::score (x, 0, 3, nullptr, nullptr), bass[0]);
    }
}

TEST (ListenerEndToEnd, ProbeMany)
{
    for (float bl : { 0.0f, 0.02f })
    for (int reg : { 48 })
        for (double sr : { 44100.0, 48000.0, 96000.0 })
            for (uint32_t seed = 1; seed <= 8; ++seed)
            {
                auto listener = makeListener (sr);
                FakeProcessorFields fields;
                ChordAudioOptions options;
                options.sampleRate = sr;
                options.seed = seed;
                options.chordRootNote = reg; options.noiseLevel = bl;
                options.chordCount = 24;
                const auto audio = renderChords (eightChords(), options);
                HostRun host;
                host.sampleRate = sr;
                host.run (*listener, fields, audio);
                int errors = 0;
                std::printf ("bass %.2f reg %d sr %.0f seed %u:", bl, reg, sr, seed);
                for (int h = 0; h < 23; ++h)
                {
                    const int want = eightChords()[(size_t) h % 8].expectedId;
                    if (fields.heard[(size_t) h].load() != want)
                    {
                        ++errors;
                        std::printf (" h%d=%d(want %d)", h, fields.heard[(size_t) h].load(), want);
                    }
                }
                std::printf ("  errors %d\n", errors);
            }
}
