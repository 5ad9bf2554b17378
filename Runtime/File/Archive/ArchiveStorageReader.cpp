/*
 * Opens an archive, loads its tables and serves reads at offsets of the uncompressed stream.
 * LoadArchive must succeed first: Initialize reads the metadata and BuildOffsetTables turns block
 * sizes into running offsets, by which Read finds the blocks it needs. Plain blocks are read
 * directly, whole compressed blocks are decoded into the caller's memory, and parts of compressed
 * blocks go through a cache shared between threads. fileMutex guards the accessor and its open
 * count, cacheMutex the list of cached blocks; where both are held, fileMutex is taken first. The
 * web form's directory lies inside the data and is picked up from what Read delivers.
 */
#include "Runtime/File/Archive/ArchiveStorageReader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/LabelledBlock.h"
#include "Runtime/File/Compression/Decompressor.h"
#include "Runtime/File/Memory/MemoryFile.h"
#include "Runtime/File/Memory/MemoryFileData.h"
#include "Runtime/File/Memory/MultiBlocksMemoryFileData.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
enum : uint32_t { kUnboundBlock = 0xFFFFFFFFu };
enum : uint64_t
{
    kStreamStep = 65536,
    kBlocksInfoHeadSize = 20,              // hash and block count
    kMaxBlocksInfoSize = 64 * 1024 * 1024,
    kMaxWholeBlockSize = 1024 * 1024 * 1024,  // blocks decoded in one piece are held whole
    kLzmaPropertySize = 5,
    kLzmaLengthSize = 8,
};
// Pause between two looks at a cached block that another thread is still filling.
const double kBusyWaitSeconds = 0.01;
}

// One decoded block, or the current window of a streamed one. A whole block can have several users
// once busy is 0, since its data no longer changes; a streamed block has one user at a time,
// because reading moves its window. An entry may be bound to another block when users is 0 and
// busy could be taken.
struct ArchiveStorageReader::CachedBlock
{
    explicit CachedBlock(MemLabelId label) : data(label), input(label) {}

    uint32_t blockIndex = kUnboundBlock;
    uint32_t windowStart = 0;       // offset in the block of data[0]
    dynamic_array<uint8_t> data;
    std::atomic<int32_t> users{ 0 };
    std::atomic<int32_t> busy{ 0 };  // 1 while being filled, or while a streamed block is in use
    int32_t useStamp = 0;
    void* streamState = nullptr;
    dynamic_array<uint8_t> input;   // compressed bytes read, from inputPosition on not consumed
    uint32_t inputPosition = 0;
    uint32_t inputTotal = 0;        // compressed bytes of the block read so far
};

ArchiveStorageReader::ArchiveStorageReader(MemLabelId memoryLabel)
    : ThreadSharedObject<ArchiveStorageReader>(memoryLabel)
    , uncompressedOffsets(memoryLabel)
    , compressedOffsets(memoryLabel)
    , suggestedBufferSize(0)
    , directoryStream(nullptr)
    , directoryRead(false)
    , closeWhenIdle(true)
    , dataOffset(0)
    , filePosition(0)
    , openCount(0)
    , skipLzmaLength(false)
    , cachedBlocks(memoryLabel)
    , nextUseStamp(0)
    , label(memoryLabel)
    , blocksDecompressed(0)
    , bytesDecompressed(0)
{
    for (std::atomic<IDecompressor*>& decompressor : decompressors)
        decompressor.store(nullptr);
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    DeleteObjectWithLabel(directoryStream, label);
    // Cached blocks go before the decompressors: unbinding one hands its stream state back through
    // GetDecompressor, which would create a new decompressor if the slots were already empty.
    for (CachedBlock* cached : cachedBlocks)
        DestroyCachedBlock(cached);
    cachedBlocks.clear_dealloc();
    for (std::atomic<IDecompressor*>& decompressor : decompressors)
        DestroyDecompressor(decompressor.exchange(nullptr), label);
    accessor.Close();
}

// On success the file stays open with a count of 1, which the caller gives back through
// ReleaseFile. Invalid data is logged here, while a read failure is just returned.
int ArchiveStorageReader::LoadArchive(const FileEntry& entry, uint64_t startOffset, bool closeIdle)
{
    archiveEntry = entry;
    closeWhenIdle = closeIdle;
    if (!AcquireFile())
    {
        // AcquireFile has already counted this attempt, so the count is set back to 0.
        CloseAndDropCache();
        return kArchiveInvalid;
    }
    int result = Initialize(startOffset);
    if (result == kArchiveOk)
        result = BuildOffsetTables();
    if (result == kArchiveOk)
        return result;
    if (result == kArchiveInvalid)
        LogFormatted(kLogModeError, 0, __LINE__, "Unable to read header from archive file: %s", archiveEntry.path);
    CloseAndDropCache();
    return result;
}

// Closes the file whatever the open count says. No read may be running, since the cached blocks
// are destroyed without a look at their users.
void ArchiveStorageReader::CloseAndDropCache()
{
    ScopedMutexLock fileLock(fileMutex);
    openCount = 0;
    accessor.Close();
    ScopedMutexLock cacheLock(cacheMutex);
    for (CachedBlock* cached : cachedBlocks)
        DestroyCachedBlock(cached);
    cachedBlocks.clear();
}

