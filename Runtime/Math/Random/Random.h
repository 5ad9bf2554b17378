#pragma once

#include <cstdint>

// A 128-bit xorshift generator.
struct RandomState
{
    uint32_t x, y, z, w;

    // x = seed, and each following word = 1812433253 * previous + 1 (modulo 2^32).
    void SetSeed(uint32_t seed);

    // Advances the state and returns the new w.
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // Uniform in [0, 1], both ends included.
    float GetFloat() { return float(Get() & 0x7FFFFF) / 8388607.0f; }

    // Uniform between a and b, both included; a may exceed b.
    float GetRange(float a, float b) { return b + GetFloat() * (a - b); }
};

// The general integer range draw: min included and max excluded for min < max, (max, min] for
// min > max; min = max gives min without a step. Modulo on unsigned 32-bit values, so no range
// overflows.
int32_t RandomRangeInt(RandomState& state, int32_t min, int32_t max);

// The process-wide state behind the script random functions; seeded at start-up from the
// calendar time. Main thread only.
RandomState& GetGlobalRandom();
