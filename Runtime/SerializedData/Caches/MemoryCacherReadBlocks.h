#pragma once

#include "Runtime/SerializedData/Caches/CacheReaderBase.h"

// Serves blocks that are already in memory, such as those a BlockMemoryCacheWriter wrote. It
// owns nothing: the block array must hold every block that has bytes below length.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t* const* blocks, int64_t length, uint64_t blockSize);

    bool ReadRange(void* destination, uint64_t position, uint64_t size) override;
    void AcquireBlock(int32_t index, const uint8_t** start, const uint8_t** end) override;
    void ReleaseBlock(int32_t) override {}
    uint64_t GetBlockSize() const override { return m_BlockSize; }
    const char* GetName() const override { return "none"; }
    uint64_t GetLength() const override { return static_cast<uint64_t>(m_Length); }
    const void* GetAddressOfMemory() const override;

private:
    uint8_t* const* m_Blocks;
    int64_t m_Length;
    uint64_t m_BlockSize;
};
