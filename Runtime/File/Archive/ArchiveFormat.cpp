/*
 * Reads an archive's metadata (signature, header, block table and member directory) from a
 * FileAccessor into plain structs. ReadArchiveSignature comes first, because the signature it
 * stores picks the next reader: ReadArchiveHeader for the current form, ReadOldWebHeader or
 * ReadOldArchiveForm for the older ones. The old readers fill the same ArchiveHeader and put the
 * data offset into the blocks info sizes, which lets GetDataOffset answer for every form. Readers
 * continue from the accessor's current position, so they must be called in the order in which the
 * fields are stored.
 */
#include "Runtime/File/Archive/ArchiveFormat.h"

#include <cstring>

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/Paths/PathNameUtility.h"

const char* const kArchiveSignature = "VorelFS";
const char* const kArchiveWebSignature = "VorelWeb";
const char* const kArchiveRawSignature = "VorelRaw";
const char* const kArchiveOldFormSignature = "VorelArchive";
const char* const kArchivePlayerVersion = "5.x.x";

namespace
{
// kOldFormVersion is the one version ReadOldArchiveForm accepts. The other three are the lowest
// versions at which ReadOldWebHeader finds a further field.
enum : uint32_t { kOldFormVersion = 5, kOldWebHashVersion = 4, kOldWebSizeVersion = 2, kOldWebExtraVersion = 3 };

bool ReadExactly(FileAccessor& file, void* destination, uint64_t size)
{
    uint64_t bytesRead = 0;
    // A short read counts as a failure even when the accessor reports success, so a truncated file
    // cannot pass for a complete value.
    return file.Read(size, destination, bytesRead) && bytesRead == size;
}

bool Skip(FileAccessor& file, uint64_t size)
{
    uint8_t ignored[16];
    // Reads the bytes instead of seeking past them, so a file that ends inside the range is
    // noticed here. 40 bytes go as 16, 16 and 8.
    while (size > 0)
    {
        uint64_t step = size < sizeof(ignored) ? size : sizeof(ignored);
        if (!ReadExactly(file, ignored, step))
            return false;
        size -= step;
    }
    return true;
}

// The release version alone, without the build hash that may follow it.
core::string ReleaseVersionText()
{
    const char* text = EngineVersionString();
    // Cuts at the first space; a text without one is taken whole.
    const char* space = strchr(text, ' ');
    return core::string(text, space != nullptr ? size_t(space - text) : strlen(text));
}

int ReadNode(FileAccessor& file, ArchiveNode& node)
{
    if (!ReadBigEndianU64(file, node.offset) || !ReadBigEndianU64(file, node.size) || !ReadBigEndianU32(file, node.flags))
        return kArchiveReadFailure;
    return ReadNulTerminatedString(file, node.path) ? kArchiveOk : kArchiveReadFailure;
}
}

ArchiveHeader::ArchiveHeader()
    : signature(kArchiveSignature)
    , formatVersion(kArchiveFormatVersion)
    , playerVersion(kArchivePlayerVersion)
    , engineVersion(ReleaseVersionText())
    , archiveSize(0)
    , compressedBlocksInfoSize(0)
    , uncompressedBlocksInfoSize(0)
    , flags(0)
    , storedSignatureLength(uint32_t(strlen(kArchiveSignature)))
{
}

uint32_t GetOldNodeFlags(const core::string& path)
{
    // Looks at the last path component alone, so a dot in a folder name does not count:
    // "v1.2/level0" has no extension and gets the serialized file flag, while "level0.resource"
    // gets 0.
    core::string extension = GetPathExtension(GetLastPathComponent(path));
    if (extension.size() == 0 || extension == "assets" || extension == "sharedAssets")
        return kArchiveNodeSerializedFile;
    return 0;
}

bool IsOldStreamForm(const ArchiveHeader& header)
{
    return header.signature == kArchiveWebSignature || header.signature == kArchiveRawSignature;
}