int ArchiveStorageReader::Initialize(uint64_t startOffset)
{
    if (!accessor.Seek(int64_t(startOffset), kSeekBegin) || ReadArchiveSignature(accessor, header) != kArchiveOk)
        return kArchiveInvalid;
    int result = kArchiveOk;
    if (header.signature == kArchiveOldFormSignature || header.signature == kArchiveRawSignature)
    {
        result = ReadOldArchiveForm(accessor, startOffset, header, blocksInfo, nodes);
        // The old forms read here have their directory outside compressed data, so it is complete
        // at this point.
        directoryRead = result == kArchiveOk;
    }
    else if (header.signature == kArchiveWebSignature)
    {
        result = ReadOldWebHeader(accessor, header, blocksInfo);
        // The directory is still inside the compressed stream; ParseDirectoryFromData finds it
        // during later reads.
        directoryRead = false;
    }
    else
    {
        result = ReadCurrentForm(startOffset);
    }
    if (result != kArchiveOk)
        return result;
    dataOffset = startOffset + GetDataOffset(header);
    if (!accessor.Seek(int64_t(dataOffset), kSeekBegin))
        return kArchiveReadFailure;
    filePosition = accessor.Position();
    // The web stream starts with 5 bytes of LZMA properties and 8 of length. The length is hidden
    // from the decoder, so the block counts as 8 bytes shorter: 1008 stored bytes become 1000, and
    // ReadRawBytes steps over the gap.
    if (header.signature == kArchiveWebSignature && !blocksInfo.blocks.empty()
        && blocksInfo.blocks[0].compressedSize > kLzmaLengthSize)
    {
        blocksInfo.blocks[0].compressedSize -= kLzmaLengthSize;
        skipLzmaLength = true;
    }
    return kArchiveOk;
}

int ArchiveStorageReader::ReadCurrentForm(uint64_t startOffset)
{
    int result = ReadArchiveHeader(accessor, header);
    if (result != kArchiveOk)
        return result;
    // ReadArchiveHeader has ensured that the compressed size is not larger, so this one check
    // bounds both buffers below.
    if (header.uncompressedBlocksInfoSize > kMaxBlocksInfoSize)
        return kArchiveInvalid;
    if (!accessor.Seek(int64_t(startOffset + GetBlocksInfoOffset(header)), kSeekBegin))
        return kArchiveReadFailure;
    uint32_t kind = header.flags & kArchiveCompressionMask;
    if (kind == kCompressionNone)
        return ReadBlocksInfoAndDirectory(accessor, header.uncompressedBlocksInfoSize);

    // A temporary decompressor of its own, so each path from here on has to destroy it.
    IDecompressor* decompressor = CreateDecompressor(kind, kMemTempAlloc);
    if (decompressor == nullptr)
        return kArchiveInvalid;
    uint64_t compressedSize = header.compressedBlocksInfoSize;
    uint64_t outputSize = header.uncompressedBlocksInfoSize;
    // Both sizes must describe bytes the file holds before either buffer is made: a table past the
    // end is a truncated file, one that could not decode to its size a damaged one.
    const uint64_t bytesLeft = accessor.Size() > accessor.Position() ? accessor.Size() - accessor.Position() : 0;
    const int sizeResult = compressedSize > bytesLeft ? kArchiveReadFailure
        : outputSize > GetMaxDecompressedSize(kind, compressedSize) ? kArchiveInvalid : kArchiveOk;
    if (sizeResult != kArchiveOk)
    {
        DestroyDecompressor(decompressor, kMemTempAlloc);
        return sizeResult;
    }
    VOREL_SCRATCH(compressed, uint8_t, compressedSize);
    VOREL_SCRATCH(output, uint8_t, outputSize);
    uint64_t bytesRead = 0;
    bool complete = accessor.Read(compressedSize, compressed, bytesRead) && bytesRead == compressedSize;
    // Passed in as the room in the output and handed back as the bytes made; anything but the
    // announced size is refused.
    uint64_t produced = outputSize;
    bool decoded = complete && decompressor->Decompress(compressed, compressedSize, output, produced);
    DestroyDecompressor(decompressor, kMemTempAlloc);
    if (!decoded || produced != outputSize)
        return kArchiveReadFailure;

    FileEntry memoryEntry = MakeMemoryFileEntry(kMemFile, kFileOpenRead, output, outputSize, false);
    FileAccessor memoryFile;
    if (!memoryFile.Open(memoryEntry, kFileOpenRead, 0))
        return kArchiveReadFailure;
    // The decoded table goes through the same readers as a plain one, with its decoded size as the
    // limit.
    return ReadBlocksInfoAndDirectory(memoryFile, outputSize);
}

