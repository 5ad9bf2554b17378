/*
 * Checks the table on both sides of each limit between exponent ranges, such as -26 and -25. The
 * test doesn't build the table, so it needs the start-up pass to have run.
 */
#include <gtest/gtest.h>

#include "Runtime/Callbacks/FloatToHalfTable.h"

namespace
{
TEST(FloatToHalfTable, EntriesByExponent)
{
    const struct
    {
        int32_t exponent;
        uint32_t base;
        uint32_t shift;
    } cases[] = {
        { -127, 0, 24 },
        { -26, 0, 24 },
        { -25, 1, 23 },
        { -20, 32, 18 },
        { -15, 1024, 13 },
        { -14, 2048, 12 },
        { 0, 30720, 12 },
        { 15, 61440, 12 },
        { 16, 0xf800, 24 },
        { 127, 0xf800, 24 },
        { 128, 0xf800, 12 },
    };
    const uint32_t* table = GetFloatToHalfTable();
    for (const auto& row : cases)
    {
        // Adding 127 restores the exponent byte: e = -25 reads index 102.
        uint32_t entry = table[row.exponent + 127];
        EXPECT_EQ(FloatToHalfTableBase(entry), row.base) << "e = " << row.exponent;
        EXPECT_EQ(FloatToHalfTableShift(entry), row.shift) << "e = " << row.exponent;
    }
    for (int32_t index = 0; index < kFloatToHalfTableSize; ++index)
        EXPECT_EQ(table[index] >> 24, 0u) << index;
}
}
