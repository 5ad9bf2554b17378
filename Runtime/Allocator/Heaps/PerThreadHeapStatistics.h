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
// credit held by one thread never hides a new peak reached by another. A thread keeps its credit
// as a limit on its own allocated bytes, so a request in the common case only compares.
class PerThreadHeapStatistics
{
public:
    // Inline: the default heap's allocate and free call them on every block.
    void AddBlock(uint64_t size);
    void RemoveBlock(uint64_t size);
    void ResizeBlock(uint64_t oldSize, uint64_t newSize);

    int64_t GetBlockCount() const;
    uint64_t GetAllocatedBytes() const;
    uint64_t GetPeakAllocatedBytes() const;

private:
    // How much credit a thread takes from the pool beyond its need (at most this share of what is
    // spare, so that with many threads the pool does not run dry while the headroom sits in the
    // others' credit, which would make every thread recount), and how much it may hold before it
    // gives the excess back.
    static constexpr int64_t kCreditRefill = 256 * 1024;
    static constexpr int64_t kCreditShare = 8;
    static constexpr int64_t kCreditLimit = 1024 * 1024;

    struct alignas(64) ThreadRecord
    {
        std::atomic<int64_t> blockCount{0};
        std::atomic<int64_t> allocatedBytes{0};  // negative when this thread freed others' blocks
        // The allocated bytes this thread may reach without passing the peak: its credit is the
        // limit less its allocated bytes, and none when the limit is of an old epoch.
        std::atomic<int64_t> limit{0};
        std::atomic<uint64_t> limitEpoch{0};
    };

    // Records are written only by their own thread (or under the shared slot's lock).
    static void AddTo(std::atomic<int64_t>& field, int64_t delta)
    {
        field.store(field.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }

    // For a thread without its own slot yet, or on the shared one.
    void AddBlockInSlot(uint64_t size);
    void RemoveBlockInSlot(uint64_t size);
    void Grow(ThreadRecord& record, int64_t bytes);
    void GrowBeyondCredit(ThreadRecord& record, int64_t bytes, uint64_t epoch);
    void Shrink(ThreadRecord& record, int64_t bytes);
    void SettleCredit(ThreadRecord& record, int64_t bytes, uint64_t epoch);
    void RaisePeak(ThreadRecord& record);

    ThreadRecord m_Records[kAllocatorThreadSlots + 1];  // the last one is the shared slot's
    SpinLock m_SharedRecordLock;

    alignas(64) std::atomic<uint64_t> m_CreditEpoch{0};
    alignas(64) std::atomic<int64_t> m_PooledCredit{0};
    std::atomic<uint64_t> m_PeakBytes{0};
    SpinLock m_PeakLock;
};

inline void PerThreadHeapStatistics::AddBlock(uint64_t size)
{
    unsigned slot = PeekOwnAllocatorThreadSlot();
    if (__builtin_expect(slot >= kAllocatorThreadSlots, 0))
        return AddBlockInSlot(size);
    AddTo(m_Records[slot].blockCount, 1);
    Grow(m_Records[slot], static_cast<int64_t>(size));
}

inline void PerThreadHeapStatistics::RemoveBlock(uint64_t size)
{
    unsigned slot = PeekOwnAllocatorThreadSlot();
    if (__builtin_expect(slot >= kAllocatorThreadSlots, 0))
        return RemoveBlockInSlot(size);
    AddTo(m_Records[slot].blockCount, -1);
    Shrink(m_Records[slot], static_cast<int64_t>(size));
}

inline void PerThreadHeapStatistics::Grow(ThreadRecord& record, int64_t bytes)
{
    int64_t allocated = record.allocatedBytes.load(std::memory_order_relaxed) + bytes;
    record.allocatedBytes.store(allocated, std::memory_order_relaxed);
    uint64_t epoch = m_CreditEpoch.load(std::memory_order_acquire);
    if (__builtin_expect(record.limitEpoch.load(std::memory_order_relaxed) == epoch && allocated <= record.limit.load(std::memory_order_relaxed), 1))
        return;
    GrowBeyondCredit(record, bytes, epoch);
}

// The freed bytes become credit; credit beyond what a thread may hold goes back to the pool.
inline void PerThreadHeapStatistics::Shrink(ThreadRecord& record, int64_t bytes)
{
    int64_t allocated = record.allocatedBytes.load(std::memory_order_relaxed) - bytes;
    record.allocatedBytes.store(allocated, std::memory_order_relaxed);
    uint64_t epoch = m_CreditEpoch.load(std::memory_order_acquire);
    if (__builtin_expect(record.limitEpoch.load(std::memory_order_relaxed) == epoch && record.limit.load(std::memory_order_relaxed) - allocated <= kCreditLimit, 1))
        return;
    SettleCredit(record, bytes, epoch);
}
