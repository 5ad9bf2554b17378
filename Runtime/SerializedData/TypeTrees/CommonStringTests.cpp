/*
 * Pins the byte layout of the name block and the results of looking texts up in it. Names are
 * passed as std::string copies, whose pointers lie outside the block, so the hash look-up runs
 * instead of the early return. The index must already be built when these tests run, or the copies
 * would come back null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/SerializedData/TypeTrees/CommonString.h"

// Offsets are stored in files, so a few fixed points pin the whole layout.
TEST(CommonString, NamesSitAtTheirFileFormatOffsets)
{
    struct Case { const char* name; size_t offset; };
    const Case cases[] = {
        { "AABB", 0 },
        { "AnimationClip", 5 },
        { "int", 222 },
        { "m_Name", 427 },
        { "PPtr<Object>", 633 },
        { "string", 840 },
        { "unsigned int", 934 },
        { "m_ScriptingClassIdentifier", 1015 },
        { "m_CorrespondingSourceObject", 1093 },
    };
    for (const Case& c : cases)
    {
        std::string copy = c.name;
        EXPECT_EQ(FindInternedString(copy.c_str()), CommonStringBuffer + c.offset) << c.name;
    }
}

TEST(CommonString, BlockHoldsOneHundredFiveNamesThenTheEmptyString)
{
    EXPECT_EQ(CommonStringBuffer[kCommonStringEmptyOffset], '\0');
    // Two NULs in a row: the one at 1120 ends the last name, the one at 1121 is the empty string.
    EXPECT_EQ(CommonStringBuffer[kCommonStringEmptyOffset - 1], '\0');
    // The last name has 27 characters, so this points at 1121 - 27 - 1 = 1093, the offset listed
    // in the first test.
    EXPECT_STREQ(CommonStringBuffer + kCommonStringEmptyOffset - strlen("m_CorrespondingSourceObject") - 1, "m_CorrespondingSourceObject");

    int count = 0;
    for (const char* text = CommonStringBuffer; text < CommonStringBuffer + kCommonStringEmptyOffset; text += strlen(text) + 1)
    {
        ASSERT_NE(text[0], '\0') << "empty name at offset " << (text - CommonStringBuffer);
        ++count;
    }
    EXPECT_EQ(count, 105);
}

TEST(CommonString, EveryNameOfTheBlockIsFoundFromACopy)
{
    for (const char* text = CommonStringBuffer; text < CommonStringBuffer + kCommonStringEmptyOffset; text += strlen(text) + 1)
    {
        std::string copy = text;
        // Pointers are compared here, not texts, so a name occurring twice would fail at its
        // second place.
        EXPECT_EQ(FindInternedString(copy.c_str()), text) << text;
    }
}

TEST(CommonString, TextsOutsideTheBlockAreNotFound)
{
    // Covers a wrong case, a trailing space and a bare prefix, so only exact whole names match.
    const char* const misses[] = { "", "m_name", "m_Name ", "PPtr<", "Player Ship" };
    for (const char* miss : misses)
    {
        std::string copy = miss;
        EXPECT_EQ(FindInternedString(copy.c_str()), nullptr) << '"' << miss << '"';
    }
}

TEST(CommonString, PointersIntoTheBlockAndNullComeBackAsGiven)
{
    EXPECT_EQ(FindInternedString(nullptr), nullptr);
    const char* tail = CommonStringBuffer + 429;  // "Name", the tail of "m_Name"
    EXPECT_EQ(FindInternedString(tail), tail);
    const char* empty = CommonStringBuffer + kCommonStringEmptyOffset;
    EXPECT_EQ(FindInternedString(empty), empty);
    EXPECT_TRUE(IsCommonString(empty));
    // One past the last byte is already outside.
    EXPECT_FALSE(IsCommonString(CommonStringBuffer + kCommonStringBufferSize));
}
