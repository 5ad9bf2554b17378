/*
 * Serves fixed-size blocks from a linked list threaded through the free blocks themselves.
 * Allocate pops the head, first having AddChunk carve a new chunk if the list is empty, and Free
 * pushes a block back; chunks stay until FreeAllChunks, which the destructor also calls. A
 * separate process-wide list of registered pools exists between CreatePoolList and
 * DestroyPoolList, and outside that span registering does nothing and lookups report false.
 */
#include "Runtime/Utilities/FixedBlockPool.h"

#include <cstring>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

namespace
{
// A free block has to hold a link, which takes 8 bytes where pointers are 64 bits wide.
const uint32_t kMinimumBlockSize = 8;
const uint32_t kPageSize = 4096;

uint32_t RoundUpToPages(uint32_t bytes)
{
    // Done in 64 bits because the sum can pass 32. For 5000: 9095 / 4096 = 2 pages, 8192 bytes.
    uint64_t rounded = (uint64_t(bytes) + kPageSize - 1) / kPageSize * kPageSize;
    return rounded <= UINT32_MAX ? static_cast<uint32_t>(rounded) : UINT32_MAX / kPageSize * kPageSize;
}

// Blocks need not be pointer-aligned, so the links are read and written bytewise.
void* ReadLink(const void* block)
{
    void* next;
    memcpy(&next, block, sizeof(next));
    return next;
}

void WriteLink(void* block, void* next)
{
    memcpy(block, &next, sizeof(next));
}

typedef dynamic_array<FixedBlockPool*> PoolList;

PoolList* s_PoolList = nullptr;

void CreatePoolList(void*)
{
    s_PoolList = NewObjectWithLabel<PoolList>(kMemPoolAlloc, kMemPoolAlloc);
}

void DestroyPoolList(void*)
{
    DeleteObjectWithLabel(s_PoolList, kMemPoolAlloc);
    s_PoolList = nullptr;
}

StaticInitRegistration s_PoolListRegistration(CreatePoolList, DestroyPoolList, 0);

void UnregisterFixedBlockPool(FixedBlockPool* pool)
{
    if (s_PoolList == nullptr)
        return;
    for (FixedBlockPool*& entry : *s_PoolList)
    {
        if (entry != pool)
            continue;
        // The last entry fills the gap, so list order is not kept. The loop must end here, as
        // pop_back has changed the range it walks.
        entry = s_PoolList->back();
        s_PoolList->pop_back();
        return;
    }
}
}

// The initialisers read members set before them (block size, then chunk size, then blocks per
// chunk), so the declaration order matters. No chunk is taken until the first Allocate.
FixedBlockPool::FixedBlockPool(MemLabelId label, uint32_t blockSize, uint32_t chunkBytes, int32_t alignment)
    : m_BlockSize(blockSize < kMinimumBlockSize ? kMinimumBlockSize : blockSize)
    , m_ChunkSize(RoundUpToPages(chunkBytes > m_BlockSize ? chunkBytes : m_BlockSize))
    , m_BlocksPerChunk(m_ChunkSize / m_BlockSize)
    , m_Chunks(label)
    , m_FreeList(nullptr)
    , m_Alignment(alignment)
    , m_Label(label)
{
}

FixedBlockPool::~FixedBlockPool()
{
    FreeAllChunks();
    UnregisterFixedBlockPool(this);
}

bool FixedBlockPool::AddChunk()
{
    uint8_t* chunk = static_cast<uint8_t*>(AllocateWithLabel(m_ChunkSize, m_Alignment, m_Label, AllocateOptionMayFail, "", __LINE__));
    if (chunk == nullptr)
        return false;
    size_t before = m_Chunks.size();
    m_Chunks.push_back(chunk);
    // An unchanged size means the pointer was not stored; FreeAllChunks could never find such a
    // chunk, so it is given back now.
    if (m_Chunks.size() == before)
    {
        FreeWithLabel(chunk, m_Label);
        return false;
    }
    // Linked in address order in front of whatever is free already.
    void* next = m_FreeList;
    // Going from the last block down leaves the lowest address at the head.
    for (uint32_t block = m_BlocksPerChunk; block-- > 0;)
    {
        uint8_t* address = chunk + uint64_t(block) * m_BlockSize;
        WriteLink(address, next);
        next = address;
    }
    m_FreeList = next;
    return true;
}

void* FixedBlockPool::Allocate(uint32_t size)
{
    if (size > m_BlockSize)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "requested larger amount than block size! requested: %d, blocksize: %d", static_cast<int>(size), static_cast<int>(m_BlockSize));
        return nullptr;
    }
    if (m_FreeList == nullptr)
    {
        AddChunk();
        if (m_FreeList == nullptr)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "out of memory!");
            return nullptr;
        }
    }
    void* block = m_FreeList;
    m_FreeList = ReadLink(block);
    return block;
}

void FixedBlockPool::Free(void* block)
{
    if (block == nullptr)
        return;
    // The link overwrites the start of the block. The block must come from this pool and be in
    // use.
    WriteLink(block, m_FreeList);
    m_FreeList = block;
}

void FixedBlockPool::FreeAllChunks()
{
    for (void* chunk : m_Chunks)
        FreeWithLabel(chunk, m_Label);
    m_Chunks.clear_dealloc();
    // The links lay inside the freed chunks, so the list must be emptied with them.
    m_FreeList = nullptr;
}

void RegisterFixedBlockPool(FixedBlockPool* pool)
{
    // Keeping one entry per pool lets UnregisterFixedBlockPool stop at its first match.
    if (s_PoolList != nullptr && !IsFixedBlockPoolRegistered(pool))
        s_PoolList->push_back(pool);
}

bool IsFixedBlockPoolRegistered(const FixedBlockPool* pool)
{
    if (s_PoolList == nullptr)
        return false;
    for (const FixedBlockPool* entry : *s_PoolList)
    {
        if (entry == pool)
            return true;
    }
    return false;
}
