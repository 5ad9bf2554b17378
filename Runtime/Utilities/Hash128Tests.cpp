/*
 * Checks the text form, folding and clearing of Hash128.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/Hash128.h"

TEST(Hash128, TextIsTwoDigitsPerByteInByteOrder)
{
    Hash128 hash;
    for (int index = 0; index < 16; ++index)
        hash.hashData.bytes[index] = static_cast<uint8_t>(index);
    EXPECT_EQ(Hash128ToString(hash), "000102030405060708090a0b0c0d0e0f");

    // The values 0 to 15 have a zero high nibble; this one tests the high digit too.
    hash.hashData.bytes[15] = 0xF0;
    EXPECT_EQ(Hash128ToString(hash), "000102030405060708090a0b0c0d0ef0");
}

TEST(Hash128, FoldAndReset)
{
    Hash128 hash;
    hash.hashData.u32[0] = 0x000000FFu;
    hash.hashData.u32[1] = 0x0000FF00u;
    hash.hashData.u32[2] = 0x00FF0000u;
    hash.hashData.u32[3] = 0xFF0000FFu;
    // The low bytes of words 0 and 3 are both 0xFF and cancel out.
    EXPECT_EQ(hash.Fold32(), 0xFFFFFF00u);

    hash.Reset();
    EXPECT_EQ(hash.Fold32(), 0u);
    EXPECT_EQ(Hash128ToString(hash), "00000000000000000000000000000000");
}
