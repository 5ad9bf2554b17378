#pragma once

#include <cstdint>

// A source of fixed-size blocks that a BlockCacheReader streams through. Blocks are numbered
// from 0; every block is GetBlockSize() bytes except possibly the last.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;

    // Copies bytes straight from the source, bypassing the cache. False when not every byte
    // could be read; the destination's unread bytes are then zero.
    virtual bool ReadRange(void* destination, uint64_t position, uint64_t size) = 0;
    // Makes block index available as [start, end). A block at or past the end of the source
    // comes back empty.
    virtual void AcquireBlock(int32_t index, const uint8_t** start, const uint8_t** end) = 0;
    virtual void ReleaseBlock(int32_t index) = 0;
    virtual uint64_t GetBlockSize() const = 0;
    // A path, or a fixed name for sources that have none.
    virtual const char* GetName() const = 0;
    virtual uint64_t GetLength() const = 0;
    // The whole content when it is one piece of memory, else null.
    virtual const void* GetAddressOfMemory() const = 0;
};

// Copies [position, position + size) out of source block by block. Bytes the source does not
// hold are zero, and the answer is then false.
bool ReadCachedRange(CacheReaderBase& source, void* destination, uint64_t position, uint64_t size);
