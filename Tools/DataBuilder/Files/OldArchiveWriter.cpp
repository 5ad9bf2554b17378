/*
 * Builds the older archive images in memory from members in the order given, without sorting them
 * or adding folder nodes. The one-stream form puts its directory and the members' bytes in one
 * run, compressed as a whole for the web variant, behind a header whose fields depend on the
 * version. The block form packs the members' stream first and then writes a header block, a
 * directory with nodes and block boundaries, and the data. In both, offsets are worked out before
 * the final bytes are joined.
 */
#include <cstring>

#include "Runtime/File/Archive/ArchiveFormat.h"
#include "Runtime/File/Compression/Decompressor.h"
#include "Tools/DataBuilder/Files/ArchiveLayout.h"
#include "Tools/DataBuilder/Files/ArchiveWriter.h"
#include "Tools/DataBuilder/Files/BigEndianWriter.h"
#include "Tools/DataBuilder/Files/BlockCompressor.h"

namespace
{
const char* const kOldEngineVersion = "4.0.0f1";
const uint32_t kOldFormVersion = 5;
const size_t kLzmaPropertySize = 5;

// The one-stream forms' data: a directory with 32-bit offsets from the data start, then the
// members' bytes.
std::vector<uint8_t> DirectoryAndMembers(const std::vector<ArchiveWriterMember>& members)
{
    // Four bytes for the count, then per member its path, a NUL and two 32-bit numbers. A single
    // member "a" gives 4 + 1 + 1 + 8 = 14, which is also the offset of its bytes. The sum must
    // match what the loop below writes.
    uint64_t directorySize = 4;
    for (const ArchiveWriterMember& member : members)
        directorySize += member.path.size() + 1 + 8;
    std::vector<uint8_t> bytes;
    BigEndianWriter writer(bytes);
    writer.U32(uint32_t(members.size()));
    uint64_t offset = directorySize;
    for (const ArchiveWriterMember& member : members)
    {
        writer.String(member.path);
        writer.U32(uint32_t(offset));
        writer.U32(uint32_t(member.bytes.size()));
        offset += member.bytes.size();
    }
    for (const ArchiveWriterMember& member : members)
        writer.Bytes(member.bytes.data(), member.bytes.size());
    return bytes;
}

// LZMA properties, the 8-byte little-endian length the reader skips, then the coded stream.
bool LzmaStreamWithLength(const std::vector<uint8_t>& data, std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> coded;
    if (!CompressBlock(kCompressionLzma, data.data(), data.size(), coded))
        return false;
    // The block compressor puts the properties directly before the coded stream; they are split
    // here to fit the length between them.
    payload.assign(coded.begin(), coded.begin() + kLzmaPropertySize);
    uint64_t length = data.size();
    // Lowest byte first, unlike the big-endian header fields: a length of 300 is written as 2C 01
    // and six zeros.
    for (int byte = 0; byte < 8; ++byte)
        payload.push_back(uint8_t(length >> (8 * byte)));
    payload.insert(payload.end(), coded.begin() + kLzmaPropertySize, coded.end());
    return true;
}

// Later versions add fields without dropping earlier ones: version 2 adds the archive size,
// version 3 one more number, and version 4 another 20 bytes further up. The order of the writes is
// the format.
void OldStreamHeader(bool web, uint32_t version, uint32_t headerSize, uint32_t compressedSize, uint32_t uncompressedSize,
    uint32_t archiveSize, std::vector<uint8_t>& bytes)
{
    BigEndianWriter writer(bytes);
    writer.String(web ? kArchiveWebSignature : kArchiveRawSignature);
    writer.U32(version);
    writer.String(kArchivePlayerVersion);
    writer.String(kOldEngineVersion);
    if (version >= 4)
    {
        writer.Zeros(16);
        writer.U32(0);
    }
    writer.U32(0);
    writer.U32(headerSize);
    writer.U32(1);  // lower bound of the level count
    writer.U32(1);  // one level
    writer.U32(compressedSize);
    writer.U32(uncompressedSize);
    if (version >= 2)
        writer.U32(archiveSize);
    if (version >= 3)
        writer.U32(0);
}
}