int ArchiveStorageReader::ReadBlocksInfoAndDirectory(FileAccessor& file, uint64_t byteLimit)
{
    // Takes the hash and count off the limit before the table is bounded. Of 100 bytes 80 remain,
    // enough for 8 blocks; if 3 are present they use 30 and leave 50 for the directory.
    uint64_t tableLimit = byteLimit > kBlocksInfoHeadSize ? byteLimit - kBlocksInfoHeadSize : 0;
    int result = ReadBlocksInfo(file, tableLimit, blocksInfo);
    if (result == kArchiveOk && (header.flags & kArchiveDirectoryInBlocksInfo) != 0)
    {
        uint64_t used = blocksInfo.blocks.size() * kArchiveBlockInfoSize;
        result = ReadDirectory(file, tableLimit > used ? tableLimit - used : 0, nodes);
    }
    // Also true when the flags announce no directory, so Read does not go looking for one in the
    // data.
    directoryRead = result == kArchiveOk;
    return result;
}

// Turns block sizes into running offsets with one entry more than there are blocks: sizes 100 and
// 150 give 0, 100, 250. Entry i is where block i starts and the last entry is the total, which
// spares the lookups a special case for the last block.
int ArchiveStorageReader::BuildOffsetTables()
{
    const dynamic_array<ArchiveBlockInfo>& blocks = blocksInfo.blocks;
    uint64_t fileSize = accessor.Size();
    uint64_t count = blocks.size();
    uncompressedOffsets.resize_uninitialized(count + 1);
    compressedOffsets.resize_uninitialized(count + 1);
    if (uncompressedOffsets.size() != count + 1 || compressedOffsets.size() != count + 1)
        return kArchiveReadFailure;
    uncompressedOffsets[0] = 0;
    compressedOffsets[0] = 0;
    uint64_t largestWhole = kStreamStep;
    double smallestRatio = 1.0;
    bool anyRatio = false;
    for (uint64_t index = 0; index < count; ++index)
    {
        const ArchiveBlockInfo& block = blocks[index];
        bool streamed = (block.flags & kArchiveBlockStreamed) != 0;
        // Sizes from the file must describe bytes the file can hold, bytes those can decode to,
        // and memory worth asking for.
        if (block.compressedSize > fileSize || (!streamed && block.uncompressedSize > kMaxWholeBlockSize)
            || block.uncompressedSize > GetMaxDecompressedSize(block.flags & kArchiveBlockCompressionMask, block.compressedSize))
            return kArchiveInvalid;
        uncompressedOffsets[index + 1] = uncompressedOffsets[index] + block.uncompressedSize;
        compressedOffsets[index + 1] = compressedOffsets[index] + block.compressedSize;
        if (!streamed)
            largestWhole = std::max<uint64_t>(largestWhole, block.compressedSize);
        // Empty blocks say nothing about the ratio.
        if (block.compressedSize == 0 || block.uncompressedSize == 0)
            continue;
        double ratio = double(block.compressedSize) / double(block.uncompressedSize);
        // The first ratio replaces the initial 1.0 instead of being compared with it, so an
        // archive whose blocks all grew keeps a ratio above 1.
        smallestRatio = anyRatio ? std::min(smallestRatio, ratio) : ratio;
        anyRatio = true;
    }
    if (compressedOffsets[count] > fileSize)
        return kArchiveInvalid;
    // Where the directory is still to be found, TryReadDirectory makes this check later.
    if (directoryRead && !NodesFitStream(nodes))
        return kArchiveInvalid;
    // Estimates how many decoded bytes the largest whole block can give: 65536 compressed bytes at
    // a ratio of 0.5 suggest 131072. The limit comes before the cast, as a double too large for
    // uint32_t has no defined conversion.
    double suggested = double(largestWhole) / smallestRatio;
    suggestedBufferSize = suggested >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(suggested);
    return kArchiveOk;
}

bool ArchiveStorageReader::NodesFitStream(const ArchiveNodeList& candidates) const
{
    uint64_t total = GetUncompressedSize();
    for (const ArchiveNode& node : candidates)
    {
        // Subtracts instead of adding offset and size, whose sum could wrap: offset 40 with the
        // largest 64-bit size would add up to 39 and seem to fit. The first test keeps the
        // subtraction from going below zero.
        if (node.offset > total || node.size > total - node.offset)
            return false;
    }
    return true;
}

uint64_t ArchiveStorageReader::GetUncompressedSize() const
{
    // 0 until the offset tables are built, which makes FindBlockIndex refuse every offset.
    return uncompressedOffsets.empty() ? 0 : uncompressedOffsets.back();
}

ArchiveReadStatistics ArchiveStorageReader::GetStatistics() const
{
    // Two separate loads, so the numbers may stem from slightly different moments while other
    // threads read.
    return { blocksDecompressed.load(), bytesDecompressed.load() };
}

// Counts one user of the open archive file; the first one opens it. Each success is to be matched
// by one ReleaseFile.
bool ArchiveStorageReader::AcquireFile()
{
    ScopedMutexLock lock(fileMutex);
    if (openCount++ != 0)
        return true;
    if (accessor.Open(archiveEntry, kFileOpenRead, 0))
        return true;
    LogFormatted(kLogModeError, 0, __LINE__, "Unable to open archive file: %s", archiveEntry.path);
    return false;
}

