// Writes the processor's chord-fix text table (what each "scFix" / "scSpot" text
// reads as, written back), or checks a committed copy against it. The page's readers
// and writers run the same table, so both sides turn one text into one text.
//
//   sc_fix_fixture_gen --out FILE      the table into FILE
//   sc_fix_fixture_gen --check FILE    exit 1 unless FILE matches

#include "Processor/PluginProcessor.h"

#include "../arpcore/Mulberry32.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
// The hand-picked cases first: the page's documented examples and every rule's edge.
const char* const handPicked[] = {
    "3:3,5:61,2:9",
    "0:9,7:2",
    "3:9,9:9,70:1,12:x,5:1:2",
    " 3:9",
    "3:9 ",
    "",
    ",,,",
    "0:59,59:0,,1:2",
    "4:5,4:6",
    "4294967299:1,1:4294967299",
    "0000000000000000000003:00000009",
    "3:,:9,3,-1:2,2:-1,+2:3",
    "1023:60,1024:1,00001:5,000001:5,7:0061",
    "0:0,10:61,99999:1,5:060",
    "12:34:5",
    "4:60,60:4,59:60",
};

std::string randomText (Mulberry32& r)
{
    static const char alphabet[] = "0123456789012345678901234567890123456789::::,,,,, x-+~";
    std::string text;
    const int pairs = r.between (0, 6);
    for (int p = 0; p < pairs; ++p)
    {
        if (p > 0)
            text += r.between (0, 9) == 0 ? ";" : ",";
        if (r.between (0, 4) == 0)
        {
            const int n = r.between (1, 8);
            for (int i = 0; i < n; ++i)
                text += alphabet[r.between (0, (int) sizeof (alphabet) - 2)];
            continue;
        }
        const int big = r.between (0, 3);
        text += std::to_string (r.between (0, big == 0 ? 1100 : 70));
        text += ":";
        text += std::to_string (r.between (0, big == 1 ? 100 : 62));
    }
    return text;
}

std::string quoted (const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string makeTable()
{
    std::vector<std::string> inputs (std::begin (handPicked), std::end (handPicked));
    Mulberry32 r (20261231u);
    while (inputs.size() < 400)
        inputs.push_back (randomText (r));

    std::ostringstream out;
    out << "{\n\"format\": \"tarovin-sc-fix-texts\",\n\"version\": 1,\n\"cases\": [\n";
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        TarovinProcessor p;
        p.setScFix (inputs[i]);
        p.setSpotFix (inputs[i]);
        out << "{\"in\":" << quoted (inputs[i]) << ",\"scFix\":" << quoted (p.scFixString().toStdString())
            << ",\"scSpot\":" << quoted (p.spotFixString().toStdString()) << "}"
            << (i + 1 < inputs.size() ? ",\n" : "\n");
    }
    out << "]\n}\n";
    return out.str();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto table = makeTable();

    if (argc == 3 && std::strcmp (argv[1], "--out") == 0)
    {
        std::ofstream out (argv[2], std::ios::binary | std::ios::trunc);
        out << table;
        return out ? 0 : 1;
    }
    if (argc == 3 && std::strcmp (argv[1], "--check") == 0)
    {
        std::ifstream in (argv[2], std::ios::binary);
        std::stringstream committed;
        committed << in.rdbuf();
        if (in && committed.str() == table)
        {
            std::printf ("%s matches the processor\n", argv[2]);
            return 0;
        }
        std::fprintf (stderr, "%s differs from the processor's fix texts; regenerate it with --out\n", argv[2]);
        return 1;
    }
    std::fprintf (stderr, "usage: %s --out FILE | --check FILE\n", argv[0]);
    return 2;
}
