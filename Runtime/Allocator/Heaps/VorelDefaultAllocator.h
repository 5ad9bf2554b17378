#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Heaps/PaddedBlockHeader.h"
#include "Runtime/Allocator/Heaps/OwnershipPageTable.h"
#include "Runtime/Allocator/Heaps/PerThreadHeapStatistics.h"

// The default heap: one system block per request with a small header in front, and an
// ownership page table that makes Contains exact without touching the block. Allocate, free and
// Contains take no lock: the table marks blocks atomically and each thread counts in its own
// statistics record. Final, with allocate and free inline, so the memory manager's path for the
// labels it serves is one function down to the system call.
template<class LLAllocator>
class VorelDefaultAllocator final : public BaseAllocator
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

    // The manager's free path in two steps, so that the system's free is its last call: Unmark
    // answers whether the heap owned the block and takes its mark; FreeUnmarked then frees it.
    bool Unmark(void* pointer);
    void FreeUnmarked(void* pointer);

    uint64_t GetAllocatedBytes() const override;
    uint64_t GetReservedBytes() const override;
    uint64_t GetPeakAllocatedBytes() const override;
    uint64_t GetBookkeepingBytes() const override;
    int32_t GetAllocationCount() const override;

private:
    friend struct VorelDefaultAllocatorTestAccess;

    void* RefuseUntrackedBlock(void* systemBlock, OwnershipPageTable::MarkResult result);
    void* CopyToTrackedBlock(void* untrackedSystemBlock, const void* data, uint64_t dataSize, uint64_t size, uint64_t alignment);

    OwnershipPageTable m_PageTable;
    PerThreadHeapStatistics m_Statistics;
};

template<class LLAllocator>
inline void* VorelDefaultAllocator<LLAllocator>::Allocate(uint64_t size, uint64_t alignment)
{
    if (!PaddedBlockHeader::AlignedSystemSizeFits(size, alignment))
        return nullptr;
    void* systemBlock = LLAllocator::Malloc(PaddedBlockHeader::AlignedSystemSizeFor(size, alignment));
    if (systemBlock == nullptr)
        return nullptr;
    void* pointer = PaddedBlockHeader::LayOut(systemBlock, size, alignment);

    OwnershipPageTable::MarkResult result = m_PageTable.Mark(pointer);
    if (result != OwnershipPageTable::kMarked)
        return RefuseUntrackedBlock(systemBlock, result);
    m_Statistics.AddBlock(size);
    return pointer;
}

template<class LLAllocator>
inline bool VorelDefaultAllocator<LLAllocator>::Unmark(void* pointer)
{
    if ((reinterpret_cast<uintptr_t>(pointer) & 15) != 0)
        return false;
    // The header is read once the mark is cleared; fetching it now overlaps the two misses. A
    // prefetch never faults, so a foreign pointer is safe here.
    __builtin_prefetch(static_cast<const char*>(pointer) - 8);
    return m_PageTable.Clear(pointer);
}

template<class LLAllocator>
inline void VorelDefaultAllocator<LLAllocator>::FreeUnmarked(void* pointer)
{
    m_Statistics.RemoveBlock(PaddedBlockHeader::Size(pointer));
    LLAllocator::Free(PaddedBlockHeader::SystemBlock(pointer));
}

// The ownership test and the free in one step.
template<class LLAllocator>
inline bool VorelDefaultAllocator<LLAllocator>::TryDeallocate(void* pointer)
{
    if (!Unmark(pointer))
        return false;
    FreeUnmarked(pointer);
    return true;
}
