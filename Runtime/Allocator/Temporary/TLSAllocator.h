/*
 * Forwards requests to the stack allocator that belongs to the calling thread, so threads do not
 * share one stack. A thread has to be given its stack with AttachThread before it can allocate
 * here, and DetachThread ends that.
 */
#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

// Finds the calling thread's stack allocator; serves TempAlloc. Only one instance may exist.
template<class StackAllocatorType>
class TLSAllocator : public BaseAllocator
{
public:
    enum { kMaxThreads = 128 };

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void* Reallocate(void* pointer, uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    uint64_t GetPtrSize(const void* pointer) const override;
    bool IsUsableOnThisThread() const override;

    uint64_t GetAllocatedBytes() const override;
    uint64_t GetReservedBytes() const override;
    uint64_t GetBookkeepingBytes() const override;

    void AttachThread(StackAllocator* stackAllocator) override;
    void DetachThread() override;
    void EndFrame(bool cleanup) override;

    // The calling thread's stack allocator, or null.
    StackAllocatorType* GetCurrentAllocator() const;

private:
    // Takes the getter as a member pointer, so one function can serve all three byte totals.
    uint64_t SumOverThreads(uint64_t (BaseAllocator::*statistic)() const) const;

    // Mutable so that const members can lock it too.
    mutable Mutex m_TableMutex;
    StackAllocatorType* m_Threads[kMaxThreads] = {};
};
