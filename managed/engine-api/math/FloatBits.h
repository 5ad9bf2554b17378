#pragma once
// Float comparisons and hashes shared by the managed value types.
#include <cstdint>
#include <cstring>

namespace VorelEngine
{
// The float's 32-bit pattern read as a signed integer: the per-component hash.
inline int32_t FloatHash(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Exact equality in which NaN equals NaN and +0 equals -0.
inline bool FloatEqualsExactly(float a, float b) { return a == b || (a != a && b != b); }

// Combines the hashes of up to four fields as every value type here does: h0 ^ (h1 << 2) ^ (h2 >> 2) ^ (h3 >> 1).
inline int32_t CombineFieldHashes(int32_t h0, int32_t h1) { return h0 ^ static_cast<int32_t>(static_cast<uint32_t>(h1) << 2); }
inline int32_t CombineFieldHashes(int32_t h0, int32_t h1, int32_t h2) { return CombineFieldHashes(h0, h1) ^ (h2 >> 2); }
inline int32_t CombineFieldHashes(int32_t h0, int32_t h1, int32_t h2, int32_t h3) { return CombineFieldHashes(h0, h1, h2) ^ (h3 >> 1); }
}
