/*
 * Checks the bit-set helpers and NextPowerOfTwo against values worked out by hand. Arrays are
 * longer than the sets in them, so a write past the last word of a set would show.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/BitUtility.h"

TEST(BitUtility, WordCountRoundsUpToWholeWords)
{
    // The last row would come out as 0 if 31 were added before dividing, because the sum wraps in
    // 32 bits.
    const uint32_t cases[][2] = { { 0, 0 }, { 1, 1 }, { 32, 1 }, { 33, 2 }, { 64, 2 }, { 0xFFFFFFFFu, 0x8000000u } };
    for (const auto& row : cases)
        EXPECT_EQ(BitSetWordCount(row[0]), row[1]) << row[0];
}

TEST(BitUtility, OperationsTouchOnlyTheWordsOfTheSet)
{
    uint32_t target[3] = { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xABCDu };
    const uint32_t mask[3] = { 0x0000FFFFu, 0x80000001u, 0xFFFFFFFFu };
    BitSetAndNot(mask, 40, target);  // 40 bits: two words
    EXPECT_EQ(target[0], 0xFFFF0000u);
    // The mask clears bits 0 and 31 of this word. Bit 31 is bit 63 of the array, beyond the 40
    // asked for, so the last word is handled whole.
    EXPECT_EQ(target[1], 0x7FFFFFFEu);
    EXPECT_EQ(target[2], 0xABCDu);

    uint32_t copy[3] = { 0, 0, 7 };
    BitSetCopy(target, 33, copy);
    EXPECT_EQ(copy[0], target[0]);
    EXPECT_EQ(copy[1], target[1]);
    EXPECT_EQ(copy[2], 7u);

    BitSetClear(copy, 32);
    EXPECT_EQ(copy[0], 0u);
    EXPECT_EQ(copy[1], target[1]);

    FillWordsWithOnes(copy, 2);
    EXPECT_EQ(copy[1], 0xFFFFFFFFu);
    EXPECT_EQ(copy[2], 7u);
}

TEST(BitUtility, SingleBitsLiveInWordIOver32AtPositionIMod32)
{
    uint32_t words[2] = { 0, 0 };
    BitSetSet(words, 0);
    // 37 = 32 + 5: word 1, position 5.
    BitSetSet(words, 37);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 1u << 5);
    EXPECT_TRUE(BitSetTest(words, 37));
    EXPECT_FALSE(BitSetTest(words, 36));
    BitSetReset(words, 37);
    EXPECT_EQ(words[1], 0u);
}

TEST(BitUtility, NextPowerOfTwoIsZeroWhereNoneFits)
{
    const struct { uint32_t value, expected; } cases[] = {
        { 0, 1 }, { 1, 1 }, { 3, 4 }, { 4096, 4096 }, { 4097, 8192 },
        { 1u << 31, 1u << 31 }, { (1u << 31) + 1, 0 }, { UINT32_MAX, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c.value), c.expected) << c.value;
}
