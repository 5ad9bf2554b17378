#pragma once

#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

// Lock-free linear allocator for job scratch memory (TempJobAlloc, TempBackgroundJobAlloc).
// Blocks are reused once every request in them is freed; requests alive for more than four
// frames are reported when the old-allocation check is on.
class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlocks, bool checkOldAllocations, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void* Reallocate(void* pointer, uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    uint64_t GetPtrSize(const void* pointer) const override;
    uint64_t GetAllocatedBytes() const override;
    uint64_t GetReservedBytes() const override;
    void EndFrame(bool cleanup) override;

private:
    int32_t m_BlockSize;
    int32_t m_MaxBlocks;
    bool m_CheckOldAllocations;
    Mutex m_Mutex;
};
