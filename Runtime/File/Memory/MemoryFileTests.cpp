#include "Runtime/File/Memory/MemoryFile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/Memory/MultiBlocksMemoryFileData.h"

TEST(MemoryFile, ModeDecidesWhetherReadsAndWritesAreAllowed)
{
    struct Case { FileOpenMode mode; bool reads; bool writes; };
    const Case cases[] = {
        { kFileOpenRead, true, false },
        { kFileOpenWrite, false, true },
        { kFileOpenReadWrite, true, true },
        { kFileOpenAppend, false, true },
    };
    for (const Case& testCase : cases)
    {
        MemoryFile file(kMemFile, nullptr, testCase.mode);
        uint8_t byte = 1;
        uint64_t count = 0;
        EXPECT_EQ(testCase.writes, file.WriteAt(0, 1, &byte, count)) << testCase.mode;
        EXPECT_EQ(testCase.writes, file.Truncate(0)) << testCase.mode;
        EXPECT_EQ(testCase.reads, file.ReadAt(0, 1, &byte, count)) << testCase.mode;
    }
}

TEST(MemoryFile, ZeroByteReadAnswersTrueAtTheEndAndFalsePastIt)
{
    MemoryFile file(kMemFile, nullptr, kFileOpenReadWrite);
    uint64_t count = 0;
    ASSERT_TRUE(file.Write(4, "abcd", count));
    char buffer[4];

    EXPECT_TRUE(file.ReadAt(4, 0, buffer, count));
    EXPECT_TRUE(file.ReadAt(4, 1, buffer, count));
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(file.ReadAt(5, 0, buffer, count));
}

TEST(MemoryFile, SeekCountsBackFromTheEndAndRefusesTargetsOutside)
{
    MemoryFile file(kMemFile, nullptr, kFileOpenReadWrite);
    uint64_t count = 0;
    file.Write(10, "0123456789", count);

    EXPECT_TRUE(file.Seek(4, kSeekEnd));
    EXPECT_EQ(6u, file.Position());
    EXPECT_TRUE(file.Seek(-2, kSeekCurrent));
    EXPECT_EQ(4u, file.Position());
    EXPECT_FALSE(file.Seek(11, kSeekBegin));
    EXPECT_FALSE(file.Seek(-5, kSeekCurrent));
    EXPECT_FALSE(file.Seek(0, static_cast<SeekOrigin>(7)));
    EXPECT_EQ(4u, file.Position());
}

TEST(MemoryFile, EntryOverCallerMemoryWritesNoFurtherThanItsEnd)
{
    char memory[8] = { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h' };
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(MakeMemoryFileEntry(kMemFile, kFileOpenReadWrite, memory, sizeof(memory), false), kFileOpenReadWrite, 0));

    uint64_t count = 0;
    EXPECT_TRUE(accessor.WriteAt(6, 4, "WXYZ", count));
    EXPECT_EQ(2u, count);
    EXPECT_TRUE(accessor.WriteAt(8, 1, "Q", count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(8u, accessor.Size());
    EXPECT_EQ(0, memcmp(memory, "abcdefWX", 8));

    char read[8];
    EXPECT_TRUE(accessor.ReadAt(0, 8, read, count));
    EXPECT_EQ(0, memcmp(read, "abcdefWX", 8));
    EXPECT_TRUE(accessor.Close());
    EXPECT_TRUE(accessor.Close());
}

TEST(MemoryFile, EntryOverOwnedMemoryGrowsPastItsFirstLength)
{
    void* memory = AllocateWithLabel(4, 16, kMemFile, 0, "", __LINE__);
    memcpy(memory, "abcd", 4);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(MakeMemoryFileEntry(kMemFile, kFileOpenReadWrite, memory, 4, true), kFileOpenReadWrite, 0));

    uint64_t count = 0;
    EXPECT_TRUE(accessor.WriteAt(4, 3, "efg", count));
    EXPECT_EQ(3u, count);
    char read[7];
    EXPECT_TRUE(accessor.ReadAt(0, 7, read, count));
    EXPECT_EQ(0, memcmp(read, "abcdefg", 7));
    EXPECT_TRUE(accessor.Close());
}