// The last release closes the file and destroys the cached blocks, so a reader must keep its
// AcquireFile for as long as it reads. Without closeWhenIdle nothing is counted down and the file
// stays open until CloseAndDropCache or the destructor.
void ArchiveStorageReader::ReleaseFile()
{
    if (!closeWhenIdle)
        return;
    ScopedMutexLock lock(fileMutex);
    // A release beyond the count changes nothing, so the count cannot fall below 0.
    if (openCount <= 0 || --openCount != 0)
        return;
    accessor.Close();
    ScopedMutexLock cacheLock(cacheMutex);
    for (CachedBlock* cached : cachedBlocks)
        DestroyCachedBlock(cached);
    cachedBlocks.clear();
}

// Creates decompressors on first use and shares them between threads without a lock. The plain
// kind has no decompressor and gives null, so callers check the kind before they take null for an
// error.
IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t kind)
{
    if (kind >= kCompressionKindCount)
        return nullptr;
    IDecompressor* existing = decompressors[kind].load(std::memory_order_acquire);
    if (existing != nullptr || kind == kCompressionNone)
        return existing;
    IDecompressor* created = CreateDecompressor(kind, label);
    if (created == nullptr)
        return nullptr;
    if (decompressors[kind].compare_exchange_strong(existing, created, std::memory_order_acq_rel))
        return created;
    // Another thread stored its decompressor first. The failed exchange has put that one into
    // existing, so the one made here is destroyed and the shared one returned.
    DestroyDecompressor(created, label);
    return existing;
}

uint32_t ArchiveStorageReader::GetBlockKind(uint32_t blockIndex) const
{
    const ArchiveBlockInfo& block = blocksInfo.blocks[blockIndex];
    // Equal sizes mean the bytes were stored as they are, whatever kind was asked for.
    if (block.uncompressedSize == block.compressedSize)
        return kCompressionNone;
    return block.flags & kArchiveBlockCompressionMask;
}

bool ArchiveStorageReader::IsStreamed(uint32_t blockIndex) const
{
    return (blocksInfo.blocks[blockIndex].flags & kArchiveBlockStreamed) != 0;
}

bool ArchiveStorageReader::FindBlockIndex(uint64_t offset, uint32_t& blockIndex) const
{
    if (blocksInfo.blocks.empty() || offset >= GetUncompressedSize())
        return false;
    const uint64_t* first = uncompressedOffsets.begin();
    // The first entry above the offset is the end of the wanted block. With entries 0, 100, 250,
    // offset 100 finds 250 and gives block 1. An empty block repeats an entry and is passed over.
    // As the offset lies below the total, such an entry exists.
    const uint64_t* above = std::upper_bound(first, uncompressedOffsets.end(), offset);
    blockIndex = uint32_t(above - first - 1);
    return true;
}

// Reads stored bytes at an offset counted from the start of the block data. Answers 0 when all
// bytes came, 1 when the file ended early and -2 when the read failed; the callers rely on
// negative meaning an error.
int ArchiveStorageReader::ReadRawBytes(uint64_t offset, uint64_t size, void* destination)
{
    ScopedMutexLock lock(fileMutex);
    uint8_t* output = static_cast<uint8_t*>(destination);
    while (size > 0)
    {
        uint64_t fileOffset = offset;
        uint64_t step = size;
        // Splits a read at the hidden length: 20 bytes from offset 0 become 5 from file offset 0
        // and 15 from file offset 13. Reads from offset 5 on are just shifted by 8.
        if (skipLzmaLength)
        {
            // The properties are read as they are; the length after them is never seen.
            if (offset < kLzmaPropertySize)
                step = std::min<uint64_t>(size, kLzmaPropertySize - offset);
            else
                fileOffset = offset + kLzmaLengthSize;
        }
        uint64_t bytesRead = 0;
        if (!accessor.ReadAt(dataOffset + fileOffset, step, output, bytesRead))
            return -2;
        filePosition = dataOffset + fileOffset + bytesRead;
        if (bytesRead != step)
            return 1;
        output += step;
        offset += step;
        size -= step;
    }
    return 0;
}

bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* destination, uint64_t& bytesRead)
{
    bytesRead = 0;
    uint32_t blockIndex = 0;
    if (!FindBlockIndex(offset, blockIndex))
        return false;
    uint8_t* output = static_cast<uint8_t*>(destination);
    uint64_t position = offset;
    uint32_t blockCount = uint32_t(blocksInfo.blocks.size());
    // Walks the blocks the range touches. With blocks of 100, 150 and 50 bytes, 220 bytes from
    // offset 50 take 50 from block 0, all of block 1 and 20 from block 2. If a later block fails,
    // the answer is false although bytesRead still counts the blocks before it.
    for (; bytesRead < size && blockIndex < blockCount; ++blockIndex)
    {
        uint64_t start = position - uncompressedOffsets[blockIndex];
        uint64_t blockSize = blocksInfo.blocks[blockIndex].uncompressedSize;
        uint64_t length = std::min(size - bytesRead, blockSize - start);
        uint64_t delivered = 0;
        bool ok = (start == 0 && length == blockSize)
            ? ReadWholeBlock(blockIndex, output + bytesRead, delivered)
            : ReadFromBlock(blockIndex, start, length, output + bytesRead, delivered);
        if (!ok)
            return false;
        bytesRead += delivered;
        position += delivered;
        // Less than was asked for means the data ended early. The call still succeeds, and
        // bytesRead tells how much came.
        if (delivered == 0 || delivered < length)
            break;
    }
    if (bytesRead > 0 && !directoryRead)
        ParseDirectoryFromData(offset, destination, bytesRead);
    return true;
}

