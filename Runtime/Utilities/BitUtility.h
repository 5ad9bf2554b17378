#pragma once

#include <cstdint>

// The index of the highest set bit: floor(log2(value)), 0 for values 0 and 1.
inline int32_t FloorLog2(uint32_t value)
{
    int32_t result = 0;
    while (value > 1)
    {
        value >>= 1;
        ++result;
    }
    return result;
}

// Bit sets stored as arrays of 32-bit words: bit i lives in word i / 32 at position i % 32
// (bit 0 the least significant). A set of n bits occupies BitSetWordCount(n) words.

uint32_t BitSetWordCount(uint32_t bitCount);
void BitSetClear(uint32_t* words, uint32_t bitCount);
void BitSetCopy(const uint32_t* source, uint32_t bitCount, uint32_t* destination);
// Clears in the target every bit that is set in the mask.
void BitSetAndNot(const uint32_t* mask, uint32_t bitCount, uint32_t* target);
// Sets every bit of wordCount words.
void FillWordsWithOnes(uint32_t* words, uint32_t wordCount);

// Whether a size is a positive power of two.
inline bool IsPowerOfTwo(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// value rounded up to the next multiple of alignment, which is a power of two.
inline uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// The smallest power of two not below the value; 1 for 0, and 0 above 2^31, where none fits.
inline uint32_t NextPowerOfTwo(uint32_t value)
{
    if (value > (1u << 31))
        return 0;
    uint32_t result = 1;
    while (result < value)
        result *= 2;
    return result;
}

inline bool BitSetTest(const uint32_t* words, uint32_t bit)
{
    return (words[bit >> 5] >> (bit & 31u)) & 1u;
}

inline void BitSetSet(uint32_t* words, uint32_t bit)
{
    words[bit >> 5] |= 1u << (bit & 31u);
}

inline void BitSetReset(uint32_t* words, uint32_t bit)
{
    words[bit >> 5] &= ~(1u << (bit & 31u));
}