uint64_t GetArchiveHeaderLength(const ArchiveHeader& header)
{
    uint64_t versions = header.playerVersion.size() + header.engineVersion.size();
    // With this flag the length of the stored signature plays no part.
    if ((header.flags & kArchiveLongHeader) != 0)
        return 36 + versions;
    // 27 is the signature's NUL, 4 bytes of format version, the NULs of the two version texts, 8
    // bytes of archive size and three 4-byte fields. With "VorelFS" and version texts of 5 and 7
    // characters the header takes 27 + 7 + 12 = 46 bytes.
    return 27 + header.storedSignatureLength + versions;
}

uint64_t GetBlocksInfoOffset(const ArchiveHeader& header)
{
    // Counts back from the end: an archive of 1000 bytes with 120 bytes of blocks info has it at
    // 880.
    if ((header.flags & kArchiveBlocksInfoAtEnd) != 0)
        return header.archiveSize - header.compressedBlocksInfoSize;
    // Both stream signatures have 8 characters, so 9 is the first byte after their NUL.
    if (IsOldStreamForm(header))
        return 9;
    return GetArchiveHeaderLength(header);
}

uint64_t GetDataOffset(const ArchiveHeader& header)
{
    // ReadOldArchiveForm has put the stored data offset into this field, so no header length is
    // added.
    if (header.signature == kArchiveOldFormSignature)
        return header.compressedBlocksInfoSize;
    if (IsOldStreamForm(header))
        return (header.flags & kArchiveBlocksInfoAtEnd) != 0 ? 0 : header.compressedBlocksInfoSize;
    uint64_t offset = GetArchiveHeaderLength(header);
    // Blocks info at the end takes no room before the data. After a header of 46 bytes, 120 bytes
    // of blocks info put the data at 166; with the info at the end it starts at 46.
    if ((header.flags & kArchiveBlocksInfoAtEnd) == 0)
        offset += header.compressedBlocksInfoSize;
    return offset;
}

bool ReadBigEndianU32(FileAccessor& file, uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadExactly(file, bytes, sizeof(bytes)))
        return false;
    // Assembled byte by byte, so the result does not depend on the machine's byte order: 00 00 01
    // 02 gives 258. The casts keep a high first byte from being shifted into the sign of an int.
    value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    return true;
}

bool ReadBigEndianU64(FileAccessor& file, uint64_t& value)
{
    uint32_t high = 0;
    uint32_t low = 0;
    if (!ReadBigEndianU32(file, high) || !ReadBigEndianU32(file, low))
        return false;
    value = (uint64_t(high) << 32) | low;
    return true;
}

bool ReadNulTerminatedString(FileAccessor& file, core::string& text)
{
    text.assign("", 0);
    text.Reserve(64);
    // The NUL is consumed but not stored, which leaves the accessor on the next field. If the file
    // ends first, the text keeps the characters read so far.
    for (;;)
    {
        char character = 0;
        if (!ReadExactly(file, &character, 1))
            return false;
        if (character == '\0')
            return true;
        text += character;
    }
}

int ReadArchiveSignature(FileAccessor& file, ArchiveHeader& header)
{
    core::string signature;
    // Data that ends before a NUL is no archive at all, hence kArchiveInvalid instead of
    // kArchiveReadFailure.
    if (!ReadNulTerminatedString(file, signature))
        return kArchiveInvalid;
    // Taken before the signature may be replaced below, since GetArchiveHeaderLength needs the
    // length in the file: 8 for "VorelWeb", not the 7 of "VorelFS".
    header.storedSignatureLength = uint32_t(signature.size());
    if (signature == kArchiveSignature)
    {
        header.signature = signature;
        return kArchiveOk;
    }
    if (signature == kArchiveOldFormSignature || signature == kArchiveRawSignature)
    {
        header.signature = signature;
        // These forms store no flags, so the compression kind is cleared to 0 and the directory
        // bit set here; the bits above 0x7F stay as they were.
        header.flags = (header.flags & ~0x7Fu) | kArchiveDirectoryInBlocksInfo;
        return kArchiveOk;
    }
    if (!(signature == kArchiveWebSignature))
        return kArchiveInvalid;
    header.signature = signature;
    // The old web form and the current form can both carry this signature, and the version after
    // it tells them apart: 6 means the current form. The position is restored because the header
    // readers read the version again themselves.
    uint64_t position = file.Position();
    uint32_t version = 0;
    if (!ReadBigEndianU32(file, version))
        return kArchiveReadFailure;
    if (version == kArchiveFormatVersion)
        header.signature = kArchiveSignature;
    if (!file.Seek(int64_t(position), kSeekBegin))
        return kArchiveReadFailure;
    header.flags &= ~0x7Fu;
    return kArchiveOk;
}

