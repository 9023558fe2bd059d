#pragma once

#include <cstdint>

namespace arp
{

constexpr int minRange = 1;
constexpr int maxRange = 4;

/** Pitch class of any pitch, negative ones included. */
constexpr int32_t pitchClass (int64_t pitch) { return (int32_t) (((pitch % 12) + 12) % 12); }

/** Non-negative remainder; the divisor must be positive. */
constexpr int64_t wrapIndex (int64_t value, int64_t divisor) { return ((value % divisor) + divisor) % divisor; }

/** Octave range a chord-tone index spans. Out-of-range values are clamped, so the
    modulo by tones x range can never divide by zero. */
constexpr int clampRange (int range) { return range < minRange ? minRange : (range > maxRange ? maxRange : range); }

constexpr int64_t clamp64 (int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

/** Pitches are worked out in 64 bits so absurd octave or step values cannot overflow;
    results handed out as int32 saturate. */
constexpr int32_t saturate32 (int64_t v) { return (int32_t) clamp64 (v, INT32_MIN, INT32_MAX); }

constexpr bool hasClass (uint32_t mask, int32_t pc) { return ((mask >> pc) & 1u) != 0; }

constexpr int countClasses (uint32_t mask)
{
    int n = 0;
    for (int pc = 0; pc < 12; ++pc)
        n += (int) ((mask >> pc) & 1u);
    return n;
}

} // namespace arp
