/*
 * Covers both outcomes of SystemCalloc: a zeroed block and a refused overflow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "Runtime/Allocator/Heaps/LowLevelAllocator.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Testing/ConsoleCapture.h"

TEST(SystemCalloc, GivesZeroedMemory)
{
    unsigned char* bytes = static_cast<unsigned char*>(SystemCalloc(129, 8));
    ASSERT_NE(bytes, nullptr);
    for (int offset = 0; offset < 129 * 8; ++offset)
        ASSERT_EQ(bytes[offset], 0) << offset;
    free(bytes);
}

TEST(SystemCalloc, OverflowingProductIsLoggedAndRefused)
{
    ConsoleCapture console;
    // Three times half of SIZE_MAX is about 1.5 * SIZE_MAX, which size_t cannot hold.
    EXPECT_EQ(SystemCalloc(SIZE_MAX / 2, 3), nullptr);
    EXPECT_TRUE(console.Contains("Overflow in memory allocator."));
    // The first captured level is a digit character, so subtracting '0' gives its number.
    EXPECT_EQ(console.Levels()[0] - '0', kConsoleLevelError);
}