int ReadArchiveHeader(FileAccessor& file, ArchiveHeader& header)
{
    if (!(header.signature == kArchiveSignature))
        return kArchiveInvalid;
    if (!ReadBigEndianU32(file, header.formatVersion))
        return kArchiveReadFailure;
    // Versions up to 6 pass; a newer layout is refused before more of it is interpreted.
    if (header.formatVersion > kArchiveFormatVersion)
        return kArchiveInvalid;
    if (!ReadNulTerminatedString(file, header.playerVersion) || !ReadNulTerminatedString(file, header.engineVersion)
        || !ReadBigEndianU64(file, header.archiveSize) || !ReadBigEndianU32(file, header.compressedBlocksInfoSize)
        || !ReadBigEndianU32(file, header.uncompressedBlocksInfoSize))
        return kArchiveReadFailure;
    // Equal sizes pass, as plain blocks info has them. The check also means that a limit on the
    // uncompressed size bounds the compressed one.
    if (header.compressedBlocksInfoSize > header.uncompressedBlocksInfoSize)
        return kArchiveInvalid;
    // The flags come last, so GetBlocksInfoOffset and GetDataOffset give usable answers after this
    // function has succeeded, not before.
    return ReadBigEndianU32(file, header.flags) ? kArchiveOk : kArchiveReadFailure;
}

int ReadBlocksInfo(FileAccessor& file, uint64_t byteLimit, ArchiveBlocksInfo& blocksInfo)
{
    uint32_t count = 0;
    if (!ReadExactly(file, blocksInfo.hash, sizeof(blocksInfo.hash)) || !ReadBigEndianU32(file, count))
        return kArchiveReadFailure;
    // Checked before memory is reserved, so a damaged count cannot ask for more entries than the
    // bytes could hold. The product is made in 64 bits and cannot wrap; a limit of 100 bytes
    // admits 10 blocks but not 11.
    if (uint64_t(count) * kArchiveBlockInfoSize > byteLimit)
        return kArchiveInvalid;
    blocksInfo.blocks.clear();
    blocksInfo.blocks.reserve(count);
    for (uint32_t index = 0; index < count; ++index)
    {
        ArchiveBlockInfo block = {};
        uint8_t flagBytes[2];
        if (!ReadBigEndianU32(file, block.uncompressedSize) || !ReadBigEndianU32(file, block.compressedSize)
            || !ReadExactly(file, flagBytes, sizeof(flagBytes)))
            return kArchiveReadFailure;
        // The bytes 00 and 43 hex give 0x43: the streamed bit 0x40 and compression kind 3.
        block.flags = uint16_t((flagBytes[0] << 8) | flagBytes[1]);
        blocksInfo.blocks.push_back(block);
    }
    return kArchiveOk;
}

int ReadDirectory(FileAccessor& file, uint64_t byteLimit, ArchiveNodeList& nodes)
{
    uint32_t count = 0;
    if (!ReadBigEndianU32(file, count))
        return kArchiveReadFailure;
    // The smallest record is 21 bytes: offset and size of 8 each, 4 of flags and the NUL of an
    // empty path.
    if (uint64_t(count) * kArchiveMinNodeSize > byteLimit)
        return kArchiveInvalid;
    // Filled aside and swapped in at the end, so a failure halfway leaves the caller's nodes as
    // they were.
    ArchiveNodeList read;
    read.resize(count);
    for (ArchiveNode& node : read)
    {
        int result = ReadNode(file, node);
        if (result != kArchiveOk)
            return result;
    }
    nodes.swap(read);
    return kArchiveOk;
}