bool ArchiveStorageReader::ReadWholeBlock(uint32_t blockIndex, void* destination, uint64_t& bytesRead)
{
    bytesRead = 0;
    const ArchiveBlockInfo& block = blocksInfo.blocks[blockIndex];
    if (GetBlockKind(blockIndex) == kCompressionNone)
    {
        int result = ReadRawBytes(compressedOffsets[blockIndex], block.uncompressedSize, destination);
        if (result < 0)
            return false;
        bytesRead = result == 0 ? block.uncompressedSize : 0;
        return true;
    }
    // Decoded straight into the caller's memory.
    CachedBlock direct(label);
    direct.data.assign_external(static_cast<uint8_t*>(destination), block.uncompressedSize);
    BindCachedBlock(direct, blockIndex);
    // A streamed block gets its full size as the step, so one call fills a window that covers the
    // whole block.
    int result = IsStreamed(blockIndex) ? StreamBlock(direct, block.uncompressedSize) : DecompressBlock(direct);
    // Unbinding returns the stream state to its decompressor; without it the state would outlive
    // this entry.
    BindCachedBlock(direct, kUnboundBlock);
    if (result < 0)
        return false;
    bytesRead = result == 0 ? block.uncompressedSize : 0;
    return true;
}

bool ArchiveStorageReader::ReadFromBlock(uint32_t blockIndex, uint64_t start, uint64_t length, void* destination,
    uint64_t& bytesRead)
{
    bytesRead = 0;
    if (GetBlockKind(blockIndex) == kCompressionNone)
    {
        // Plain bytes lie in the file as they are, so any part can be read without the cache.
        int result = ReadRawBytes(compressedOffsets[blockIndex] + start, length, destination);
        if (result < 0)
            return false;
        bytesRead = result == 0 ? length : 0;
        return true;
    }
    CachedBlock* cached = nullptr;
    bool boundMeanwhile = true;
    // Another reader may bind the block between the search and the acquisition; then search again.
    while (cached == nullptr && boundMeanwhile)
    {
        cached = FindCachedBlock(blockIndex, start);
        if (cached == nullptr)
            cached = AcquireCachedBlock(blockIndex, boundMeanwhile);
    }
    if (cached == nullptr)
        return false;
    uint8_t* output = static_cast<uint8_t*>(destination);
    uint64_t position = start;
    int result = 0;
    // Copies what the window holds and moves a streamed window on until the range is served. From
    // position 100000 of a new streamed block, the window 0 to 65536 is passed over and the next
    // one, up to 131072, supplies the bytes.
    while (bytesRead < length)
    {
        uint64_t windowEnd = uint64_t(cached->windowStart) + cached->data.size();
        if (position >= cached->windowStart && position < windowEnd)
        {
            uint64_t count = std::min(length - bytesRead, windowEnd - position);
            memcpy(output + bytesRead, cached->data.data() + (position - cached->windowStart), count);
            bytesRead += count;
            position += count;
            continue;
        }
        // A window cannot move backwards, and a whole block has nothing beyond its data.
        if (position < windowEnd || !IsStreamed(blockIndex))
            break;
        result = StreamBlock(*cached, kStreamStep);
        if (result != 0)
            break;
    }
    ReleaseCachedBlock(*cached);
    return result >= 0;
}

// On success the entry is counted as used and must go back through ReleaseCachedBlock. Null means
// that no entry fits, or that the one waited for was not filled.
ArchiveStorageReader::CachedBlock* ArchiveStorageReader::FindCachedBlock(uint32_t blockIndex, uint64_t start)
{
    cacheMutex.Lock();
    for (size_t index = 0; index < cachedBlocks.size(); ++index)
    {
        CachedBlock* cached = cachedBlocks[index];
        if (cached->blockIndex != blockIndex)
            continue;
        if (!IsStreamed(blockIndex))
        {
            // Counted as a user under the lock, so the block cannot be chosen for reuse meanwhile.
            cached->users.fetch_add(1);
            // The lock is dropped while waiting: the filling thread needs cacheMutex to give up a
            // failed block, so waiting with it held would block both.
            cacheMutex.Unlock();
            while (cached->busy.load(std::memory_order_acquire) != 0)
                SleepForSeconds(kBusyWaitSeconds);
            cacheMutex.Lock();
            // A failed fill unbinds the entry, so what was waited for may be gone. Null sends
            // ReadFromBlock on to AcquireCachedBlock.
            if (cached->blockIndex != blockIndex)
            {
                cached->users.fetch_sub(1);
                cacheMutex.Unlock();
                return nullptr;
            }
            cached->useStamp = nextUseStamp++;
            cacheMutex.Unlock();
            return cached;
        }
        int32_t idle = 0;
        // Taking busy gives this reader the window to itself. An entry another thread holds is
        // passed over instead of waited for, so the same streamed block can be cached more than
        // once.
        if (!cached->busy.compare_exchange_strong(idle, 1, std::memory_order_acquire))
            continue;
        uint64_t windowEnd = uint64_t(cached->windowStart) + cached->data.size();
        // A start right at the window's end fits too, as the next step produces it. A window from
        // 65536 to 131072 takes both of these as a start; an earlier one would need decoding from
        // the beginning.
        if (cached->windowStart <= start && start <= windowEnd)
        {
            cached->users.fetch_add(1);
            cached->useStamp = nextUseStamp++;
            cacheMutex.Unlock();
            return cached;
        }
        cached->busy.store(0, std::memory_order_release);
    }
    cacheMutex.Unlock();
    return nullptr;
}

