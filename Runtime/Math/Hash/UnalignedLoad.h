#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Reads of little-endian words at any byte address, as the hash functions consume their input.
// The engine runs on little-endian processors only, so a plain copy gives the word's value.
static_assert(std::endian::native == std::endian::little, "word loads assume a little-endian processor");

inline uint64_t LoadUnaligned64(const uint8_t* bytes)
{
    uint64_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

inline uint32_t LoadUnaligned32(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}
