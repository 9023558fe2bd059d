// Writes the arpeggio core's parity table, or checks a committed copy against it.
//
//   arpcore_fixture_gen                 the table on standard output
//   arpcore_fixture_gen --out FILE      the table into FILE
//   arpcore_fixture_gen --check FILE    exit 1, naming the first differing line, unless FILE matches

#include "ParityFixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
int check (const std::string& expected, const char* path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
    {
        std::fprintf (stderr, "cannot read %s\n", path);
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string actual = buffer.str();
    if (actual == expected)
    {
        std::printf ("%s matches the library (%zu bytes)\n", path, actual.size());
        return 0;
    }

    size_t line = 1, at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        line += actual[at++] == '\n' ? 1 : 0;
    std::fprintf (stderr, "%s differs from the library's table at line %zu; regenerate it with --out\n", path, line);
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string table = makeParityFixture();

    if (argc == 3 && std::strcmp (argv[1], "--check") == 0)
        return check (table, argv[2]);

    if (argc == 3 && std::strcmp (argv[1], "--out") == 0)
    {
        std::ofstream out (argv[2], std::ios::binary | std::ios::trunc);
        out << table;
        return out ? 0 : 1;
    }

    if (argc != 1)
    {
        std::fprintf (stderr, "usage: %s [--out FILE | --check FILE]\n", argv[0]);
        return 2;
    }
    std::cout << table;
    return 0;
}