// Binds the least recently used idle entry, or a new one, to the block and fills it. The cache
// therefore grows when no entry is idle, not with the number of blocks read.
ArchiveStorageReader::CachedBlock* ArchiveStorageReader::AcquireCachedBlock(uint32_t blockIndex, bool& boundMeanwhile)
{
    cacheMutex.Lock();
    boundMeanwhile = false;
    if (!IsStreamed(blockIndex))
    {
        for (CachedBlock* cached : cachedBlocks)
        {
            if (cached->blockIndex != blockIndex)
                continue;
            // Another reader bound the block after the search. A second copy would be a waste, so
            // the caller is told to search again.
            boundMeanwhile = true;
            cacheMutex.Unlock();
            return nullptr;
        }
    }
    CachedBlock* chosen = nullptr;
    for (CachedBlock* cached : cachedBlocks)
    {
        int32_t idle = 0;
        if (!cached->busy.compare_exchange_strong(idle, 1, std::memory_order_acquire))
            continue;
        // Keeps the entry with the lowest stamp and gives back the others: of stamps 7, 3 and 5,
        // the 7 is held first, released for the 3, and the 5 is refused. Busy stays taken on the
        // chosen one.
        if (cached->users.load() != 0 || (chosen != nullptr && chosen->useStamp <= cached->useStamp))
        {
            cached->busy.store(0, std::memory_order_release);
            continue;
        }
        if (chosen != nullptr)
            chosen->busy.store(0, std::memory_order_release);
        chosen = cached;
    }
    if (chosen == nullptr)
    {
        chosen = NewObjectWithLabel<CachedBlock>(label, label);
        if (chosen == nullptr)
        {
            cacheMutex.Unlock();
            return nullptr;
        }
        chosen->busy.store(1);
        size_t countBefore = cachedBlocks.size();
        cachedBlocks.push_back(chosen);
        // A list that did not grow could not take the entry, so nothing else would ever free it.
        if (cachedBlocks.size() == countBefore)
        {
            DestroyCachedBlock(chosen);
            cacheMutex.Unlock();
            return nullptr;
        }
    }
    BindCachedBlock(*chosen, blockIndex);
    chosen->users.store(1);
    // Filling happens without cacheMutex, so other blocks stay reachable and fileMutex is not
    // taken inside it. Busy is still 1, which makes readers of this block wait for the data.
    cacheMutex.Unlock();

    int result = IsStreamed(blockIndex) ? StreamBlock(*chosen, kStreamStep) : DecompressBlock(*chosen);
    // A whole block that came up short is useless and given up. A streamed one keeps what it has.
    if (result < 0 || (result == 1 && !IsStreamed(blockIndex)))
    {
        ScopedMutexLock lock(cacheMutex);
        BindCachedBlock(*chosen, kUnboundBlock);
        // Subtracts its own use instead of storing 0, because readers waiting in FindCachedBlock
        // have counted themselves as well.
        chosen->users.fetch_sub(1);
        chosen->busy.store(0, std::memory_order_release);
        return nullptr;
    }
    // From here other readers may share a whole block. A streamed one stays busy until
    // ReleaseCachedBlock.
    if (!IsStreamed(blockIndex))
        chosen->busy.store(0, std::memory_order_release);
    return chosen;
}

void ArchiveStorageReader::ReleaseCachedBlock(CachedBlock& cached)
{
    // Read before the count drops: once a whole block has no users, another thread may bind the
    // entry to a different block.
    bool streamed = cached.blockIndex != kUnboundBlock && IsStreamed(cached.blockIndex);
    cached.users.fetch_sub(1);
    if (streamed)
        cached.busy.store(0, std::memory_order_release);
}

