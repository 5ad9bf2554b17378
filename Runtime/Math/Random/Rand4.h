#pragma once

#include <cstdint>

// Four xorshift generators side by side for vectorised code, stored by component: x of lanes
// 0-3, then y, z and w. Its owner steps the lanes; it is seeded here.
struct Rand4
{
    uint32_t x[4];
    uint32_t y[4];
    uint32_t z[4];
    uint32_t w[4];

    // Lane i gets the seed chain of RandomState::SetSeed for seed + 367 i.
    void SetSeed(uint32_t seed);
};