int ReadOldWebHeader(FileAccessor& file, ArchiveHeader& header, ArchiveBlocksInfo& blocksInfo)
{
    uint32_t ignored = 0;
    uint32_t headerSize = 0;
    uint32_t lowerBound = 0;
    uint32_t levelCount = 0;
    if (!ReadBigEndianU32(file, header.formatVersion) || !ReadNulTerminatedString(file, header.playerVersion)
        || !ReadNulTerminatedString(file, header.engineVersion))
        return kArchiveReadFailure;
    if (header.formatVersion >= kOldWebHashVersion && (!Skip(file, 16) || !ReadBigEndianU32(file, ignored)))
        return kArchiveReadFailure;
    if (!ReadBigEndianU32(file, ignored) || !ReadBigEndianU32(file, headerSize) || !ReadBigEndianU32(file, lowerBound)
        || !ReadBigEndianU32(file, levelCount) || levelCount < lowerBound)
        return kArchiveReadFailure;
    // Without a level nothing describes the data.
    if (levelCount == 0)
        return kArchiveInvalid;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    // Each pair overwrites the one before, so the sizes of the last level remain and describe the
    // single block made below.
    for (uint32_t level = 0; level < levelCount; ++level)
    {
        if (!ReadBigEndianU32(file, compressedSize) || !ReadBigEndianU32(file, uncompressedSize))
            return kArchiveReadFailure;
    }
    uint32_t archiveSize = 0;
    // Versions below 2 do not store the archive size and leave it 0.
    if (header.formatVersion >= kOldWebSizeVersion && !ReadBigEndianU32(file, archiveSize))
        return kArchiveReadFailure;
    if (header.formatVersion >= kOldWebExtraVersion && !ReadBigEndianU32(file, ignored))
        return kArchiveReadFailure;
    header.archiveSize = archiveSize;
    // The header size is also where the data starts, counted from the archive's start;
    // GetDataOffset returns it from this field.
    header.compressedBlocksInfoSize = headerSize;
    header.uncompressedBlocksInfoSize = headerSize;
    bool web = header.signature == kArchiveWebSignature;
    // The whole data becomes one streamed block, with compression kind 1 for the web signature and
    // 0 for the raw one.
    ArchiveBlockInfo block = { uncompressedSize, compressedSize,
        uint16_t((web ? 1 : 0) | kArchiveBlockStreamed) };
    blocksInfo.blocks.clear();
    blocksInfo.blocks.push_back(block);
    return kArchiveOk;
}

int ReadOldDirectory(FileAccessor& file, uint64_t byteLimit, ArchiveNodeList& nodes)
{
    uint32_t count = 0;
    if (!ReadBigEndianU32(file, count))
        return kArchiveReadFailure;
    // The smallest record here is 9 bytes: the NUL of an empty path and two 4-byte numbers.
    if (uint64_t(count) * kArchiveOldNodeMinSize > byteLimit)
        return kArchiveInvalid;
    ArchiveNodeList read;
    read.resize(count);
    for (ArchiveNode& node : read)
    {
        uint32_t offset = 0;
        uint32_t size = 0;
        if (!ReadNulTerminatedString(file, node.path) || !ReadBigEndianU32(file, offset) || !ReadBigEndianU32(file, size))
            return kArchiveReadFailure;
        node.offset = offset;
        node.size = size;
        node.flags = GetOldNodeFlags(node.path);
    }
    nodes.swap(read);
    return kArchiveOk;
}

