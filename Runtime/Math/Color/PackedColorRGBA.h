#pragma once

#include <cstdint>

// An 8-bit-per-channel colour in one 32-bit word, r in the lowest byte.
struct PackedColorRGBA
{
    uint8_t r, g, b, a;

    PackedColorRGBA() = default;
    constexpr PackedColorRGBA(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
};

static_assert(sizeof(PackedColorRGBA) == 4, "one 32-bit word");
