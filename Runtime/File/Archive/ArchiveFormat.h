#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

class FileAccessor;

// Archive bundles: many member files stored as one stream of data split into blocks, each block
// plain or compressed. Every multi-byte integer is big-endian; strings end with a NUL.

extern const char* const kArchiveSignature;         // the current form
extern const char* const kArchiveWebSignature;      // one LZMA stream
extern const char* const kArchiveRawSignature;      // one plain stream
extern const char* const kArchiveOldFormSignature;  // format 5 with a block table
extern const char* const kArchivePlayerVersion;

enum : uint32_t { kArchiveFormatVersion = 6 };

// Results of reading an archive's metadata.
enum ArchiveResult : int32_t
{
    kArchiveOk = 0,
    kArchiveInvalid = -1,      // unrecognised or unsupported data
    kArchiveReadFailure = 1,   // truncated or unreadable data
};

enum ArchiveFlags : uint32_t
{
    kArchiveCompressionMask = 0x3F,      // CompressionKind of the blocks info
    kArchiveDirectoryInBlocksInfo = 0x40,
    kArchiveBlocksInfoAtEnd = 0x80,
    kArchiveLongHeader = 0x100,          // header length is 36 + the two version lengths
};

enum ArchiveBlockFlags : uint16_t
{
    kArchiveBlockCompressionMask = 0x3F,
    kArchiveBlockStreamed = 0x40,        // decompressed piece by piece
};

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 1,
    kArchiveNodeSerializedFile = 4,
};

struct ArchiveHeader
{
    ArchiveHeader();

    core::string signature;
    uint32_t formatVersion;
    core::string playerVersion;
    core::string engineVersion;
    uint64_t archiveSize;
    uint32_t compressedBlocksInfoSize;    // old forms: the data offset
    uint32_t uncompressedBlocksInfoSize;  // old forms: the data offset
    uint32_t flags;                       // ArchiveFlags
    // Characters of the signature as stored, which a "VorelWeb" archive of the current form
    // keeps although it is read as "VorelFS".
    uint32_t storedSignatureLength;
};

// 10 bytes in the file.
struct ArchiveBlockInfo
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;  // ArchiveBlockFlags
};

struct ArchiveNode
{
    uint64_t offset;  // into the uncompressed stream
    uint64_t size;
    uint32_t flags;   // ArchiveNodeFlags
    core::string path;
};

typedef std::vector<ArchiveNode, stl_allocator<ArchiveNode, kMemFile> > ArchiveNodeList;

struct ArchiveBlocksInfo
{
    ArchiveBlocksInfo() : blocks(kMemFile) {}

    uint8_t hash[16] = {};  // kept, not verified
    dynamic_array<ArchiveBlockInfo> blocks;
};

// Sizes of the stored records, for bounds on counts read from a file.
enum : uint64_t
{
    kArchiveBlockInfoSize = 10,
    kArchiveMinNodeSize = 21,
    kArchiveOldNodeMinSize = 9,
};

// The part of the header before the blocks info, as the flags define it.
uint64_t GetArchiveHeaderLength(const ArchiveHeader& header);
uint64_t GetBlocksInfoOffset(const ArchiveHeader& header);
// The block data's offset from the archive's start.
uint64_t GetDataOffset(const ArchiveHeader& header);
bool IsOldStreamForm(const ArchiveHeader& header);
// Node flags of an old form's member, which the file does not store: serialized file when the
// name has no extension or the extension "assets" or "sharedAssets".
uint32_t GetOldNodeFlags(const core::string& path);

// Readers of the stored form; each answers an ArchiveResult. byteLimit bounds the counts a
// reader accepts by the bytes that could hold them.
bool ReadBigEndianU32(FileAccessor& file, uint32_t& value);
bool ReadBigEndianU64(FileAccessor& file, uint64_t& value);
bool ReadNulTerminatedString(FileAccessor& file, core::string& text);
int ReadArchiveSignature(FileAccessor& file, ArchiveHeader& header);
int ReadArchiveHeader(FileAccessor& file, ArchiveHeader& header);
int ReadBlocksInfo(FileAccessor& file, uint64_t byteLimit, ArchiveBlocksInfo& blocksInfo);
int ReadDirectory(FileAccessor& file, uint64_t byteLimit, ArchiveNodeList& nodes);
int ReadOldWebHeader(FileAccessor& file, ArchiveHeader& header, ArchiveBlocksInfo& blocksInfo);
int ReadOldDirectory(FileAccessor& file, uint64_t byteLimit, ArchiveNodeList& nodes);
// "VorelArchive" and "VorelRaw", after the signature.
int ReadOldArchiveForm(FileAccessor& file, uint64_t startOffset, ArchiveHeader& header, ArchiveBlocksInfo& blocksInfo,
    ArchiveNodeList& nodes);
