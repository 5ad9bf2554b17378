#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

// Blocks of one fixed size carved from page-rounded chunks. Free blocks are linked through
// their first word; the last block freed is the first reused. No lock.
class FixedBlockPool
{
public:
    // Blocks are at least 8 bytes; chunks are rounded up to whole 4096-byte pages, and to at
    // least one block.
    FixedBlockPool(MemLabelId label, uint32_t blockSize, uint32_t chunkBytes, int32_t alignment);
    // Frees every chunk and leaves the process-wide list.
    ~FixedBlockPool();

    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;

    // A block, or null (with an error logged) when size exceeds the block size or no chunk can
    // be had.
    void* Allocate(uint32_t size);
    void* AllocateBlock() { return Allocate(m_BlockSize); }
    // Null is ignored.
    void Free(void* block);
    // Frees every chunk; blocks handed out become invalid.
    void FreeAllChunks();

    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetChunkSize() const { return m_ChunkSize; }
    uint32_t GetBlocksPerChunk() const { return m_BlocksPerChunk; }

private:
    bool AddChunk();

    uint32_t m_BlockSize;
    uint32_t m_ChunkSize;
    uint32_t m_BlocksPerChunk;
    dynamic_array<void*> m_Chunks;
    void* m_FreeList;  // null when no block is free
    int32_t m_Alignment;
    MemLabelId m_Label;
};

// Adds the pool to the process-wide list of pools (kept from engine start to shutdown).
void RegisterFixedBlockPool(FixedBlockPool* pool);
bool IsFixedBlockPoolRegistered(const FixedBlockPool* pool);
