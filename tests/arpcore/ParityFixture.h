#pragma once

#include <cstdint>
#include <string>

/** Seed of the committed parity table. */
constexpr uint32_t parityFixtureSeed = 0x7A201CEu;

/** Builds the parity table of the arpeggio core: seeded inputs and what the library
    makes of them, as the JSON text described in tests/fixtures/README.md. */
std::string makeParityFixture (uint32_t seed = parityFixtureSeed);
