#pragma once

#include <cstdint>

#include "Runtime/Math/Float4.h"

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

// One xorshift step of every lane; the new w words.
inline UInt4 DrawRand4(Rand4& random)
{
    UInt4 x, y, z, w;
    __builtin_memcpy(&x, random.x, sizeof(x));
    __builtin_memcpy(&y, random.y, sizeof(y));
    __builtin_memcpy(&z, random.z, sizeof(z));
    __builtin_memcpy(&w, random.w, sizeof(w));
    const UInt4 t = x ^ (x << 11);
    const UInt4 drawn = w ^ (w >> 19) ^ t ^ (t >> 8);
    __builtin_memcpy(random.x, &y, sizeof(y));
    __builtin_memcpy(random.y, &z, sizeof(z));
    __builtin_memcpy(random.z, &w, sizeof(w));
    __builtin_memcpy(random.w, &drawn, sizeof(drawn));
    return drawn;
}
