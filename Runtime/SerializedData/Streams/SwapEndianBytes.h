/*
 * Picks the byte swap at compile time from the size of the type, so floats and integers of one
 * size share a path.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Reverses the byte order of a 1, 2, 4 or 8 byte value in place.
template<class T>
inline void SwapEndianBytes(T& value)
{
    // A 1-byte value passes this check but matches no branch below, so it stays unchanged.
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "plain values only");
    if constexpr (sizeof(T) == 2)
    {
        uint16_t bits;
        // Going through memcpy avoids reading a float through an integer pointer, which strict
        // aliasing forbids.
        memcpy(&bits, &value, 2);
        bits = __builtin_bswap16(bits);
        memcpy(&value, &bits, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        uint32_t bits;
        memcpy(&bits, &value, 4);
        bits = __builtin_bswap32(bits);
        memcpy(&value, &bits, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        uint64_t bits;
        memcpy(&bits, &value, 8);
        bits = __builtin_bswap64(bits);
        memcpy(&value, &bits, 8);
    }
}
