/*
 * Streams bytes through a BlockCacheWriter into a BlockMemoryCacheWriter, then checks the
 * position, the block bookkeeping and the stored bytes. Each test binds the cursor with Init,
 * writes, and calls Finish before it reads the length or the contents, because the memory target
 * takes its length from FinishWriting. The sizes are picked around the 256-byte block edge, where
 * the cursor changes blocks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/SerializedData/Caches/BlockCacheWriter.h"
#include "Runtime/SerializedData/Caches/BlockMemoryCacheWriter.h"

namespace
{
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // Neighbouring bytes differ by 7 modulo 256, so a lost or doubled byte shifts the rest and
    // shows in a comparison.
    for (size_t index = 0; index < size; ++index)
        bytes[index] = static_cast<uint8_t>(index * 7 + 1);
    return bytes;
}

std::vector<uint8_t> Contents(BlockMemoryCacheWriter& memory)
{
    // The length is 0 until Finish, so calling this earlier gives an empty vector.
    std::vector<uint8_t> bytes(memory.GetLength());
    // Byte 1000 is found in block 3 at offset 232.
    for (size_t index = 0; index < bytes.size(); ++index)
        bytes[index] = memory.GetCacheBlocks()[index / 256][index % 256];
    return bytes;
}
}

TEST(BlockCacheWriter, WriteEndingAtBlockEndMovesToStartOfNextBlock)
{
    BlockMemoryCacheWriter memory(kMemSerialization);
    BlockCacheWriter writer;
    writer.Init(memory);
    const std::vector<uint8_t> bytes = Pattern(256);
    writer.Write(bytes.data(), 252);
    EXPECT_EQ(writer.m_BlockIndex, 0);
    // 252 + 4 is not below the block end at 256, so this exact fit takes the slow path.
    writer.Write(bytes.data() + 252, 4);

    EXPECT_EQ(writer.m_BlockIndex, 1);
    EXPECT_EQ(writer.m_Current, writer.m_BlockStart);
    EXPECT_EQ(writer.GetPosition(), 256u);
    // Block 0 was given back on the move, so only block 1 is held.
    EXPECT_EQ(memory.GetAcquiredCount(), 1);
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(memory.GetAcquiredCount(), 0);
    EXPECT_EQ(Contents(memory), bytes);
}

TEST(BlockCacheWriter, LargeAndStraddlingWritesKeepEveryByte)
{
    BlockMemoryCacheWriter memory(kMemSerialization);
    BlockCacheWriter writer;
    writer.Init(memory);
    const std::vector<uint8_t> bytes = Pattern(1500);
    writer.Write(bytes.data(), 3);
    writer.WriteDirect(bytes.data() + 3, 1000);  // crosses several blocks from an odd offset
    writer.Write(bytes.data() + 1003, 497);
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(memory.GetLength(), 1500u);
    EXPECT_EQ(Contents(memory), bytes);
}

TEST(BlockCacheWriter, Align4WritesZerosUpToAMultipleOfFour)
{
    BlockMemoryCacheWriter memory(kMemSerialization);
    BlockCacheWriter writer;
    writer.Init(memory);
    const uint8_t one = 0xFF;
    writer.Write(one);
    writer.Align4();
    EXPECT_EQ(writer.GetPosition(), 4u);
    writer.Align4();
    EXPECT_EQ(writer.GetPosition(), 4u);
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(Contents(memory), (std::vector<uint8_t> { 0xFF, 0, 0, 0 }));
}

TEST(BlockMemoryCacheWriter, FinishWritingKeepsOneBlockMoreThanTheFullOnes)
{
    struct Case { uint64_t written; size_t blocks; };
    const Case cases[] = { { 0, 1 }, { 255, 1 }, { 256, 2 }, { 1000, 4 } };
    for (const Case& c : cases)
    {
        BlockMemoryCacheWriter memory(kMemSerialization);
        BlockCacheWriter writer;
        writer.Init(memory);
        const std::vector<uint8_t> bytes = Pattern(1024);
        writer.WriteDirect(bytes.data(), 1024);  // more blocks than kept, so extra ones are freed
        // Moving back makes Finish report this size instead of 1024.
        writer.SetPosition(c.written);
        EXPECT_TRUE(writer.Finish());
        EXPECT_EQ(memory.GetBlockCount(), c.blocks) << c.written;
        EXPECT_EQ(memory.GetLength(), c.written);
    }
}
