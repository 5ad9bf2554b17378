/*
 * Runs FileCacherRead against real temporary files, both directly and through a BlockCacheReader.
 * The files follow a computed byte pattern, so expected bytes can be worked out for any position.
 * Several tests shrink the file after the reader has measured it, which makes reads come up short
 * while the recorded length stays the same. These check that missing bytes arrive as zeros and
 * that the cursor reports being out of range.
 */
#include "Runtime/SerializedData/Caches/FileCacherRead.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/SerializedData/Caches/BlockCacheReader.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managers/ScopedReadManager.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
uint8_t ByteAt(size_t position)
{
    // The pattern repeats after 256 bytes, so the bytes of neighbouring 128-byte blocks differ by
    // 128 and a swap between them shows.
    return static_cast<uint8_t>(position * 7 + 3);
}

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(ByteAt(i));
    return bytes;
}

std::vector<uint8_t> Expected(size_t position, size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = ByteAt(position + i);
    return bytes;
}

constexpr uint64_t kBlockSize = 128;
}

TEST(FileCacherRead, StreamsTheFileWithAndWithoutReadManagerAndReadAhead)
{
    TemporaryFolder folder;
    // 1000 bytes make seven full blocks and a last one of 104 bytes, so the partial block is
    // covered too.
    const size_t length = 1000;
    const std::string path = folder.WriteFile("data.bin", Pattern(length));
    struct Case { bool manager; bool readAhead; };
    // Read-ahead without a manager is left out, since the reader queues nothing then.
    for (const Case c : { Case { false, false }, Case { true, false }, Case { true, true } })
    {
        // Declared before the source so that it outlives it: the source's destructor still asks
        // for the manager.
        ScopedReadManager manager(c.manager);
        FileCacherRead source(kMemFile, path.c_str(), kBlockSize, c.readAhead);
        EXPECT_EQ(source.GetLength(), length);
        EXPECT_STREQ(source.GetName(), path.c_str());

        BlockCacheReader reader;
        reader.Init(source, 0, length);
        std::vector<uint8_t> bytes(length);
        // Small reads cross block edges; the large one bypasses the cache.
        reader.Read(bytes.data(), 3);
        // Covers bytes 3 to 252 and so crosses the edge at 128.
        reader.Read(bytes.data() + 3, 250);
        reader.Read(bytes.data() + 253, length - 253);
        EXPECT_EQ(bytes, Expected(0, length)) << c.manager << c.readAhead;
        EXPECT_FALSE(reader.IsOutOfRange());
        EXPECT_EQ(reader.End(), length);

        // Going back to a block that was replaced reads it again.
        reader.Init(source, 0, length);
        uint32_t first = 0;
        reader.Read(first);
        uint32_t expectedFirst = 0;
        // Copying the expected bytes into an integer compares both values in the machine's own
        // byte order.
        memcpy(&expectedFirst, Expected(0, 4).data(), 4);
        EXPECT_EQ(first, expectedFirst);
        reader.End();
    }
}

TEST(FileCacherRead, FileEndingAtABlockEdgeGivesAnEmptyNextBlock)
{
    TemporaryFolder folder;
    const std::string path = folder.WriteFile("data.bin", Pattern(2 * kBlockSize));
    FileCacherRead source(kMemFile, path.c_str(), kBlockSize);
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    source.AcquireBlock(1, &start, &end);
    EXPECT_EQ(end - start, static_cast<ptrdiff_t>(kBlockSize));
    source.ReleaseBlock(1);
    // Block 2 would start at byte 256, which is exactly the file length.
    source.AcquireBlock(2, &start, &end);
    EXPECT_EQ(start, end);
    source.ReleaseBlock(2);
}

// The file shrinks after the reader measured it: what was not read is never handed out.
TEST(FileCacherRead, ShortReadsEndTheBlockAndTheCursorReportsTheRest)
{
    TemporaryFolder folder;
    const std::string path = folder.WriteFile("data.bin", Pattern(300));
    for (bool manager : { false, true })
    {
        ScopedReadManager scope(manager);
        FileCacherRead source(kMemFile, path.c_str(), kBlockSize);
        // The source keeps its length of 300, so it still requests the full block 1 and the file
        // delivers less.
        std::filesystem::resize_file(path, 200);
        ConsoleCapture console;

        const uint8_t* start = nullptr;
        const uint8_t* end = nullptr;
        source.AcquireBlock(1, &start, &end);
        // Block 1 covers bytes 128 to 255, but the file now stops at 200, which leaves 72.
        EXPECT_EQ(end - start, 200 - static_cast<ptrdiff_t>(kBlockSize)) << manager;
        source.ReleaseBlock(1);

        BlockCacheReader reader;
        reader.Init(source, 0, 300);
        // From 198 only two bytes are left before the file end, so the four-byte read cannot be
        // completed and the value must be zero, without the two real bytes.
        reader.Skip(198);
        uint32_t value = 0xFFFFFFFFu;
        reader.Read(value);
        EXPECT_EQ(value, 0u);
        EXPECT_TRUE(reader.IsOutOfRange());
        EXPECT_TRUE(console.Contains("[Position out of bounds!]")) << console.Text();
        reader.End();

        // A direct read over the missing bytes gives zeros, not the buffer's leftovers.
        std::vector<uint8_t> range(2 * kBlockSize, 0xFF);
        // Bytes 128 to 383 pass the recorded length of 300, so the request is logged and cut to
        // 172 bytes, of which the file delivers 72.
        EXPECT_FALSE(source.ReadRange(range.data(), kBlockSize, range.size()));
        std::vector<uint8_t> expected = Expected(kBlockSize, 200 - kBlockSize);
        // 72 pattern bytes are followed by 184 zeros.
        expected.resize(range.size(), 0);
        EXPECT_EQ(range, expected);
        EXPECT_TRUE(console.Contains("m_FileSize - position < size"));
        // Restores the size so that the next pass measures 300 again.
        std::filesystem::resize_file(path, 300);
    }
}

TEST(FileCacherRead, DirectReadThatFailsMarksTheCursorOutOfRange)
{
    TemporaryFolder folder;
    const size_t length = 4 * kBlockSize;
    const std::string path = folder.WriteFile("data.bin", Pattern(length));
    FileCacherRead source(kMemFile, path.c_str(), kBlockSize);
    BlockCacheReader reader;
    reader.Init(source, 0, length);
    reader.Skip(10);
    std::filesystem::resize_file(path, 2 * kBlockSize);
    ConsoleCapture console;
    std::vector<uint8_t> bytes(3 * kBlockSize, 0xFF);
    // Reads bytes 10 to 393. That is within the recorded 512 but beyond the 256 left in the file,
    // so the read itself comes up short.
    reader.ReadDirect(bytes.data(), bytes.size());
    EXPECT_TRUE(reader.IsOutOfRange());
    // The cursor clears the whole destination, including the part the file could still deliver.
    EXPECT_EQ(bytes, std::vector<uint8_t>(bytes.size(), 0));
    EXPECT_TRUE(console.Contains("[Position out of bounds!]"));
    reader.End();
}

TEST(FileCacherRead, HasNoAddressOfMemory)
{
    TemporaryFolder folder;
    const std::string path = folder.WriteFile("data.bin", Pattern(10));
    FileCacherRead source(kMemFile, path.c_str(), kBlockSize);
    ConsoleCapture console;
    EXPECT_EQ(source.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(console.Contains("GetAddressOfMemory called on CacheReaderBase which does not support it"));
}