// Resets an entry for another block, or for none with kUnboundBlock, which releases its stream
// state. For an entry in the cache, cacheMutex must be held or the entry be out of other threads'
// reach.
void ArchiveStorageReader::BindCachedBlock(CachedBlock& cached, uint32_t blockIndex)
{
    bool wasStreamed = cached.blockIndex != kUnboundBlock && cached.streamState != nullptr;
    // Taken from the old binding before blockIndex is overwritten, since a state has to go back to
    // the kind of decompressor that made it.
    uint32_t oldKind = wasStreamed ? (blocksInfo.blocks[cached.blockIndex].flags & kArchiveBlockCompressionMask) : 0;
    bool streamed = blockIndex != kUnboundBlock && IsStreamed(blockIndex) && GetBlockKind(blockIndex) != kCompressionNone;
    uint32_t newKind = streamed ? (blocksInfo.blocks[blockIndex].flags & kArchiveBlockCompressionMask) : 0;
    // A state of the same kind is not released but handed to CreateStreamState below.
    if (wasStreamed && (!streamed || newKind != oldKind))
    {
        IDecompressor* decompressor = GetDecompressor(oldKind);
        if (decompressor != nullptr)
            decompressor->ReleaseStreamState(cached.streamState);
        cached.streamState = nullptr;
    }
    cached.blockIndex = blockIndex;
    cached.windowStart = 0;
    cached.data.clear();
    if (streamed)
    {
        IDecompressor* decompressor = GetDecompressor(newKind);
        if (decompressor == nullptr || !decompressor->CreateStreamState(cached.streamState))
            cached.streamState = nullptr;
        else
            decompressor->LimitStreamSize(cached.streamState, blocksInfo.blocks[blockIndex].uncompressedSize);
    }
    cached.input.clear();
    cached.inputPosition = 0;
    cached.inputTotal = 0;
    cached.useStamp = nextUseStamp++;
}

void ArchiveStorageReader::DestroyCachedBlock(CachedBlock* cached)
{
    if (cached == nullptr)
        return;
    BindCachedBlock(*cached, kUnboundBlock);
    DeleteObjectWithLabel(cached, label);
}

// Decodes a whole block in one piece. Answers 0 on success, 1 when the file ended early and a
// negative number on failure; busy keeps other readers away from a cached entry meanwhile.
int ArchiveStorageReader::DecompressBlock(CachedBlock& cached)
{
    const ArchiveBlockInfo& block = blocksInfo.blocks[cached.blockIndex];
    uint32_t kind = GetBlockKind(cached.blockIndex);
    IDecompressor* decompressor = GetDecompressor(kind);
    if (kind != kCompressionNone && decompressor == nullptr)
        return -1;
    cached.data.resize_uninitialized(block.uncompressedSize);
    if (cached.data.size() != block.uncompressedSize)
        return -1;
    cached.windowStart = 0;
    if (kind == kCompressionNone)
        return ReadRawBytes(compressedOffsets[cached.blockIndex], block.uncompressedSize, cached.data.data());
    cached.input.resize_uninitialized(block.compressedSize);
    if (cached.input.size() != block.compressedSize)
        return -1;
    int result = ReadRawBytes(compressedOffsets[cached.blockIndex], block.compressedSize, cached.input.data());
    if (result != 0)
        return result;
    uint64_t sourceSize = block.compressedSize;
    uint64_t produced = block.uncompressedSize;
    bool decoded = decompressor->Decompress(cached.input.data(), sourceSize, cached.data.data(), produced);
    cached.input.clear();
    // Counts attempts, failed ones included, while the byte count grows with successes.
    // StreamBlock adds bytes but no blocks.
    blocksDecompressed.fetch_add(1, std::memory_order_relaxed);
    if (!decoded || produced != block.uncompressedSize)
        return -1;
    bytesDecompressed.fetch_add(produced, std::memory_order_relaxed);
    return 0;
}

// Replaces the window with the next step bytes of the block. Steps of 65536 through a block of
// 150000 give windows starting at 0, 65536 and 131072, the last one 18928 long. Answers 0 when the
// window is full, 1 when the data ran out and a negative number on failure.
int ArchiveStorageReader::StreamBlock(CachedBlock& cached, uint64_t step)
{
    const ArchiveBlockInfo& block = blocksInfo.blocks[cached.blockIndex];
    IDecompressor* decompressor = GetDecompressor(block.flags & kArchiveBlockCompressionMask);
    if (decompressor == nullptr || cached.streamState == nullptr)
        return -1;
    cached.windowStart += uint32_t(cached.data.size());
    uint64_t target = std::min<uint64_t>(step, block.uncompressedSize - cached.windowStart);
    cached.data.resize_uninitialized(target);
    if (cached.data.size() != target)
        return -1;
    uint64_t produced = 0;
    int result = 0;
    while (produced < target)
    {
        // Compressed bytes left over from the last call are used up before more are read, as the
        // decoder takes them at its own pace.
        if (cached.inputPosition >= cached.input.size())
        {
            uint64_t left = block.compressedSize - cached.inputTotal;
            uint64_t count = std::min(step, left);
            cached.input.resize_uninitialized(count);
            cached.inputPosition = 0;
            if (cached.input.size() != count)
            {
                result = -1;
                break;
            }
            if (count > 0 && ReadRawBytes(compressedOffsets[cached.blockIndex] + cached.inputTotal, count, cached.input.data()) != 0)
            {
                cached.input.clear();
                result = -2;
                break;
            }
            cached.inputTotal += uint32_t(count);
        }
        uint64_t available = cached.input.size() - cached.inputPosition;
        // Tells the decoder that no input will follow and that the block's last byte is wanted. It
        // may then still deliver bytes it holds back, so an empty input is accepted in this case
        // alone.
        bool finishing = cached.inputTotal == block.compressedSize && cached.windowStart + target == block.uncompressedSize;
        if (available == 0 && !finishing)
        {
            result = 1;
            break;
        }
        // Both numbers go in as the room available and come back as the amounts used and made.
        uint64_t consumed = available;
        uint64_t made = target - produced;
        if (!decompressor->DecompressStream(cached.streamState, cached.input.data() + cached.inputPosition, consumed,
                cached.data.data() + produced, made, finishing))
        {
            result = -1;
            break;
        }
        // A call that neither takes nor makes anything would repeat forever.
        if (consumed == 0 && made == 0)
        {
            result = 1;
            break;
        }
        cached.inputPosition += uint32_t(consumed);
        produced += made;
        result = 0;
    }
    // Trims the window to the bytes really made, so readers do not copy undecoded memory and the
    // next call starts where this one stopped.
    cached.data.resize_uninitialized(produced);
    bytesDecompressed.fetch_add(produced, std::memory_order_relaxed);
    return result;
}

