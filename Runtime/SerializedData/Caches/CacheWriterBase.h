#pragma once

#include <cstdint>

// A target of fixed-size blocks that a BlockCacheWriter streams into.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;

    // Called once writing ends, with the number of bytes written.
    virtual bool FinishWriting(uint64_t size) = 0;
    // Makes block index writable as [start, end); the block exists from then on.
    virtual void AcquireBlock(int32_t index, uint8_t** start, uint8_t** end) = 0;
    virtual void ReleaseBlock(int32_t index) = 0;
    virtual uint64_t GetBlockSize() const = 0;
    virtual const char* GetName() const = 0;
    // The whole content when it is one piece of memory, else null.
    virtual const void* GetAddressOfMemory() const = 0;
    virtual uint64_t GetLength() const = 0;
};
