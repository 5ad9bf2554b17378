/*
 * Bit-set operations that work on whole 32-bit words: a bit count is rounded up to words, so bits
 * beyond the count in the last word are cleared or copied too.
 */
#include "Runtime/Utilities/BitUtility.h"

#include <cstring>

uint32_t BitSetWordCount(uint32_t bitCount)
{
    // Rounding after the division avoids the overflow of bitCount + 31.
    return bitCount / 32u + ((bitCount % 32u) != 0 ? 1u : 0u);
}

void BitSetClear(uint32_t* words, uint32_t bitCount)
{
    memset(words, 0, BitSetWordCount(bitCount) * sizeof(uint32_t));
}

void BitSetCopy(const uint32_t* source, uint32_t bitCount, uint32_t* destination)
{
    memcpy(destination, source, BitSetWordCount(bitCount) * sizeof(uint32_t));
}

void BitSetAndNot(const uint32_t* mask, uint32_t bitCount, uint32_t* target)
{
    uint32_t wordCount = BitSetWordCount(bitCount);
    for (uint32_t word = 0; word < wordCount; ++word)
        target[word] &= ~mask[word];
}

void FillWordsWithOnes(uint32_t* words, uint32_t wordCount)
{
    memset(words, 0xFF, wordCount * sizeof(uint32_t));
}
