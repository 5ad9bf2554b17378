#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/File/Memory/MemoryFileData.h"
#include "Runtime/Threads/Mutex.h"

// Memory-file bytes in equal-sized blocks: byte i lives in block i / blockSize. Growing never
// moves written bytes, and a block never written costs nothing and reads as zeros. Bytes of a
// present block past the data size are always zero.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    enum : uint64_t { kDefaultBlockSize = 8192 };

    MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize);
    ~MultiBlocksMemoryFileData() override;

    // Copies only when the data spans more than one block.
    bool LockData(void*& bytes) override;
    void UnlockData(void* bytes) override;
    uint64_t ReadData(uint64_t offset, uint64_t size, void* destination) override;
    uint64_t WriteData(uint64_t offset, uint64_t size, const void* source) override;
    void SetDataSize(uint64_t size) override;
    uint64_t GetDataSize() override;
    MemoryFileData* CloneData() override;

    // Blocks that hold memory; for callers that check what the data costs.
    uint64_t GetAllocatedBlockCount();
    bool IsBlockAllocated(uint64_t blockIndex);

private:
    // Makes the block list count entries long (new entries null, blocks past it freed).
    bool ResizeBlockList(uint64_t count);
    uint8_t* GetOrAllocateBlock(uint64_t blockIndex);

    uint64_t m_BlockSize;            // never 0
    dynamic_array<uint8_t*> m_Blocks;  // null entries are blocks never written
    uint64_t m_DataSize;
    Mutex m_Mutex;
};
