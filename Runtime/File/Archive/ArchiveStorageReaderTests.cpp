/*
 * Builds archives with the fixture writer, puts them in a temporary folder and compares what the
 * reader returns with what was written. A typical test goes from members through BuildArchive,
 * Write and LoadedArchive, checks that the load result is 0, then looks at header, block table,
 * nodes and bytes. The fault test patches fields at fixed offsets, which fit only while the
 * version strings keep their lengths. Other tests cover streamed blocks, reads from several
 * threads and older archive forms.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "Runtime/File/Compression/Decompressor.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Serialization/ArchiveFixtures.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
// Header of an archive written with these versions: the fields sit at fixed offsets.
const char* const kEngineVersion = "1.0.0f1";
enum : size_t
{
    // Strings are stored with their terminators, so their lengths set the offsets: signature 7 + 1
    // gives 8, the version number takes 4 and gives 12, "5.x.x" gives 18 and kEngineVersion gives
    // 26. An engine version of another length would move the fields from kArchiveSizeOffset on,
    // and the patches would hit the wrong bytes.
    kVersionOffset = 8,
    kArchiveSizeOffset = 26,
    kCompressedInfoOffset = 34,
    kUncompressedInfoOffset = 38,
    kFlagsOffset = 42,
    kHeaderLength = 46,
    // In a plain table right after the header, 16 bytes come before the block count, which puts
    // the count at 62 and the first block entry at 66. Patches at these offsets fit neither a
    // compressed table nor one at the end.
    kBlockCountOffset = kHeaderLength + 16,
    kFirstBlockOffset = kBlockCountOffset + 4,
};

ArchiveWriterSettings Settings(uint32_t blockKind, uint32_t blockSize = 128 * 1024)
{
    ArchiveWriterSettings settings;
    settings.blockCompression = blockKind;
    settings.blockSize = blockSize;
    settings.engineVersion = kEngineVersion;
    return settings;
}

void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    // Big-endian whatever the host's order: 0x01020304 is stored as 01 02 03 04, so the low byte
    // of a field is at offset + 3.
    for (int index = 0; index < 4; ++index)
        bytes[offset + index] = uint8_t(value >> (24 - 8 * index));
}

void PutU64(std::vector<uint8_t>& bytes, size_t offset, uint64_t value)
{
    PutU32(bytes, offset, uint32_t(value >> 32));
    PutU32(bytes, offset + 4, uint32_t(value));
}

// Descriptors of this process open on the path.
int OpenDescriptorsOf(const std::string& path)
{
    int count = 0;
    // Without the listing the result is -1 and not 0, so a check for 0 fails instead of passing
    // without having looked.
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return -1;
    while (dirent* entry = readdir(folder))
    {
        char target[4096];
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink adds no terminator and gives -1 for entries that are not links, such as "." and
        // "..", so the length decides both cases.
        ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
        if (length > 0 && std::string(target, size_t(length)) == path)
            ++count;
    }
    closedir(folder);
    return count;
}

class ArchiveStorageReaderTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) { return WriteBytes(folder.Child(name), bytes); }

    TemporaryFolder folder;
};
}

// Each case patches its own copy of a good archive. Fields that contradict each other or name
// something unknown give -1 and the header message; a header that ends early, or a table that
// can't be reached or decompressed, gives 1 and an empty console.
TEST_F(ArchiveStorageReaderTest, HeaderAndTableFaultsGiveTheirResultAndLogOnlyInvalidData)
{
    std::vector<ArchiveWriterMember> members = { MakeMember("a.bin", CompressibleBytes(3000, 1)) };
    const std::vector<uint8_t> good = BuildArchive(members, Settings(kCompressionNone));
    ArchiveWriterSettings lz4Info = Settings(kCompressionNone);
    lz4Info.blocksInfoCompression = kCompressionLz4;
    std::vector<ArchiveWriterMember> many;
    for (int index = 0; index < 20; ++index)
        many.push_back(MakeMember("folder/member" + std::to_string(index), CompressibleBytes(100, index)));
    const std::vector<uint8_t> goodLz4Info = BuildArchive(many, lz4Info);
    // The low six bits of the flags hold the table's kind and sit in the last of the four bytes.
    // If the writer had stored this table plain, the cases with an empty or damaged table would
    // not test decompression.
    ASSERT_EQ(kCompressionLz4, goodLz4Info[kFlagsOffset + 3] & 0x3F);
    ArchiveWriterSettings streamedLzma = Settings(kCompressionLzma);
    streamedLzma.streamed = true;
    const std::vector<uint8_t> goodStreamed = BuildArchive(members, streamedLzma);

    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* source;
        std::function<void(std::vector<uint8_t>&)> breakIt;
        int expected;
        bool logsHeaderMessage;
    };
    // Thirty bytes end the file inside the archive size field, which spans 26 to 33. Flags 0xC0
    // put the table at the end, while an archive size of 0 leaves no room for it there. In a block
    // entry +0 is the uncompressed size and +4 the compressed size; 10 bytes of entry and 4 of
    // node count put the first node's offset at +14.
    const Case cases[] = {
        { "blocks info larger compressed", &good, [](auto& b) { PutU32(b, kCompressedInfoOffset, 100); PutU32(b, kUncompressedInfoOffset, 90); }, -1, true },
        { "truncated header", &good, [](auto& b) { b.resize(30); }, 1, false },
        { "version 7", &good, [](auto& b) { PutU32(b, kVersionOffset, 7); }, -1, true },
        { "unknown signature", &good, [](auto& b) { b[5] = 'X'; }, -1, true },
        { "blocks info at an unreachable end", &good, [](auto& b) { PutU32(b, kFlagsOffset, 0xC0); PutU64(b, kArchiveSizeOffset, 0); }, 1, false },
        { "block count beyond the table", &good, [](auto& b) { PutU32(b, kBlockCountOffset, 0x00FFFFFF); }, -1, true },
        { "block larger than the file", &good, [](auto& b) { PutU32(b, kFirstBlockOffset + 4, 0x7FFFFFFF); }, -1, true },
        { "node past the stream", &good, [](auto& b) { PutU64(b, kFirstBlockOffset + 10 + 4, 1u << 30); }, -1, true },
        { "plain block longer than its bytes", &good, [](auto& b) { PutU32(b, kFirstBlockOffset, 0x3FFFFFFF); }, -1, true },
        { "streamed block beyond what its bytes decode to", &goodStreamed, [](auto& b) { PutU32(b, kFirstBlockOffset, 0xFFFFFFFF); }, -1, true },
        { "empty compressed blocks info", &goodLz4Info, [](auto& b) { PutU32(b, kCompressedInfoOffset, 0); PutU32(b, kUncompressedInfoOffset, 0); }, 1, false },
        { "damaged compressed blocks info", &goodLz4Info, [](auto& b) { for (size_t i = kHeaderLength; i < kHeaderLength + 40; ++i) b[i] ^= 0x5A; }, 1, false },
        { "unsupported blocks-info kind", &goodLz4Info, [](auto& b) { b[kFlagsOffset + 3] = uint8_t((b[kFlagsOffset + 3] & ~0x3F) | 5); }, -1, true },
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> broken = *c.source;
        c.breakIt(broken);
        std::string path = Write("broken.vorel3d", broken);
        ConsoleCapture console;
        LoadedArchive archive(path);
        EXPECT_EQ(c.expected, archive.result) << c.name;
        EXPECT_EQ(c.logsHeaderMessage, console.Contains(("Unable to read header from archive file: " + path).c_str())) << c.name;
        if (c.expected == 1)
        {
            EXPECT_EQ("", console.Text()) << c.name;
        }
        // Checked while the archive object is still alive, so the failed load itself must have
        // closed the file, not the destructor.
        EXPECT_EQ(0, OpenDescriptorsOf(path)) << c.name;
    }
}

TEST_F(ArchiveStorageReaderTest, EveryHeaderLayoutLoadsWithTheFieldsTheWriterWrote)
{
    std::vector<ArchiveWriterMember> members;
    for (int index = 0; index < 30; ++index)
        members.push_back(MakeMember("Data/file" + std::to_string(index) + ".txt", CompressibleBytes(5000 + index, index)));
    struct Case { uint32_t infoKind; bool atEnd; bool longHeader; };
    const Case cases[] = {
        { 0, false, false }, { 2, false, false }, { 1, false, false }, { 3, true, false },
        { 0, true, true }, { 1, true, true }, { 2, false, true },
    };
    for (const Case& c : cases)
    {
        ArchiveWriterSettings settings = Settings(kCompressionLz4, 16 * 1024);
        settings.blocksInfoCompression = c.infoKind;
        settings.blocksInfoAtEnd = c.atEnd;
        settings.longHeader = c.longHeader;
        std::vector<uint8_t> bytes = BuildArchive(members, settings);
        std::string path = Write("layout.vorel3d", bytes);
        LoadedArchive archive(path);
        std::string label = "info kind " + std::to_string(c.infoKind) + (c.atEnd ? " at end" : "") + (c.longHeader ? " long" : "");
        ASSERT_EQ(0, archive.result) << label;
        const ArchiveHeader& header = archive.reader->GetHeader();
        EXPECT_TRUE(header.signature == "VorelFS");
        EXPECT_EQ(6u, header.formatVersion);
        EXPECT_TRUE(header.playerVersion == "5.x.x");
        EXPECT_TRUE(header.engineVersion == kEngineVersion);
        EXPECT_EQ(bytes.size(), header.archiveSize) << label;
        // The low six bits are the table's compression kind, 0x80 says that the table is at the
        // end and 0x100 marks the long header.
        EXPECT_EQ(c.infoKind, header.flags & 0x3F) << label;
        EXPECT_EQ(c.atEnd, (header.flags & 0x80) != 0) << label;
        EXPECT_EQ(c.longHeader, (header.flags & 0x100) != 0) << label;
        EXPECT_NE(0u, header.flags & 0x40);
        if (c.infoKind != 0)
        {
            EXPECT_LT(header.compressedBlocksInfoSize, header.uncompressedBlocksInfoSize) << label;
        }

        // The block sizes must add up to the whole uncompressed stream.
        uint64_t stream = 0;
        for (const ArchiveBlockInfo& block : archive.reader->GetBlocksInfo().blocks)
        {
            EXPECT_EQ(kCompressionLz4, block.flags);
            EXPECT_LE(block.uncompressedSize, 16u * 1024);
            stream += block.uncompressedSize;
        }
        EXPECT_EQ(archive.reader->GetUncompressedSize(), stream);
        EXPECT_GE(archive.reader->GetSuggestedBufferSize(), 65536u);
        // 30 members and the folder "Data".
        EXPECT_EQ(31u, archive.reader->GetNodes().size());
        // No member is called "Data": the folder gets a node of its own, with flag 1, from the
        // members' paths.
        EXPECT_EQ(1u, archive.Find("Data")->flags);
        for (const ArchiveWriterMember& member : members)
            EXPECT_EQ(member.bytes, archive.ReadNode(member.path.c_str())) << label << " " << member.path;
    }
}

TEST_F(ArchiveStorageReaderTest, ReadsSpanBlocksAndStopAtTheEndOfTheStream)
{
    const std::vector<uint8_t> content = CompressibleBytes(10000, 7);
    std::string path = Write("span.vorel3d", BuildArchive({ MakeMember("m", content) }, Settings(kCompressionLz4HC, 4096)));
    LoadedArchive archive(path);
    ASSERT_EQ(0, archive.result);
    // 10000 bytes in blocks of 4096 give 4096 + 4096 + 1808.
    ASSERT_EQ(3u, archive.reader->GetBlocksInfo().blocks.size());

    std::vector<uint8_t> bytes(3000);
    uint64_t bytesRead = 0;
    // Bytes 3000 to 5999 take 1096 from the first block and 1904 from the second.
    ASSERT_TRUE(archive.reader->Read(3000, bytes.size(), bytes.data(), bytesRead));
    EXPECT_EQ(bytes.size(), bytesRead);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), content.begin() + 3000));

    // Only 1000 bytes are left from 9000 on; the read still succeeds and bytesRead tells how many
    // arrived.
    ASSERT_TRUE(archive.reader->Read(9000, 5000, bytes.data(), bytesRead));
    EXPECT_EQ(1000u, bytesRead);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 1000, content.begin() + 9000));
    // The last byte is at 9999. Starting at the end or beyond fails, unlike a read that starts
    // inside and comes up short.
    EXPECT_FALSE(archive.reader->Read(10000, 1, bytes.data(), bytesRead));
    EXPECT_FALSE(archive.reader->Read(20000, 1, bytes.data(), bytesRead));
    EXPECT_EQ(0u, bytesRead);
}

// Random bytes don't shrink, so the writer stores each block as it is but leaves LZMA in its
// flags. Equal compressed and uncompressed sizes mark such a block; going by the flags alone would
// feed plain bytes to the decoder.
TEST_F(ArchiveStorageReaderTest, BlocksThatDidNotShrinkAreReadAsPlainBytesWhateverTheirKind)
{
    const std::vector<uint8_t> content = RandomBytes(9000, 8);
    std::string path = Write("plain.vorel3d", BuildArchive({ MakeMember("noise", content) }, Settings(kCompressionLzma, 4096)));
    LoadedArchive archive(path);
    ASSERT_EQ(0, archive.result);
    for (const ArchiveBlockInfo& block : archive.reader->GetBlocksInfo().blocks)
    {
        EXPECT_EQ(kCompressionLzma, block.flags & 0x3F);
        EXPECT_EQ(block.uncompressedSize, block.compressedSize);
    }
    EXPECT_EQ(content, archive.ReadNode("noise"));
    std::vector<uint8_t> part(100);
    uint64_t bytesRead = 0;
    // 4090 is 6 bytes before the first block border, so 6 bytes come from the first block and 94
    // from the second.
    ASSERT_TRUE(archive.reader->Read(4090, part.size(), part.data(), bytesRead));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), content.begin() + 4090));
    EXPECT_EQ(0u, archive.reader->GetStatistics().bytesDecompressed);
}

TEST_F(ArchiveStorageReaderTest, StreamedBlocksDecodeOnlyTheWindowsThatAreRead)
{
    const std::vector<uint8_t> content = CompressibleBytes(1024 * 1024, 9);
    ArchiveWriterSettings settings = Settings(kCompressionLzma, 1024 * 1024);
    settings.streamed = true;
    std::string path = Write("streamed.vorel3d", BuildArchive({ MakeMember("big", content) }, settings));
    LoadedArchive archive(path);
    ASSERT_EQ(0, archive.result);
    ASSERT_EQ(1u, archive.reader->GetBlocksInfo().blocks.size());
    // The streamed bit 0x40 sits beside the kind in the block's flags.
    EXPECT_EQ(kCompressionLzma | 0x40, archive.reader->GetBlocksInfo().blocks[0].flags);

    std::vector<uint8_t> part(100);
    uint64_t bytesRead = 0;
    ASSERT_TRUE(archive.reader->Read(0, part.size(), part.data(), bytesRead));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), content.begin()));
    // Reading 100 bytes costs one window of 64 KiB, a sixteenth of the 1 MiB block.
    EXPECT_EQ(65536u, archive.reader->GetStatistics().bytesDecompressed);

    // Further on in the same block: the window slides forward.
    ASSERT_TRUE(archive.reader->Read(200000, part.size(), part.data(), bytesRead));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), content.begin() + 200000));
    // Reading the whole member asks for offset 0 again, behind the window that served 200000, so
    // going back must work too.
    EXPECT_EQ(content, archive.ReadNode("big"));
}

// Two threads ask for distant parts of the same 256 KiB block at nearly the same time. The block
// must be decoded once and serve both, which the statistics show.
TEST_F(ArchiveStorageReaderTest, ConcurrentReadersShareOneDecodeOfACompressedBlock)
{
    const std::vector<uint8_t> content = CompressibleBytes(256 * 1024, 10);
    std::string path = Write("shared.vorel3d", BuildArchive({ MakeMember("m", content) }, Settings(kCompressionLzma, 256 * 1024)));
    LoadedArchive archive(path);
    ASSERT_EQ(0, archive.result);

    std::atomic<int> ready{ 0 };
    std::atomic<int> mismatches{ 0 };
    auto readPart = [&](uint64_t offset) {
        // Each thread counts itself and spins until both have arrived, so that the reads overlap
        // as far as possible. With fewer than two threads the loop would not end.
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        std::vector<uint8_t> part(1000);
        uint64_t bytesRead = 0;
        // Worker threads only count failures, a short read included; the count is judged after the
        // joins.
        if (!archive.reader->Read(offset, part.size(), part.data(), bytesRead) || bytesRead != part.size()
            || !std::equal(part.begin(), part.end(), content.begin() + offset))
            ++mismatches;
    };
    std::thread first(readPart, 100);
    std::thread second(readPart, 150000);
    first.join();
    second.join();
    EXPECT_EQ(0, mismatches.load());
    EXPECT_EQ(1u, archive.reader->GetStatistics().blocksDecompressed);
}

// Four threads read 20 random ranges each from one streamed block. The offsets jump back and
// forth, so one thread's move of the window must not spoil another's bytes.
TEST_F(ArchiveStorageReaderTest, StreamedBlockServesManyThreadsOneAtATime)
{
    const std::vector<uint8_t> content = CompressibleBytes(512 * 1024, 11);
    ArchiveWriterSettings settings = Settings(kCompressionLzma, 512 * 1024);
    settings.streamed = true;
    std::string path = Write("streamed-threads.vorel3d", BuildArchive({ MakeMember("m", content) }, settings));
    LoadedArchive archive(path);
    ASSERT_EQ(0, archive.result);
    std::atomic<int> mismatches{ 0 };
    auto readParts = [&](uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<uint8_t> part(3000);
        for (int step = 0; step < 20; ++step)
        {
            // The remainder is at most 521287, so a 3000-byte read ends inside the 524288 bytes
            // and a short read is an error.
            uint64_t offset = random() % (content.size() - part.size());
            uint64_t bytesRead = 0;
            if (!archive.reader->Read(offset, part.size(), part.data(), bytesRead) || bytesRead != part.size()
                || !std::equal(part.begin(), part.end(), content.begin() + offset))
                ++mismatches;
        }
    };
    std::vector<std::thread> threads;
    for (uint32_t seed = 0; seed < 4; ++seed)
        threads.emplace_back(readParts, seed);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
}

// Raw archives have their nodes right after loading. Web archives get them once a read from the
// start has delivered the whole directory.
TEST_F(ArchiveStorageReaderTest, OldStreamFormsLoadTheirDirectory)
{
    const std::vector<ArchiveWriterMember> members = {
        MakeMember("data.assets", CompressibleBytes(700, 1)),
        MakeMember("readme.txt", CompressibleBytes(300, 2)),
        MakeMember("level0", CompressibleBytes(900, 3)),
        MakeMember("shared.sharedAssets", CompressibleBytes(10, 4)),
    };
    struct Case { bool web; uint32_t version; };
    for (const Case& c : { Case{ false, 3 }, Case{ false, 4 }, Case{ true, 3 }, Case{ true, 1 } })
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(WriteOldStreamArchive(c.web, c.version, members, bytes));
        std::string path = Write("old.vorel3d", bytes);
        LoadedArchive archive(path);
        std::string label = std::string(c.web ? "web " : "raw ") + std::to_string(c.version);
        ASSERT_EQ(0, archive.result) << label;
        EXPECT_TRUE(archive.reader->GetHeader().signature == (c.web ? "VorelWeb" : "VorelRaw")) << label;
        if (c.web)
        {
            // The directory lies inside the compressed data and is parsed from the first read.
            EXPECT_TRUE(archive.reader->GetNodes().empty());
            std::vector<uint8_t> start(64);
            uint64_t bytesRead = 0;
            ASSERT_TRUE(archive.reader->Read(0, start.size(), start.data(), bytesRead));
            EXPECT_TRUE(archive.reader->GetNodes().empty()) << "64 bytes hold only part of the directory";
            // Starts at 0 again and, with 4000 bytes, reaches past the directory, so the nodes are
            // there for the checks below.
            std::vector<uint8_t> more(4000);
            ASSERT_TRUE(archive.reader->Read(0, more.size(), more.data(), bytesRead));
        }
        ASSERT_EQ(members.size(), archive.reader->GetNodes().size()) << label;
        // MakeMember was given no flags here: readme.txt ends up with 0 and the other three with
        // 4, even level0, which has no extension.
        EXPECT_EQ(4u, archive.Find("data.assets")->flags);
        EXPECT_EQ(0u, archive.Find("readme.txt")->flags);
        EXPECT_EQ(4u, archive.Find("level0")->flags);
        EXPECT_EQ(4u, archive.Find("shared.sharedAssets")->flags);
        for (const ArchiveWriterMember& member : members)
            EXPECT_EQ(member.bytes, archive.ReadNode(member.path.c_str())) << label << " " << member.path;
    }
}

TEST_F(ArchiveStorageReaderTest, WebSignatureWithVersion6IsReadAsTheCurrentForm)
{
    const std::vector<uint8_t> content = CompressibleBytes(20000, 12);
    std::vector<uint8_t> bytes = BuildArchive({ MakeMember("m.txt", content) }, Settings(kCompressionLz4, 8192));
    // "VorelFS\0" becomes "VorelWeb\0": one byte longer, so everything after it moves on by one.
    bytes.erase(bytes.begin(), bytes.begin() + 8);
    const char signature[] = "VorelWeb";
    // sizeof counts the terminator, so 9 bytes replace 8. The stored archive size is not changed
    // and is now one less than the file's length, which must not stop the load.
    bytes.insert(bytes.begin(), signature, signature + sizeof(signature));
    LoadedArchive archive(Write("web6.vorel3d", bytes));
    ASSERT_EQ(0, archive.result);
    // The reader reports the signature of the form it parsed, not the one in the file.
    EXPECT_TRUE(archive.reader->GetHeader().signature == "VorelFS");
    EXPECT_EQ(content, archive.ReadNode("m.txt"));
}

// Members of 10000 and 7000 bytes make one stream of 17000. The second begins at 10000, inside the
// third block, which covers 8192 to 12287.
TEST_F(ArchiveStorageReaderTest, OldArchiveFormLoadsNodesAndBlockTable)
{
    const std::vector<ArchiveWriterMember> members = {
        MakeMember("a.assets", CompressibleBytes(10000, 13), 4),
        MakeMember("b.resource", CompressibleBytes(7000, 14), 0),
    };
    for (uint32_t kind : { 0u, 2u, 1u })
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(WriteOldFormArchive(members, 4096, kind, bytes));
        LoadedArchive archive(Write("format5.vorel3d", bytes));
        ASSERT_EQ(0, archive.result) << kind;
        EXPECT_TRUE(archive.reader->GetHeader().signature == "VorelArchive");
        EXPECT_EQ(5u, archive.reader->GetHeader().formatVersion);
        // Four blocks of 4096 hold 16384 bytes and a fifth takes the last 616.
        ASSERT_EQ(5u, archive.reader->GetBlocksInfo().blocks.size());
        EXPECT_EQ(4096u, archive.reader->GetBlocksInfo().blocks[0].uncompressedSize);
        EXPECT_EQ(17000u, archive.reader->GetUncompressedSize());
        EXPECT_EQ(4u, archive.Find("a.assets")->flags);
        for (const ArchiveWriterMember& member : members)
            EXPECT_EQ(member.bytes, archive.ReadNode(member.path.c_str())) << kind << " " << member.path;
    }
}

TEST_F(ArchiveStorageReaderTest, LocationInArchiveFileOnlyForPlainBlocks)
{
    const std::vector<uint8_t> content = CompressibleBytes(5000, 15);
    std::vector<ArchiveWriterMember> members = { MakeMember("first", CompressibleBytes(3000, 16)), MakeMember("second", content) };
    std::string plainPath = Write("plain.vorel3d", BuildArchive(members, Settings(kCompressionNone, 4096)));
    LoadedArchive plain(plainPath);
    ASSERT_EQ(0, plain.result);
    core::string filePath;
    uint64_t offset = 0;
    uint64_t size = 0;
    // In the stream this member covers 3000 to 7999 and crosses the block border at 4096. Plain
    // blocks keep its bytes unchanged and in one piece, so a single offset and size describe it;
    // LZ4 blocks below have no such range.
    ASSERT_TRUE(plain.reader->GetLocationInArchiveFile(*plain.Find("second"), filePath, offset, size));
    EXPECT_EQ(plainPath, filePath.c_str());
    ASSERT_EQ(content.size(), size);
    std::ifstream file(plainPath, std::ios::binary);
    std::vector<uint8_t> onDisk(size);
    file.seekg(std::streamoff(offset));
    file.read(reinterpret_cast<char*>(onDisk.data()), std::streamsize(size));
    EXPECT_EQ(content, onDisk);

    LoadedArchive compressed(Write("lz4.vorel3d", BuildArchive(members, Settings(kCompressionLz4, 4096))));
    ASSERT_EQ(0, compressed.result);
    EXPECT_FALSE(compressed.reader->GetLocationInArchiveFile(*compressed.Find("second"), filePath, offset, size));
}

// Three block sizes, four kinds and the allowed variants, four each for kinds 0 and 1 and two each
// for kinds 2 and 3, make 36 archives.
TEST_F(ArchiveStorageReaderTest, RandomMembersRoundTripOverEveryBlockSizeKindAndLayout)
{
    std::mt19937 random(2024);
    std::vector<ArchiveWriterMember> members;
    for (int index = 0; index < 12; ++index)
    {
        // Sizes run up to 59999, so 4096-byte blocks split the larger members while one block of 1
        // MiB can hold all twelve.
        size_t size = random() % 60000;
        std::vector<uint8_t> bytes = (index % 3 == 0) ? RandomBytes(size, index) : CompressibleBytes(size, index);
        members.push_back(MakeMember("dir" + std::to_string(index % 3) + "/m" + std::to_string(index), std::move(bytes)));
    }
    for (uint32_t blockSize : { 4096u, 65536u, 1024u * 1024u })
    {
        for (uint32_t kind : { 0u, 1u, 2u, 3u })
        {
            for (int variant = 0; variant < 4; ++variant)
            {
                // Bit 0 of the variant picks streamed blocks and bit 1 puts the table at the end,
                // so variant 3 has both.
                bool streamed = (variant & 1) != 0;
                bool atEnd = (variant & 2) != 0;
                // The LZ4 decoder has no piecewise form.
                if (streamed && (kind == 2 || kind == 3))
                    continue;
                ArchiveWriterSettings settings = Settings(kind, blockSize);
                settings.streamed = streamed;
                settings.blocksInfoAtEnd = atEnd;
                settings.blocksInfoCompression = kind;
                LoadedArchive archive(Write("round.vorel3d", BuildArchive(members, settings)));
                std::string label = std::to_string(blockSize) + " kind " + std::to_string(kind) + " variant " + std::to_string(variant);
                ASSERT_EQ(0, archive.result) << label;
                for (const ArchiveWriterMember& member : members)
                    ASSERT_EQ(member.bytes, archive.ReadNode(member.path.c_str())) << label << " " << member.path;
            }
        }
    }
}
