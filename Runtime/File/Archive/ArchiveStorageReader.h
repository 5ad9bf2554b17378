#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/File/Archive/ArchiveFormat.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/Threads/Mutex.h"

class IDecompressor;
class MemoryFile;

// What a reader has decoded so far; lets callers see that work was shared or windowed.
struct ArchiveReadStatistics
{
    uint64_t blocksDecompressed;  // whole-block decodes
    uint64_t bytesDecompressed;   // bytes produced by any decode
};

// Reads one archive: its header, block table and directory, and any byte range of its
// uncompressed stream, decompressing blocks through a small cache. Any thread may Read.
class ArchiveStorageReader : public ThreadSharedObject<ArchiveStorageReader>
{
public:
    explicit ArchiveStorageReader(MemLabelId label);
    ~ArchiveStorageReader() override;

    // Opens and parses the archive that starts at startOffset of the entry's file: an
    // ArchiveResult. On success the file is left acquired once; on failure it is closed.
    int LoadArchive(const FileEntry& entry, uint64_t startOffset, bool closeWhenIdle);

    // Counted opening of the archive file; with closeWhenIdle the last release closes it and
    // drops the cache.
    bool AcquireFile();
    void ReleaseFile();

    // Reads from the uncompressed stream; false when the start is at or past its end or a
    // block cannot be read.
    bool Read(uint64_t offset, uint64_t size, void* destination, uint64_t& bytesRead);

    // Where the node's bytes lie in a real file; only for nodes inside plain blocks.
    bool GetLocationInArchiveFile(const ArchiveNode& node, core::string& filePath, uint64_t& offset, uint64_t& size);

    const ArchiveHeader& GetHeader() const { return header; }
    const ArchiveBlocksInfo& GetBlocksInfo() const { return blocksInfo; }
    // Stable once loaded: members refer to nodes by pointer.
    const ArchiveNodeList& GetNodes() const { return nodes; }
    uint64_t GetUncompressedSize() const;
    uint32_t GetSuggestedBufferSize() const { return suggestedBufferSize; }
    const FileEntry& GetArchiveEntry() const { return archiveEntry; }
    ArchiveReadStatistics GetStatistics() const;

    const core::string& GetEntryPrefix() const { return entryPrefix; }
    void SetEntryPrefix(const char* prefix) { entryPrefix = prefix != nullptr ? prefix : ""; }
    const core::string& GetArchiveFolder() const { return archiveFolder; }
    void SetArchiveFolder(const core::string& folder) { archiveFolder = folder; }

private:
    struct CachedBlock;

    int Initialize(uint64_t startOffset);
    int ReadCurrentForm(uint64_t startOffset);
    int ReadBlocksInfoAndDirectory(FileAccessor& file, uint64_t byteLimit);
    int BuildOffsetTables();
    bool NodesFitStream(const ArchiveNodeList& candidates) const;
    void CloseAndDropCache();

    IDecompressor* GetDecompressor(uint32_t kind);
    uint32_t GetBlockKind(uint32_t blockIndex) const;
    bool IsStreamed(uint32_t blockIndex) const;
    bool FindBlockIndex(uint64_t offset, uint32_t& blockIndex) const;
    // 0 done, 1 short read, -2 read failure.
    int ReadRawBytes(uint64_t offset, uint64_t size, void* destination);
    bool ReadWholeBlock(uint32_t blockIndex, void* destination, uint64_t& bytesRead);
    bool ReadFromBlock(uint32_t blockIndex, uint64_t start, uint64_t length, void* destination, uint64_t& bytesRead);

    CachedBlock* FindCachedBlock(uint32_t blockIndex, uint64_t start);
    // Null with boundMeanwhile set when a shared block already holds this block.
    CachedBlock* AcquireCachedBlock(uint32_t blockIndex, bool& boundMeanwhile);
    void ReleaseCachedBlock(CachedBlock& cached);
    void BindCachedBlock(CachedBlock& cached, uint32_t blockIndex);
    void DestroyCachedBlock(CachedBlock* cached);
    int FillCachedBlock(CachedBlock& cached);
    // 0 complete, 1 incomplete, -1 decompression failure, -2 read failure.
    int DecompressBlock(CachedBlock& cached);
    int StreamBlock(CachedBlock& cached, uint64_t step);

    void ParseDirectoryFromData(uint64_t offset, const void* bytes, uint64_t count);
    bool TryReadDirectory(const void* bytes, uint64_t count);

    ArchiveHeader header;
    ArchiveBlocksInfo blocksInfo;
    ArchiveNodeList nodes;
    dynamic_array<uint64_t> uncompressedOffsets;  // block count + 1 entries
    dynamic_array<uint64_t> compressedOffsets;
    uint32_t suggestedBufferSize;
    MemoryFile* directoryStream;  // collects a "VorelWeb" archive's first data; may be null
    bool directoryRead;
    FileEntry archiveEntry;
    FileAccessor accessor;
    bool closeWhenIdle;
    uint64_t dataOffset;          // absolute offset of the block data
    uint64_t filePosition;
    int32_t openCount;
    Mutex fileMutex;              // raw reads and open counting
    core::string entryPrefix;
    core::string archiveFolder;
    bool skipLzmaLength;          // "VorelWeb": the 8-byte length after the LZMA properties
    dynamic_array<CachedBlock*> cachedBlocks;
    Mutex cacheMutex;             // the cache list and the choice of cached blocks
    std::atomic<int32_t> nextUseStamp;
    std::atomic<IDecompressor*> decompressors[5];  // one per kind, made on first use
    MemLabelId label;
    std::atomic<uint64_t> blocksDecompressed;
    std::atomic<uint64_t> bytesDecompressed;
};