bool ArchiveStorageReader::TryReadDirectory(const void* bytes, uint64_t count)
{
    FileEntry memoryEntry = MakeMemoryFileEntry(kMemFile, kFileOpenRead, const_cast<void*>(bytes), count, false);
    FileAccessor file;
    if (!file.Open(memoryEntry, kFileOpenRead, 0))
        return false;
    ArchiveNodeList parsed;
    // Failure is normal while the bytes are incomplete; nodes is replaced by a directory that
    // parsed fully and fits the stream.
    if (ReadOldDirectory(file, count, parsed) != kArchiveOk || !NodesFitStream(parsed))
        return false;
    nodes.swap(parsed);
    return true;
}

void ArchiveStorageReader::ParseDirectoryFromData(uint64_t offset, const void* bytes, uint64_t count)
{
    // The first bytes of the stream often hold the whole directory, in which case nothing needs
    // collecting.
    if (offset == 0 && directoryStream == nullptr)
    {
        directoryRead = TryReadDirectory(bytes, count);
        if (directoryRead)
            return;
    }
    if (directoryStream == nullptr)
    {
        MemoryFileData* data = NewObjectWithLabel<MultiBlocksMemoryFileData>(label, label, uint64_t(MultiBlocksMemoryFileData::kDefaultBlockSize));
        directoryStream = NewObjectWithLabel<MemoryFile>(label, label, data, kFileOpenReadWrite);
        if (data != nullptr)
            data->Release();
        if (directoryStream == nullptr)
            return;
    }
    MemoryFileData* data = directoryStream->GetData();
    // With 100 bytes collected, a read of 80 from offset 60 skips 40 and adds 40. A read from 120
    // would leave a hole, and one that ends by 100 brings nothing new.
    uint64_t collected = directoryStream->Size();
    // Only bytes that continue what was collected, so the collection has no holes.
    if (data == nullptr || offset > collected || offset + count <= collected)
        return;
    uint64_t skip = collected - offset;
    data->WriteData(collected, count - skip, static_cast<const uint8_t*>(bytes) + skip);
    void* all = nullptr;
    data->LockData(all);
    // Parsed again from the first byte each time, since the directory's length is not known
    // beforehand.
    directoryRead = TryReadDirectory(all, data->GetDataSize());
    data->UnlockData(all);
    if (!directoryRead)
        return;
    DeleteObjectWithLabel(directoryStream, label);
    directoryStream = nullptr;
}

// Tells where a member's bytes lie in the file that holds the archive, for direct access. Works if
// the blocks it touches are all flagged as plain, because its bytes then form one unbroken run.
bool ArchiveStorageReader::GetLocationInArchiveFile(const ArchiveNode& node, core::string& filePath, uint64_t& offset,
    uint64_t& size)
{
    core::string archivePath;
    uint64_t archiveOffset = 0;
    uint64_t archiveSize = 0;
    FileEntry entry(archiveEntry);
    if (!entry.GetFileLocation(archivePath, archiveOffset, archiveSize))
        return false;
    uint32_t first = 0;
    uint32_t last = 0;
    // An empty member has no last byte, and offset - 1 would fall into the block before, or wrap
    // at 0.
    uint64_t lastByte = node.size > 0 ? node.offset + node.size - 1 : node.offset;
    if (!FindBlockIndex(node.offset, first) || !FindBlockIndex(lastByte, last))
        return false;
    for (uint32_t blockIndex = first; blockIndex <= last; ++blockIndex)
    {
        // Goes by the stored flags, not by GetBlockKind, so a block flagged as compressed is
        // refused even when its two sizes are equal.
        if ((blocksInfo.blocks[blockIndex].flags & kArchiveBlockCompressionMask) != kCompressionNone)
            return false;
    }
    filePath = archivePath;
    // Exchanges the block's uncompressed start for its stored one. With data at 200 and a member
    // at 130 in a block that starts at 100 uncompressed and 40 stored, the result is 200 + 130 +
    // 40 - 100 = 270, plus the archive's own offset.
    offset = archiveOffset + dataOffset + node.offset + compressedOffsets[first] - uncompressedOffsets[first];
    size = node.size;
    return true;
}
