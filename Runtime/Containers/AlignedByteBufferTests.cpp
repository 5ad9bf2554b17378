/*
 * Checks that a copy shares no storage with its source yet matches its label, sizes, word and used
 * bytes, and that destroying and copying empty buffers leave null storage.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Containers/AlignedByteBuffer.h"

TEST(AlignedByteBuffer, CopyHasItsOwnAlignedStorageWithTheUsedBytes)
{
    AlignedByteBuffer source;
    source.label = kMemTest;
    source.capacity = 100;
    source.storage = static_cast<uint8_t*>(AllocateWithLabel(source.capacity, 64, kMemTest, 0, __FILE__, __LINE__));
    memcpy(source.storage, "command bytes", 13);
    // Length 13 differs from capacity 100, so a copy that confused the two would show.
    source.length = 13;
    source.userWord = 0x1234;

    AlignedByteBuffer copy;
    ASSERT_TRUE(CopyAlignedByteBuffer(copy, source));
    EXPECT_NE(copy.storage, source.storage);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.storage) % 64, 0u);
    EXPECT_EQ(copy.label, MemLabelId(kMemTest));
    EXPECT_EQ(copy.capacity, 100u);
    EXPECT_EQ(copy.length, 13u);
    EXPECT_EQ(copy.userWord, 0x1234u);
    EXPECT_EQ(memcmp(copy.storage, "command bytes", 13), 0);

    DestroyAlignedByteBuffer(source);
    DestroyAlignedByteBuffer(copy);
    EXPECT_EQ(copy.storage, nullptr);
    EXPECT_EQ(copy.capacity, 0u);

    // With capacity 0 nothing is allocated; copy was destroyed above, so it is a valid empty
    // target.
    AlignedByteBuffer empty;
    ASSERT_TRUE(CopyAlignedByteBuffer(copy, empty));
    EXPECT_EQ(copy.storage, nullptr);
}
