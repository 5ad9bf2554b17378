#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Heaps/OwnershipPageTable.h"
#include "Runtime/Allocator/Heaps/PerThreadHeapStatistics.h"

// The default heap: one system block per request with a small header in front, and an
// ownership page table that makes Contains exact without touching the block. Allocate, free and
// Contains take no lock: the table marks blocks atomically and each thread counts in its own
// statistics record.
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

    uint64_t GetAllocatedBytes() const override;
    uint64_t GetReservedBytes() const override;
    uint64_t GetPeakAllocatedBytes() const override;
    uint64_t GetBookkeepingBytes() const override;
    int32_t GetAllocationCount() const override;

private:
    friend struct VorelDefaultAllocatorTestAccess;

    void* CopyToTrackedBlock(void* untrackedSystemBlock, const void* data, uint64_t dataSize, uint64_t size, uint64_t alignment);

    OwnershipPageTable m_PageTable;
    PerThreadHeapStatistics m_Statistics;
};
