/*
 * Exercises BlockCacheReader through two kinds of source. The fixture tests read a 1000-byte
 * memory stream that BlockCacheWriter has filled, covering block crossings, range limits and
 * positions near the top of the 64-bit range. The BlockCacheReaderSplit tests use CountingSource,
 * which records the blocks acquired and ranges copied, or memory sources that hold nothing. In
 * both, the expected bytes come from ByteAt, and failures are seen through zeroed output, the
 * out-of-range flag and the captured console text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/SerializedData/Caches/BlockCacheReader.h"
#include "Runtime/SerializedData/Caches/BlockCacheWriter.h"
#include "Runtime/SerializedData/Caches/BlockMemoryCacheWriter.h"
#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// Depends on the position alone, so expected bytes can be computed for any offset. 13 is odd, so
// values do not repeat within 256 positions in a row.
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
        // Releases the writer's last block, so it must come before the source is built from the
        // cached blocks.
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
    // Declared after m_Memory, whose blocks it was built from, and so destroyed before it.
    std::unique_ptr<MemoryCacherReadBlocks> m_Source;
};
}

TEST_F(BlockCacheReaderTest, ReadStraddlingABlockEndJoinsBothBlocks)
{
    BlockCacheReader reader;
    reader.Init(*m_Source, 0, kLength);
    reader.Skip(254);
    std::vector<uint8_t> bytes(4);
    // Only 2 of the 4 bytes are left in block 0, so Read falls through to ReadSlow, which joins
    // them with the first 2 of block 1 and leaves the cursor at 258.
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
    // The fast path accepts a read that fits exactly and acquires nothing. The position is 256
    // while the index is still 0; the single-byte read that follows goes through ReadSlow, whose
    // Seek acquires block 1.
    EXPECT_EQ(reader.m_Current, reader.m_BlockEnd);
    uint8_t next = 0;
    reader.Read(next);
    EXPECT_EQ(next, ByteAt(256));
}

TEST_F(BlockCacheReaderTest, DirectReadsMatchTheStreamFromAnyOffset)
{
    struct Case { size_t position; size_t size; };
    // With blocks of 256, the first case copies 768 bytes directly and 232 through the held block.
    // The second needs a head of 156, 512 direct bytes and a tail of 32. The third has neither
    // head nor tail, the fourth fits the held block exactly, and the last reads the final byte.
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
    // Init cut the first block to 200 bytes, so 2 are left and the 4-byte read leaves the fast
    // path. The source could supply all four; the range check alone rejects them.
    reader.Skip(198);
    uint32_t value = 0xFFFFFFFFu;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfRange());
    EXPECT_TRUE(console.Contains("The file 'none' is corrupted! Remove it and launch vorel again!\n[Position out of bounds!]")) << console.Text();
    const size_t firstReport = console.Text().find("corrupted");
    // Searching on from just after the first match shows that the message was logged once.
    EXPECT_EQ(console.Text().find("corrupted", firstReport + 1), std::string::npos);

    console.Clear();
    value = 0xFFFFFFFFu;
    reader.Read(value);
    std::vector<uint8_t> large(600, 0xFF);
    // Longer than two blocks, so without the flag this read would go to the source directly; with
    // it, the buffer is just zeroed.
    reader.ReadDirect(large.data(), large.size());
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(large, std::vector<uint8_t>(600, 0));
    EXPECT_EQ(console.Text(), "");
    reader.End();
}

TEST_F(BlockCacheReaderTest, ReadAtAPositionWhoseEndWrapsZeroFills)
{
    const struct
    {
        uint64_t position;
        // Added in 64 bits, these ends wrap to 0, 4 and 0, which would look like valid ends near
        // the start. The range check compares without adding, so the positions are still rejected.
        size_t size;
    } cases[] = { { UINT64_MAX - 7, 8 }, { UINT64_MAX - 3, 8 }, { UINT64_MAX, 1 } };
    for (const auto& c : cases)
    {
        ConsoleCapture console;
        BlockCacheReader reader;
        reader.Init(*m_Source, 0, kLength);
        uint8_t bytes[8];
        memset(bytes, 0xFF, sizeof(bytes));
        // The offset from block 0 is far larger than the held size, so ReadAt goes to ReadAtSlow,
        // where Seek fails and the buffer is zeroed.
        reader.ReadAt(c.position, bytes, c.size);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + c.size), std::vector<uint8_t>(c.size, 0)) << c.position;
        EXPECT_TRUE(reader.IsOutOfRange()) << c.position;
        EXPECT_TRUE(console.Contains("[Position out of bounds!]")) << c.position;
        reader.End();
    }
}

TEST_F(BlockCacheReaderTest, ReadPastSourceEndZeroFills)
{
    ConsoleCapture console;
    BlockCacheReader reader;
    reader.Init(*m_Source, 0, kLength);
    reader.Skip(998);
    uint8_t bytes[4] = { 0xFF, 0xFF, 0xFF, 0xFF };
    reader.Read(bytes, 4);
    // Bytes 998 and 999 are in the stream, but a read that fails part of the way zeroes its whole
    // destination.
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
    // Block 1 starts at 256, so after one byte the offset in the block is 45. It rounds up to 48,
    // which is position 304.
    reader.Align4();
    EXPECT_EQ(reader.GetPosition(), 304u);
    EXPECT_EQ(reader.End(), 304u);
}

TEST_F(BlockCacheReaderTest, CachedRangeCopiesAcrossBlocksAndZeroesBeyondTheSource)
{
    std::vector<uint8_t> bytes(300, 0xFF);
    // Takes 56 bytes from block 0 and 244 from block 1.
    EXPECT_TRUE(ReadCachedRange(*m_Source, bytes.data(), 200, 300));
    EXPECT_EQ(bytes, Expected(200, 300));

    std::vector<uint8_t> tail(20, 0xFF);
    // Ten bytes exist from 990 on. The result is false because the range is incomplete, yet the
    // existing bytes are still delivered and the rest is zeroed.
    EXPECT_FALSE(ReadCachedRange(*m_Source, tail.data(), 990, 20));
    std::vector<uint8_t> expected = Expected(990, 10);
#pragma GCC diagnostic push
// GCC 12 misreads the bounds of std::vector's inlined insert.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
    expected.resize(20, 0);
#pragma GCC diagnostic pop
    EXPECT_EQ(tail, expected);
}

namespace
{
// A patterned source that records how it is read.
class CountingSource : public CacheReaderBase
{
public:
    struct Range { uint64_t position; uint64_t size; };

    CountingSource(uint64_t length, uint64_t blockSize) : m_Bytes(length), m_BlockSize(blockSize)
    {
        for (size_t i = 0; i < length; ++i)
            m_Bytes[i] = ByteAt(i);
    }

    bool ReadRange(void* destination, uint64_t position, uint64_t size) override
    {
        ranges.push_back({ position, size });
        // There is no bounds test here, so the reader must ask only for bytes that exist.
        memcpy(destination, m_Bytes.data() + position, size);
        return true;
    }
    void AcquireBlock(int32_t index, const uint8_t** start, const uint8_t** end) override
    {
        acquired.push_back(index);
        // The pointers lead straight into m_Bytes, which keeps its size after construction, so
        // releasing a block has nothing to do. The last block may be shorter than m_BlockSize.
        const uint64_t position = static_cast<uint64_t>(index) * m_BlockSize;
        *start = m_Bytes.data() + position;
        *end = *start + std::min<uint64_t>(m_BlockSize, m_Bytes.size() - position);
    }
    void ReleaseBlock(int32_t) override {}
    uint64_t GetBlockSize() const override { return m_BlockSize; }
    const char* GetName() const override { return "counting"; }
    uint64_t GetLength() const override { return m_Bytes.size(); }
    const void* GetAddressOfMemory() const override { return nullptr; }

    std::vector<int32_t> acquired;
    std::vector<Range> ranges;

private:
    std::vector<uint8_t> m_Bytes;
    uint64_t m_BlockSize;
};
}

TEST(BlockCacheReaderSplit, LargeReadTakesTheBlockTailThenWholeBlocksDirectThenTheRestCached)
{
    const uint64_t blockSize = 7168;
    CountingSource source(4 * blockSize, blockSize);
    BlockCacheReader reader;
    reader.Init(source, 0, source.GetLength());
    reader.Skip(100);
    std::vector<uint8_t> bytes(20000);
    // 20000 bytes exceed the block size, so Read passes through ReadSlow into ReadDirect.
    reader.Read(bytes.data(), bytes.size());

    std::vector<uint8_t> expected(bytes.size());
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = ByteAt(100 + i);
    EXPECT_EQ(bytes, expected);
    // 7068 bytes from block 0, 7168 straight from the source, 5764 from block 2.
    EXPECT_EQ(source.acquired, (std::vector<int32_t> { 0, 2 }));
    ASSERT_EQ(source.ranges.size(), 1u);
    EXPECT_EQ(source.ranges[0].position, blockSize);
    EXPECT_EQ(source.ranges[0].size, blockSize);
    EXPECT_EQ(reader.GetPosition(), 20100u);
    EXPECT_EQ(reader.End(), 20100u);
}

TEST(BlockCacheReaderSplit, SourceWithoutBlocksYieldsZerosWithoutCrashing)
{
    ConsoleCapture console;
    CountingSource source(64, 0);
    BlockCacheReader reader;
    reader.Init(source, 0, 64);
    std::vector<uint8_t> bytes(10, 0xFF);
    // Init has set the flag and left the pointers null. Any size above 0 exceeds the block size of
    // 0, so ReadSlow hands over to ReadDirect, which zeroes the buffer.
    reader.Read(bytes.data(), bytes.size());
    reader.ReadDirect(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, std::vector<uint8_t>(10, 0));
    EXPECT_TRUE(reader.IsOutOfRange());
    EXPECT_TRUE(console.Contains("has a block size of 0"));
}

TEST(BlockCacheReaderSplit, EmptyMemorySourceReadsDirectAsZerosAndReports)
{
    ConsoleCapture console;
    MemoryCacherReadBlocks source(nullptr, 0, BlockMemoryCacheWriter::kBlockSize);
    BlockCacheReader reader;
    reader.Init(source, 0, 0);
    // A read of nothing returns before the cursor or the destination is used, so it raises no
    // error even here.
    reader.ReadDirect(nullptr, 0);
    EXPECT_FALSE(reader.IsOutOfRange());
    std::vector<uint8_t> bytes(600, 0xFF);
    // 600 bytes are more than the limit of 0, so the range check fails before ReadRange is called.
    reader.ReadDirect(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, std::vector<uint8_t>(600, 0));
    EXPECT_TRUE(reader.IsOutOfRange());
    EXPECT_TRUE(console.Contains("The file 'none' is corrupted! Remove it and launch vorel again!\n[Position out of bounds!]")) << console.Text();
    EXPECT_EQ(reader.End(), 0u);
}

TEST(BlockCacheReaderSplit, EmptyMemorySourceReadsValuesAndBytesAsZeros)
{
    ConsoleCapture console;
    MemoryCacherReadBlocks source(nullptr, 0, BlockMemoryCacheWriter::kBlockSize);
    BlockCacheReader reader;
    reader.Init(source, 0, 0);
    uint64_t value = ~0ull;
    // Eight bytes stay below the block size, so this failure is handled inside ReadSlow itself,
    // unlike the 600-byte read above.
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfRange());
    std::vector<uint8_t> bytes(12, 0xFF);
    reader.Read(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, std::vector<uint8_t>(12, 0));
    // The failed reads left the cursor where it was.
    EXPECT_EQ(reader.End(), 0u);
}
