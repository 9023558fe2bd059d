#pragma once

#include <cstdint>

/** The fixture generator's random source: Mulberry32, chosen because a twin in any
    language reproduces it in a few lines of 32-bit integer arithmetic. */
class Mulberry32
{
public:
    explicit Mulberry32 (uint32_t seed)
        : state (seed)
    {
    }

    uint32_t next()
    {
        state += 0x6D2B79F5u;
        uint32_t t = state;
        t = (t ^ (t >> 15)) * (t | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        return t ^ (t >> 14);
    }

    /** A whole number in lo..hi (both included). */
    int32_t between (int32_t lo, int32_t hi)
    {
        const uint32_t span = (uint32_t) ((int64_t) hi - lo + 1);
        return (int32_t) (lo + (int64_t) (next() % span));
    }

    /** True with the given chance in percent. */
    bool chance (int32_t percent) { return between (0, 99) < percent; }

private:
    uint32_t state;
};
