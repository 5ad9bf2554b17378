#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

// Pools of a fixed size, each managed by TLSF, plus direct system blocks for large requests.
// The memory manager's fallback heap.
template<class LLAllocator>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(uint32_t poolSize, uint32_t smallRequestThreshold, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void* Reallocate(void* pointer, uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    uint64_t GetPtrSize(const void* pointer) const override;
    bool CheckIntegrity() override;

private:
    struct PoolLink
    {
        PoolLink* next;
        PoolLink* previous;
    };
    struct Pool;
    struct DirectBlock;

    void* AllocateFromPools(PoolLink& pools, uint64_t size, uint64_t roundedSize, uint64_t alignment);
    void* AllocateFromNewPool(PoolLink& pools, uint64_t size, uint64_t roundedSize, uint64_t alignment);
    void* AllocateDirect(uint64_t size, uint64_t alignment);
    Pool* FindPool(const void* pointer) const;
    DirectBlock* FindDirectBlock(const void* pointer, DirectBlock** previous) const;
    void ReleasePool(Pool* pool);
    bool NeedsLockForQueries() const;

    mutable Mutex m_Mutex;
    uint32_t m_PoolSize;
    uint32_t m_SmallRequestThreshold;
    bool m_UseLocking;
    // Circular lists with the allocator's own sentinels; the pool that served last is at the front.
    PoolLink m_SmallPools;  // pools of requests whose rounded size is below the threshold
    PoolLink m_LargePools;  // pools of every other request
    DirectBlock* m_DirectBlocks = nullptr;
};
