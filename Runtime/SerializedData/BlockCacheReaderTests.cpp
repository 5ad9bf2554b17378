/*
 * Exercises a block-wise read cursor against a stream whose bytes can be computed from their
 * position. The fixture writes 1000 bytes through BlockCacheWriter into a memory cache, finishes
 * the writer, and wraps the resulting blocks in a read source. The tests then open a reader on a
 * range, move it, and compare bytes, position and the out-of-range flag, with ConsoleCapture
 * holding the logged text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/SerializedData/BlockCacheReader.h"
#include "Runtime/SerializedData/BlockCacheWriter.h"
#include "Runtime/SerializedData/BlockMemoryCacheWriter.h"
#include "Runtime/SerializedData/MemoryCacherReadBlocks.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// 13 is odd, so 256 positions in a row give 256 different values, and a read that is a few bytes
// off shows up.
uint8_t ByteAt(size_t position)
{
    return static_cast<uint8_t>(position * 13 + 5);
}

// A memory stream of 1000 patterned bytes and a block reader over it.
class BlockCacheReaderTest : public ::testing::Test
{
protected:
    static constexpr size_t kLength = 1000;

    BlockCacheReaderTest() : m_Memory(kMemSerialization)
    {
        BlockCacheWriter writer;
        writer.Init(m_Memory);
        for (size_t position = 0; position < kLength; ++position)
            writer.Write(ByteAt(position));
        writer.Finish();
        m_Source = std::make_unique<MemoryCacherReadBlocks>(m_Memory.GetCacheBlocks(), kLength, BlockMemoryCacheWriter::kBlockSize);
    }

    std::vector<uint8_t> Expected(size_t position, size_t size)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t index = 0; index < size; ++index)
            bytes[index] = ByteAt(position + index);
        return bytes;
    }

    BlockMemoryCacheWriter m_Memory;
    // Built from the blocks of m_Memory and declared after it, so it is destroyed first.
    std::unique_ptr<MemoryCacherReadBlocks> m_Source;
};
}

TEST_F(BlockCacheReaderTest, ReadStraddlingABlockEndJoinsBothBlocks)
{
    BlockCacheReader reader;
    reader.Init(*m_Source, 0, kLength);
    // Two bytes are left before the block end at 256; the other two come from block 1, which
    // leaves the cursor at 258.
    reader.Skip(254);
    std::vector<uint8_t> bytes(4);
    reader.Read(bytes.data(), 4);
    EXPECT_EQ(bytes, Expected(254, 4));
    EXPECT_EQ(reader.m_BlockIndex, 1);
    EXPECT_EQ(reader.GetPosition(), 258u);
    EXPECT_FALSE(reader.IsOutOfRange());
    EXPECT_EQ(reader.End(), 258u);
}

TEST_F(BlockCacheReaderTest, ReadEndingAtBlockEndStaysInTheBlock)
{
    BlockCacheReader reader;
    reader.Init(*m_Source, 0, kLength);
    std::vector<uint8_t> bytes(256);
    reader.Read(bytes.data(), 256);
    EXPECT_EQ(bytes, Expected(0, 256));
    EXPECT_EQ(reader.m_BlockIndex, 0);
    // A read that uses up the block leaves the cursor on its end; block 1 is needed only for the
    // next byte.
    EXPECT_EQ(reader.m_Current, reader.m_BlockEnd);
    uint8_t next = 0;
    reader.Read(next);
    EXPECT_EQ(next, ByteAt(256));
}

TEST_F(BlockCacheReaderTest, DirectReadsMatchTheStreamFromAnyOffset)
{
    struct Case { size_t position; size_t size; };
    // The cases cover the whole stream, a start and end inside blocks, two whole blocks, a read
    // that stops exactly at a block end, and the last byte.
    const Case cases[] = { { 0, 1000 }, { 100, 700 }, { 256, 512 }, { 3, 253 }, { 999, 1 } };
    for (const Case& c : cases)
    {
        BlockCacheReader reader;
        reader.Init(*m_Source, 0, kLength);
        reader.Seek(c.position);
        std::vector<uint8_t> bytes(c.size);
        reader.ReadDirect(bytes.data(), c.size);
        EXPECT_EQ(bytes, Expected(c.position, c.size)) << c.position;
        EXPECT_EQ(reader.GetPosition(), c.position + c.size) << c.position;
        EXPECT_FALSE(reader.IsOutOfRange());
        reader.End();
    }
}

TEST_F(BlockCacheReaderTest, ReadPastRangeEndZeroFillsAndReportsOnce)
{
    ConsoleCapture console;
    BlockCacheReader reader;
    reader.Init(*m_Source, 0, 200);  // the source goes on; only the range ends
    // Two bytes remain in the range but four are asked for, so the whole value becomes zero, not
    // just its upper half.
    reader.Skip(198);
    uint32_t value = 0xFFFFFFFFu;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfRange());
    EXPECT_TRUE(console.Contains("The file 'none' is corrupted! Remove it and launch vorel again!\n[Position out of bounds!]")) << console.Text();
    const size_t firstReport = console.Text().find("corrupted");
    EXPECT_EQ(console.Text().find("corrupted", firstReport + 1), std::string::npos);

    console.Clear();
    value = 0xFFFFFFFFu;
    reader.Read(value);
    std::vector<uint8_t> large(600, 0xFF);
    reader.ReadDirect(large.data(), large.size());
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(large, std::vector<uint8_t>(600, 0));
    // The flag is already set, so neither of the later reads may log again.
    EXPECT_EQ(console.Text(), "");
    reader.End();
}

TEST_F(BlockCacheReaderTest, ReadPastSourceEndZeroFills)
{
    ConsoleCapture console;
    BlockCacheReader reader;
    reader.Init(*m_Source, 0, kLength);
    reader.Skip(998);
    uint8_t bytes[4] = { 0xFF, 0xFF, 0xFF, 0xFF };
    reader.Read(bytes, 4);
    // Bytes 998 and 999 exist, yet they are zeroed with the rest: a failed read delivers no
    // partial data.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_TRUE(reader.IsOutOfRange());
    EXPECT_TRUE(console.Contains("[Position out of bounds!]"));
}

TEST_F(BlockCacheReaderTest, RangeStartingInsideTheStreamReadsFromThere)
{
    BlockCacheReader reader;
    reader.Init(*m_Source, 300, 200);
    uint8_t first = 0;
    reader.Read(first);
    EXPECT_EQ(first, ByteAt(300));
    // One byte read from 300 gives 301, which rounds up to 304.
    reader.Align4();
    EXPECT_EQ(reader.GetPosition(), 304u);
    EXPECT_EQ(reader.End(), 304u);
}

TEST_F(BlockCacheReaderTest, CachedRangeCopiesAcrossBlocksAndZeroesBeyondTheSource)
{
    std::vector<uint8_t> bytes(300, 0xFF);
    ReadCachedRange(*m_Source, bytes.data(), 200, 300);
    EXPECT_EQ(bytes, Expected(200, 300));

    std::vector<uint8_t> tail(20, 0xFF);
    ReadCachedRange(*m_Source, tail.data(), 990, 20);
    // 990 to 999 are the last ten stored bytes; the other ten must turn from 0xFF to 0.
    std::vector<uint8_t> expected = Expected(990, 10);
    expected.resize(20, 0);
    EXPECT_EQ(tail, expected);
}
