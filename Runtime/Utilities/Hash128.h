#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

// A 128-bit content hash: 16 bytes, also seen as the pair of 64-bit words the 128-bit hash
// function writes (in that order) or as four 32-bit words.
struct Hash128
{
    union
    {
        uint8_t bytes[16];
        uint32_t u32[4];
        uint64_t u64[2];
    } hashData;

    void Reset();
    // Exclusive or of the four 32-bit words.
    uint32_t Fold32() const;

    bool operator==(const Hash128& other) const
    {
        return hashData.u64[0] == other.hashData.u64[0] && hashData.u64[1] == other.hashData.u64[1];
    }
    bool operator!=(const Hash128& other) const { return !(*this == other); }
};

// 32 lower-case hex digits, two per byte in byte order.
core::string Hash128ToString(const Hash128& hash);
