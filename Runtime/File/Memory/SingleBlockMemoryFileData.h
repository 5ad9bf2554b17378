#pragma once

#include <cstdint>

#include "Runtime/File/Memory/MemoryFileData.h"
#include "Runtime/Threads/Mutex.h"

// Memory-file bytes in one contiguous block. The block may be the caller's memory, which is
// then never grown or freed: writes stop at its end.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With bytes and a length the data is that memory (owned and later freed under the label
    // when takeOwnership is set); with a length alone it reserves that many bytes and is empty;
    // with neither it is empty.
    SingleBlockMemoryFileData(MemLabelId label, void* bytes, uint64_t length, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool LockData(void*& bytes) override;
    void UnlockData(void* bytes) override;
    uint64_t ReadData(uint64_t offset, uint64_t size, void* destination) override;
    uint64_t WriteData(uint64_t offset, uint64_t size, const void* source) override;
    void SetDataSize(uint64_t size) override;
    uint64_t GetDataSize() override;
    MemoryFileData* CloneData() override;

private:
    // Makes the block owned and at least capacity bytes long; false when that cannot be had.
    bool Reserve(uint64_t capacity);

    uint8_t* m_Bytes;     // may be null when the capacity is 0
    uint64_t m_Size;      // bytes of file content, at most m_Capacity
    uint64_t m_Capacity;
    bool m_Owned;         // the block is freed under the label and may be reallocated
    Mutex m_Mutex;
};
