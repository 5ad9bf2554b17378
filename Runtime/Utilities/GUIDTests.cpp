#include <gtest/gtest.h>

#include <string>

#include "Runtime/Utilities/GUID.h"

TEST(GUID, TextStartsEachWordWithItsLowestNibble)
{
    const GUID first = { 0x00000001u, 0, 0, 0xF0000000u };
    EXPECT_EQ(GUIDToString(first), ("1" + std::string(30, '0') + "f").c_str());

    const GUID second = { 0x12345678u, 0xABCDEF09u, 0, 0xFFFFFFFFu };
    EXPECT_EQ(GUIDToString(second), "8765432190fedcba00000000ffffffff");
}

TEST(GUID, CreatedIdentifiersDiffer)
{
    GUID first;
    GUID second;
    CreateGUID(&first);
    CreateGUID(&second);
    const GUID zero = { 0, 0, 0, 0 };
    EXPECT_NE(first, zero);
    EXPECT_NE(first, second);
    EXPECT_EQ(GUIDToString(first).size(), 32u);
}
