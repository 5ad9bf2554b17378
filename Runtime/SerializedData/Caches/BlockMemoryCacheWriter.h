#pragma once

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/Caches/CacheWriterBase.h"

// A growable memory stream of 256-byte blocks; object cloning writes into it and reads the
// blocks back through a MemoryCacherReadBlocks.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum : uint32_t { kBlockSize = 256 };

    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;

    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Keeps exactly size / 256 + 1 blocks, so a reader may stand at the very end.
    bool FinishWriting(uint64_t size) override;
    void AcquireBlock(int32_t index, uint8_t** start, uint8_t** end) override;
    void ReleaseBlock(int32_t index) override;
    uint64_t GetBlockSize() const override { return kBlockSize; }
    const char* GetName() const override { return "MemoryStream"; }
    const void* GetAddressOfMemory() const override;
    uint64_t GetLength() const override { return m_Length; }

    uint8_t** GetCacheBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int32_t GetAcquiredCount() const { return m_AcquiredCount; }

private:
    void GrowTo(size_t blockCount);

    uint64_t m_Length;              // the size given to FinishWriting; 0 before
    int32_t m_AcquiredCount;
    MemLabelId m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
