#pragma once

#include <atomic>
#include <cstdint>

class StackAllocator;

// Interface of every allocator the memory manager owns. The alignment handed to Allocate and
// Reallocate is already normalised by the manager: a power of two, at least 16.
class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() = default;

    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(uint64_t size, uint64_t alignment) = 0;
    virtual void* Reallocate(void* pointer, uint64_t size, uint64_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
    // Frees the block when this allocator owns it; answers whether it did.
    virtual bool TryDeallocate(void* pointer);
    virtual bool Contains(const void* pointer) const = 0;
    // Requested size of a live block.
    virtual uint64_t GetPtrSize(const void* pointer) const = 0;
    virtual bool IsUsableOnThisThread() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual uint64_t GetAllocatedBytes() const { return m_TotalAllocatedBytes; }
    virtual uint64_t GetReservedBytes() const { return m_TotalReservedBytes; }
    virtual uint64_t GetPeakAllocatedBytes() const { return m_PeakAllocatedBytes; }
    virtual uint64_t GetBookkeepingBytes() const { return m_BookKeepingMemoryUsage; }
    virtual int32_t GetAllocationCount() const { return m_NumAllocations; }

    // Per-thread state and frame boundaries; only the temporary allocators use them.
    virtual void AttachThread(StackAllocator* stackAllocator) { (void)stackAllocator; }
    virtual void DetachThread() {}
    virtual void EndFrame(bool cleanup) { (void)cleanup; }

    const char* GetName() const { return m_Name; }
    int32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // Statistics of a block that came or went; callers hold their own lock.
    void RegisterAllocationStats(uint64_t size, uint64_t overhead);
    void RegisterDeallocationStats(uint64_t size, uint64_t overhead);

    const char* m_Name;
    int32_t m_AllocatorIdentifier;
    int32_t m_NumAllocations = 0;
    uint64_t m_TotalAllocatedBytes = 0;
    uint64_t m_TotalReservedBytes = 0;
    uint64_t m_PeakAllocatedBytes = 0;
    uint64_t m_BookKeepingMemoryUsage = 0;
};
