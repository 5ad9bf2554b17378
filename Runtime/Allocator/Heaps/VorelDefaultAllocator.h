#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Heaps/OwnershipPageTable.h"
#include "Runtime/Threads/SpinLock.h"

// The default heap: one system block per request with a small header in front, and an
// ownership page table that makes Contains exact without touching the block.
template<class LLAllocator>
class VorelDefaultAllocator : public BaseAllocator
{
public:
    explicit VorelDefaultAllocator(const char* name);
    ~VorelDefaultAllocator() override;

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void* Reallocate(void* pointer, uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    uint64_t GetPtrSize(const void* pointer) const override;

private:
    friend struct VorelDefaultAllocatorTestAccess;

    // Keeps the bookkeeping bytes in step with the page table's nodes; callers hold the mutex.
    void AccountNodeBytes(uint64_t nodeBytesBefore);
    void ResizeStats(uint64_t oldSize, uint64_t newSize);
    void* CopyToTrackedBlock(void* untrackedSystemBlock, const void* data, uint64_t dataSize, uint64_t size, uint64_t alignment);

    // Held only for the table and the statistics, never across a system call.
    mutable SpinLock m_Mutex;
    OwnershipPageTable m_PageTable;  // guarded by m_Mutex
};
