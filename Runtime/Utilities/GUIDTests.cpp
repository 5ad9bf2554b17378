/*
 * Checks the text form of a GUID, its creation, and its layout when serialised.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Utilities/GUID.h"

TEST(GUID, TextStartsEachWordWithItsLowestNibble)
{
    const GUID first = { 0x00000001u, 0, 0, 0xF0000000u };
    // The lowest nibble of word 0 is the first digit and the highest nibble of word 3 the last,
    // hence 30 zeros between them.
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
    // CreateGUID leaves all zeros when the random source fails, so this also shows that it worked.
    EXPECT_NE(first, zero);
    EXPECT_NE(first, second);
    EXPECT_EQ(GUIDToString(first).size(), 32u);
}

TEST(GUID, StoredAsFourUnsignedWordsInOrder)
{
    // In little-endian order 0x04030201 is stored as 01 02 03 04 and the next words carry on the
    // count, so a swapped byte or word would break the sequence.
    GUID stored = { 0x04030201u, 0x08070605u, 0x0C0B0A09u, 0x100F0E0Du };
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    ASSERT_EQ(bytes.size(), 16u);
    for (size_t index = 0; index < bytes.size(); ++index)
        EXPECT_EQ(bytes[index], index + 1) << index;
    GUID read = {};
    EXPECT_TRUE(ReadBinaryBytes(read, bytes));
    EXPECT_EQ(read, stored);

    TypeTree tree;
    BuildTypeTree(stored, tree);
    EXPECT_STREQ(tree.Root().Type(), "GUID");
    int32_t words = 0;
    for (TypeTreeIterator word = tree.Root().Children(); !word.IsNull(); word = word.Next(), ++words)
    {
        EXPECT_STREQ(word.Type(), "unsigned int");
        EXPECT_STREQ(word.Name(), ("data[" + std::to_string(words) + "]").c_str());
    }
    // The loop checks only the fields it meets; the count catches a missing or extra one.
    EXPECT_EQ(words, 4);
}