namespace
{
// The table holds two lists of running offsets, each one entry longer than the number of blocks:
// first the uncompressed offsets, then records of compressed offset, kind and streamed mark.
// Differences between neighbours are the sizes. Uncompressed offsets 0, 100, 250 with compressed
// offsets 0, 40, 90 give one block of 100 bytes stored in 40 and one of 150 stored in 50.
int ReadOldBlockTable(FileAccessor& file, uint64_t byteLimit, ArchiveBlocksInfo& blocksInfo)
{
    uint32_t count = 0;
    if (!ReadBigEndianU32(file, count))
        return kArchiveReadFailure;
    blocksInfo.blocks.clear();
    if (count == 0)
        return kArchiveOk;
    // 8 bytes of end offset and 16 of compressed record per block.
    if (uint64_t(count) * 24 > byteLimit)
        return kArchiveInvalid;
    dynamic_array<uint64_t> ends(kMemTempAlloc);
    ends.resize_uninitialized(uint64_t(count) + 1);
    // The loop below fills count + 1 entries, so a resize that fell short must stop here.
    if (ends.size() != uint64_t(count) + 1)
        return kArchiveReadFailure;
    for (uint64_t& end : ends)
    {
        if (!ReadBigEndianU64(file, end))
            return kArchiveReadFailure;
    }
    blocksInfo.blocks.reserve(count);
    uint64_t previousCompressed = 0;
    // Each record closes the block before it and opens its own, because a size is known once the
    // next offset is read. The extra last record just closes; its kind is not used.
    for (uint32_t record = 0; record <= count; ++record)
    {
        uint64_t compressedOffset = 0;
        uint32_t kind = 0;
        uint32_t streamed = 0;
        if (!ReadBigEndianU64(file, compressedOffset) || !ReadBigEndianU32(file, kind) || !ReadBigEndianU32(file, streamed))
            return kArchiveReadFailure;
        if (record > 0)
        {
            ArchiveBlockInfo& block = blocksInfo.blocks.back();
            // Offsets that run backwards would make the unsigned differences wrap to huge sizes.
            if (compressedOffset < previousCompressed || ends[record] < ends[record - 1])
                return kArchiveInvalid;
            block.compressedSize = uint32_t(compressedOffset - previousCompressed);
            block.uncompressedSize = uint32_t(ends[record] - ends[record - 1]);
        }
        if (record < count)
            blocksInfo.blocks.push_back({ 0, 0, uint16_t((kind & kArchiveBlockCompressionMask) | ((streamed & 1) != 0 ? kArchiveBlockStreamed : 0)) });
        previousCompressed = compressedOffset;
    }
    return kArchiveOk;
}
}

int ReadOldArchiveForm(FileAccessor& file, uint64_t startOffset, ArchiveHeader& header, ArchiveBlocksInfo& blocksInfo,
    ArchiveNodeList& nodes)
{
    uint64_t byteLimit = file.Size();
    if (header.signature == kArchiveRawSignature)
    {
        int result = ReadOldWebHeader(file, header, blocksInfo);
        if (result != kArchiveOk)
            return result;
        // Raw data is not compressed, so the directory at its start can be read in place. The web
        // form has to be decoded first.
        if (!file.Seek(int64_t(startOffset + header.compressedBlocksInfoSize), kSeekBegin))
            return kArchiveReadFailure;
        return ReadOldDirectory(file, byteLimit, nodes);
    }
    uint64_t headerOffset = 0;
    uint32_t ignored = 0;
    uint32_t directoryPosition = 0;
    if (!ReadBigEndianU64(file, headerOffset) || !file.Seek(int64_t(headerOffset), kSeekBegin)
        || !ReadBigEndianU32(file, header.formatVersion))
        return kArchiveReadFailure;
    if (header.formatVersion != kOldFormVersion)
        return kArchiveInvalid;
    uint8_t hash[16];
    if (!ReadNulTerminatedString(file, header.playerVersion) || !ReadNulTerminatedString(file, header.engineVersion)
        || !ReadExactly(file, hash, sizeof(hash)) || !ReadBigEndianU32(file, ignored) || !ReadBigEndianU32(file, ignored)
        || !ReadBigEndianU32(file, directoryPosition))
        return kArchiveReadFailure;
    memcpy(blocksInfo.hash, hash, sizeof(hash));
    uint32_t dataOffset = 0;
    // The directory position counts from the header: a header at 4096 and a position of 64 lead to
    // 4160. Data offset, directory and block table follow one another there, so ReadDirectory must
    // run before ReadOldBlockTable.
    if (!file.Seek(int64_t(headerOffset + directoryPosition), kSeekBegin) || !ReadBigEndianU32(file, dataOffset))
        return kArchiveReadFailure;
    header.compressedBlocksInfoSize = dataOffset;
    header.uncompressedBlocksInfoSize = dataOffset;
    header.archiveSize = byteLimit;
    int result = ReadDirectory(file, byteLimit, nodes);
    if (result != kArchiveOk)
        return result;
    return ReadOldBlockTable(file, byteLimit, blocksInfo);
}