bool WriteOldStreamArchive(bool web, uint32_t formatVersion, const std::vector<ArchiveWriterMember>& members,
    std::vector<uint8_t>& archive)
{
    std::vector<uint8_t> data = DirectoryAndMembers(members);
    std::vector<uint8_t> payload;
    if (!web)
        payload = data;
    else if (!LzmaStreamWithLength(data, payload))
        return false;
    // The header's length does not depend on the values written into it.
    std::vector<uint8_t> probe;
    // A first pass with zeros measures the header. Numbers have a fixed width, so the second pass
    // with the real values has the same length, provided the web flag and version are the same.
    OldStreamHeader(web, formatVersion, 0, 0, 0, 0, probe);
    uint32_t headerSize = uint32_t(probe.size());
    archive.clear();
    // The compressed size is that of the payload, which for the web form includes the properties
    // and the 8-byte length; the uncompressed size covers directory and members.
    OldStreamHeader(web, formatVersion, headerSize, uint32_t(payload.size()), uint32_t(data.size()),
        uint32_t(headerSize + payload.size()), archive);
    archive.insert(archive.end(), payload.begin(), payload.end());
    return true;
}

bool WriteOldFormArchive(const std::vector<ArchiveWriterMember>& members, uint32_t blockSize, uint32_t blockCompression,
    std::vector<uint8_t>& archive)
{
    std::vector<uint8_t> stream;
    // Offsets here count from the start of the uncompressed stream, not from the start of the
    // file.
    std::vector<LaidOutNode> nodes = LayOutMembers(members, stream);
    std::vector<PackedBlock> blocks;
    std::vector<uint8_t> data;
    if (!PackBlocks(stream, blockSize, blockCompression, false, blocks, data))
        return false;

    std::vector<uint8_t> headerBlock;
    BigEndianWriter header(headerBlock);
    header.U32(kOldFormVersion);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"  // GCC 12 misreads the bounds of std::vector's inlined insert
    header.String(kArchivePlayerVersion);
#pragma GCC diagnostic pop
    header.String(kOldEngineVersion);
    header.Zeros(16);
    header.U32(0);
    header.U32(0);
    // The size is taken before this number is appended, so the 4 accounts for the number itself.
    header.U32(uint32_t(headerBlock.size() + 4));  // the directory follows this block

    std::vector<uint8_t> directory;
    BigEndianWriter table(directory);
    table.U32(uint32_t(nodes.size()));
    for (const LaidOutNode& node : nodes)
    {
        table.U64(node.offset);
        table.U64(node.size);
        table.U32(node.flags);
        table.String(node.path);
    }
    table.U32(uint32_t(blocks.size()));
    // Without blocks the table ends after the zero count, and the lookup of the last block below
    // would have nothing to refer to.
    if (!blocks.empty())
    {
        // One more boundary than there are blocks: sizes 128 and 44 give 0, 128, 172.
        uint64_t end = 0;
        table.U64(0);
        for (const PackedBlock& block : blocks)
            table.U64(end += block.uncompressedSize);
        uint64_t compressedOffset = 0;
        // Runs one past the last block to record where the stored data ends. Stored sizes 100 and
        // 44 give offsets 0, 100 and 144, and the closing entry repeats the last block's kind and
        // mark.
        for (size_t index = 0; index <= blocks.size(); ++index)
        {
            const PackedBlock& block = blocks[index < blocks.size() ? index : blocks.size() - 1];
            table.U64(compressedOffset);
            table.U32(block.flags & 0x3F);
            table.U32((block.flags & 0x40) != 0 ? 1 : 0);
            if (index < blocks.size())
                compressedOffset += block.compressedSize;
        }
    }

    // The signature with its NUL, plus the 8 bytes of the offset field that follows it.
    const uint64_t headerOffset = strlen(kArchiveOldFormSignature) + 1 + 8;
    // The data offset itself is the first field of the directory.
    uint64_t dataOffset = headerOffset + headerBlock.size() + 4 + directory.size();
    archive.clear();
    BigEndianWriter writer(archive);
    writer.String(kArchiveOldFormSignature);
    writer.U64(headerOffset);
    writer.Bytes(headerBlock.data(), headerBlock.size());
    writer.U32(uint32_t(dataOffset));
    writer.Bytes(directory.data(), directory.size());
    writer.Bytes(data.data(), data.size());
    return true;
}
