/*
 * Hashes a byte range to 32 bits. Inputs of 16 bytes or more run through four independent lanes
 * that are then folded into one word, while shorter ones start from the seed and a prime. The
 * length, the leftover 4-byte words and the leftover bytes are mixed in, in that order, before the
 * final shifts and multiplications spread every bit.
 */
#include "Runtime/Math/Hash/XXHash32.h"

#include <cstring>

namespace
{
constexpr uint32_t kPrime1 = 0x9E3779B1u;
constexpr uint32_t kPrime2 = 0x85EBCA77u;
constexpr uint32_t kPrime3 = 0xC2B2AE3Du;
constexpr uint32_t kPrime4 = 0x27D4EB2Fu;
constexpr uint32_t kPrime5 = 0x165667B1u;

uint32_t RotateLeft(uint32_t value, int count)
{
    // The count must stay between 1 and 31, since shifting by 32 is undefined.
    return (value << count) | (value >> (32 - count));
}

uint32_t Read32(const uint8_t* bytes)
{
    uint32_t value;
    memcpy(&value, bytes, sizeof(value));
    return value;
}

uint32_t Round(uint32_t accumulator, uint32_t input)
{
    return RotateLeft(accumulator + input * kPrime2, 13) * kPrime1;
}
}

uint32_t XXHash32(const void* data, size_t length, uint32_t seed)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const uint8_t* end = bytes + length;
    uint32_t hash;
    if (length >= 16)
    {
        uint32_t lanes[4] = { seed + kPrime1 + kPrime2, seed + kPrime2, seed, seed - kPrime1 };
        // With 39 bytes this takes two steps (32 bytes), leaving one word and three single bytes.
        for (; bytes + 16 <= end; bytes += 16)
        {
            for (int lane = 0; lane < 4; ++lane)
                lanes[lane] = Round(lanes[lane], Read32(bytes + 4 * lane));
        }
        hash = RotateLeft(lanes[0], 1) + RotateLeft(lanes[1], 7) + RotateLeft(lanes[2], 12) + RotateLeft(lanes[3], 18);
    }
    else
        hash = seed + kPrime5;
    hash += static_cast<uint32_t>(length);
    for (; bytes + 4 <= end; bytes += 4)
        hash = RotateLeft(hash + Read32(bytes) * kPrime3, 17) * kPrime4;
    for (; bytes < end; ++bytes)
        hash = RotateLeft(hash + *bytes * kPrime5, 11) * kPrime1;
    hash ^= hash >> 15;
    hash *= kPrime2;
    hash ^= hash >> 13;
    hash *= kPrime3;
    hash ^= hash >> 16;
    return hash;
}
