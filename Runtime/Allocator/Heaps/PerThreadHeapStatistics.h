#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/AllocatorThreadSlot.h"
#include "Runtime/Threads/SpinLock.h"

// Block count, allocated bytes and their peak for a heap used by many threads at once. Each
// thread keeps its own record and updates it with plain stores; readers sum the records, so the
// figures are exact once the threads that changed them are quiet.
//
// The peak stays exact without a shared counter per request: the headroom under the peak is
// handed out as credit, and a thread spends its own credit until it runs out. Only then does it
// take more from a shared pool, or, when that is dry too, lock, recount the total and raise the
// peak by what is really needed; that recount also voids every thread's credit (a new epoch), so
// credit held by one thread never hides a new peak reached by another.
class PerThreadHeapStatistics
{
public:
    void AddBlock(uint64_t size);
    void RemoveBlock(uint64_t size);
    void ResizeBlock(uint64_t oldSize, uint64_t newSize);

    int64_t GetBlockCount() const;
    uint64_t GetAllocatedBytes() const;
    uint64_t GetPeakAllocatedBytes() const;

private:
    struct alignas(64) ThreadRecord
    {
        std::atomic<int64_t> blockCount{0};
        std::atomic<int64_t> allocatedBytes{0};  // negative when this thread freed others' blocks
        std::atomic<int64_t> credit{0};          // bytes this thread may add without passing the peak
        std::atomic<uint64_t> creditEpoch{0};    // the epoch its credit was given in
    };

    void Grow(ThreadRecord& record, int64_t bytes);
    void Shrink(ThreadRecord& record, int64_t bytes);
    void RaisePeak(ThreadRecord& record);

    ThreadRecord m_Records[kAllocatorThreadSlots + 1];  // the last one is the shared slot's
    SpinLock m_SharedRecordLock;

    alignas(64) std::atomic<uint64_t> m_CreditEpoch{0};
    alignas(64) std::atomic<int64_t> m_PooledCredit{0};
    std::atomic<uint64_t> m_PeakBytes{0};
    SpinLock m_PeakLock;
};
