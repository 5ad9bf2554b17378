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

    // Stored as sixteen "UInt8" fields, "bytes[0]" to "bytes[15]".
    static const char* GetTypeString() { return "Hash128"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = { "bytes[0]", "bytes[1]", "bytes[2]", "bytes[3]", "bytes[4]", "bytes[5]", "bytes[6]", "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]" };
        for (int index = 0; index < 16; ++index)
            transfer.Transfer(hashData.bytes[index], kNames[index]);
    }
};

// 32 lower-case hex digits, two per byte in byte order.
core::string Hash128ToString(const Hash128& hash);
