/*
 * Tests the stream against real files in a temporary folder, checking both the bytes and the
 * transfers that reach the disk. A handler mounted over that folder logs the offset and size of
 * each read and write before passing it on, so a test can tell buffered access from direct access.
 * Read tests mostly use a file whose bytes follow from their offsets; the write test closes its
 * file and reads the result back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/LocalFileSystemPosix.h"
#include "Runtime/GI/Enlighten/Data/VorelGeoStream.h"
#include "Runtime/Testing/FakeFileSystemHandler.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
// The local disk under one folder, counting the file transfers asked of it.
class CountingLocalHandler : public LocalFileSystemPosix
{
public:
    explicit CountingLocalHandler(std::string prefix) : m_Prefix(std::move(prefix)) {}

    // Logged before the call, so a transfer that fails is counted too.
    bool ReadAt(FileEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead) override
    {
        reads.push_back({ offset, size });
        return LocalFileSystemPosix::ReadAt(entry, offset, size, buffer, bytesRead);
    }
    bool WriteAt(FileEntry& entry, uint64_t offset, uint64_t size, const void* data, uint64_t& bytesWritten) override
    {
        writes.push_back({ offset, size });
        return LocalFileSystemPosix::WriteAt(entry, offset, size, data, bytesWritten);
    }
    // Claims just the paths that begin with the test folder.
    bool IsHandledPath(const char* path) override { return std::string(path).rfind(m_Prefix, 0) == 0; }

    struct Transfer
    {
        uint64_t offset;
        uint64_t size;
        bool operator==(const Transfer& other) const { return offset == other.offset && size == other.size; }
    };
    std::vector<Transfer> reads;
    std::vector<Transfer> writes;

private:
    std::string m_Prefix;
};

class VorelGeoStreamTest : public ::testing::Test
{
protected:
    VorelGeoStreamTest() : m_Handler(m_Folder.Path()), m_Mount(m_Handler) {}

    // A file of `size` bytes where byte i holds i mod 251, opened for reading.
    void OpenPatterned(uint64_t size)
    {
        std::string contents(size, '\0');
        // 251 does not divide the block size, so data from the wrong block shows: byte 0 holds 0,
        // while byte 4096 holds 4096 mod 251 = 80.
        for (uint64_t i = 0; i < size; ++i)
            contents[i] = static_cast<char>(i % 251);
        const std::string path = m_Folder.WriteFile("data.bin", contents);
        ASSERT_TRUE(m_File.OpenPath(path.c_str(), kFileOpenRead, 3));
    }

    // The order matters: the handler takes the folder's path and the mount takes the handler.
    // Destruction runs backwards, so the file goes first and the folder last.
    TemporaryFolder m_Folder;
    CountingLocalHandler m_Handler;
    ScopedMount m_Mount;
    FileAccessor m_File;
};

bool HoldsPattern(const uint8_t* bytes, uint64_t from, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i)
        if (bytes[i] != static_cast<uint8_t>((from + i) % 251))
            return false;
    return true;
}
}

TEST_F(VorelGeoStreamTest, SmallReadsInOneBlockCostOneFileRead)
{
    OpenPatterned(10000);
    VorelGeoStream stream(&m_File);
    uint8_t bytes[4096];
    // 64 reads of 64 bytes use up exactly the first block.
    for (uint64_t at = 0; at < 4096; at += 64)
    {
        ASSERT_EQ(stream.Read(bytes, 16, 4), 4u);
        ASSERT_TRUE(HoldsPattern(bytes, at, 64)) << at;
    }
    EXPECT_EQ(m_Handler.reads, (std::vector<CountingLocalHandler::Transfer> { { 0, 4096 } }));
    EXPECT_FALSE(stream.IsAtEnd());

    // A whole block at 4096 fills the buffer once and is copied from it.
    ASSERT_EQ(stream.Read(bytes, 4096, 1), 1u);
    EXPECT_TRUE(HoldsPattern(bytes, 4096, 4096));
    EXPECT_EQ(m_Handler.reads.size(), 2u);
    EXPECT_EQ(stream.GetPosition(), 8192u);
    EXPECT_TRUE(stream.IsOk(0));
    EXPECT_FALSE(stream.IsAtEnd());
}

TEST_F(VorelGeoStreamTest, AReadAcrossABlockBoundaryGoesToTheFileAndSetsAtEnd)
{
    OpenPatterned(10000);
    VorelGeoStream stream(&m_File);
    // Bytes 4092 to 4099 lie on both sides of the boundary at 4096, so the log shows the exact
    // request and not a whole block.
    stream.SetPosition(4092);
    uint8_t bytes[8];
    ASSERT_EQ(stream.Read(bytes, 8, 1), 1u);
    EXPECT_TRUE(HoldsPattern(bytes, 4092, 8));
    EXPECT_EQ(m_Handler.reads, (std::vector<CountingLocalHandler::Transfer> { { 4092, 8 } }));
    EXPECT_TRUE(stream.IsAtEnd());
    EXPECT_EQ(stream.GetPosition(), 4100u);

    // Empty requests change nothing.
    EXPECT_EQ(stream.Read(bytes, 0, 5), 0u);
    EXPECT_EQ(stream.Read(bytes, 4, 0), 0u);
    EXPECT_EQ(stream.GetPosition(), 4100u);
    EXPECT_TRUE(stream.IsOk(0));
    EXPECT_EQ(m_Handler.reads.size(), 1u);
}

TEST_F(VorelGeoStreamTest, ReadsPastTheEndFailAndClearOk)
{
    struct Case
    {
        const char* name;
        uint64_t position;
        uint64_t bytes;
    };
    // The file has 10000 bytes. The second case ends at 10006, within the aligned block from 8192
    // to 12288, so a refill is tried first. The third runs from 8000 to 11000 across the boundary
    // at 8192 and is read directly, with 2000 of its 3000 bytes there to be had.
    const Case cases[] = {
        { "position beyond the end", 20000, 4 },
        { "buffered read running past the end", 9990, 16 },
        { "direct read running past the end", 8000, 3000 },
    };
    for (const Case& c : cases)
    {
        // Each case needs its own stream, because the ok flag stays cleared after a failure.
        FileAccessor file;
        ASSERT_TRUE(file.OpenPath(m_Folder.WriteFile("cut.bin", std::string(10000, 'x')).c_str(), kFileOpenRead, 3));
        VorelGeoStream stream(&file);
        EXPECT_TRUE(stream.SetPosition(c.position)) << c.name;
        std::vector<uint8_t> bytes(c.bytes);
        EXPECT_EQ(stream.Read(bytes.data(), 1, c.bytes), 0u) << c.name;
        EXPECT_FALSE(stream.IsOk(0)) << c.name;
        EXPECT_FALSE(stream.IsAtEnd()) << c.name;
        // Never set again, even by a good read.
        stream.SetPosition(0);
        EXPECT_EQ(stream.Read(bytes.data(), 1, 1), 1u) << c.name;
        EXPECT_FALSE(stream.IsOk(0)) << c.name;
    }
}

TEST_F(VorelGeoStreamTest, WritesAreGatheredAndFlushedWhenTheyLeaveTheBlock)
{
    const std::string path = m_Folder.Child("written.bin");
    ASSERT_TRUE(m_File.OpenPath(path.c_str(), kFileOpenWrite, 0));
    VorelGeoStream stream(&m_File);
    const std::vector<uint8_t> first(16, 1);
    const std::vector<uint8_t> second(16, 2);
    EXPECT_EQ(stream.Write(first.data(), 16, 1), 1u);
    EXPECT_EQ(stream.Write(second.data(), 1, 16), 16u);
    // Both writes, 32 bytes together, are still in the buffer.
    EXPECT_TRUE(m_Handler.writes.empty());

    // Moving the position writes nothing by itself; the next write finds itself outside the block
    // and flushes the 32 bytes.
    stream.SetPosition(8192);
    const std::vector<uint8_t> third(8, 3);
    EXPECT_EQ(stream.Write(third.data(), 8, 1), 1u);
    EXPECT_EQ(m_Handler.writes, (std::vector<CountingLocalHandler::Transfer> { { 0, 32 } }));

    // A write larger than a block goes straight to the file after the buffer.
    const std::vector<uint8_t> large(5000, 4);
    EXPECT_EQ(stream.Write(large.data(), 1, large.size()), large.size());
    EXPECT_EQ(m_Handler.writes.size(), 3u);
    // The 8 gathered bytes go out ahead of the large write, which starts right after them at 8200.
    EXPECT_EQ(m_Handler.writes[1], (CountingLocalHandler::Transfer { 8192, 8 }));
    EXPECT_EQ(m_Handler.writes[2], (CountingLocalHandler::Transfer { 8200, 5000 }));
    // Nothing is pending after a direct write, so this succeeds without a transfer.
    EXPECT_TRUE(stream.FlushWriteBuffer());
    EXPECT_TRUE(stream.IsOk(0));
    m_File.Close();

    const std::string contents = m_Folder.ReadFile("written.bin");
    // The large write ends at 8200 + 5000 = 13200.
    ASSERT_EQ(contents.size(), 13200u);
    EXPECT_EQ(contents[0], 1);
    EXPECT_EQ(contents[16], 2);
    // Byte 100 lies in the gap from 32 to 8191 that no write touched; it reads back as zero.
    EXPECT_EQ(contents[100], 0);
    EXPECT_EQ(contents[8192], 3);
    EXPECT_EQ(contents[13199], 4);
}

TEST_F(VorelGeoStreamTest, ReadingToTheEndLosesNoByteAfterTheAtEndFlag)
{
    OpenPatterned(5000);
    VorelGeoStream stream(&m_File);
    uint8_t bytes[8];
    // A direct read across the boundary raises the flag although 900 bytes are still ahead.
    stream.SetPosition(4092);
    ASSERT_EQ(stream.Read(bytes, 8, 1), 1u);
    ASSERT_TRUE(stream.IsAtEnd());

    std::vector<uint8_t> rest;
    // 5000 - 4100 = 900 bytes, so ReadToEnd must not take the flag as the end of the data.
    EXPECT_EQ(stream.ReadToEnd(rest), 900u);
    EXPECT_TRUE(HoldsPattern(rest.data(), 4100, rest.size()));
}
