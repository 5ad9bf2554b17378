#include "Runtime/Allocator/Heaps/PerThreadHeapStatistics.h"

void PerThreadHeapStatistics::AddBlockInSlot(uint64_t size)
{
    ScopedAllocatorThreadSlot slot(m_SharedRecordLock);
    AddTo(m_Records[slot.Get()].blockCount, 1);
    Grow(m_Records[slot.Get()], static_cast<int64_t>(size));
}

void PerThreadHeapStatistics::RemoveBlockInSlot(uint64_t size)
{
    ScopedAllocatorThreadSlot slot(m_SharedRecordLock);
    AddTo(m_Records[slot.Get()].blockCount, -1);
    Shrink(m_Records[slot.Get()], static_cast<int64_t>(size));
}

void PerThreadHeapStatistics::ResizeBlock(uint64_t oldSize, uint64_t newSize)
{
    ScopedAllocatorThreadSlot slot(m_SharedRecordLock);
    if (newSize > oldSize)
        Grow(m_Records[slot.Get()], static_cast<int64_t>(newSize - oldSize));
    else
        Shrink(m_Records[slot.Get()], static_cast<int64_t>(oldSize - newSize));
}

// The thread's credit (none when of an old epoch) does not cover the growth of its allocated bytes
// by the given bytes: take the rest from the pool, or raise the peak.
void PerThreadHeapStatistics::GrowBeyondCredit(ThreadRecord& record, int64_t bytes, uint64_t epoch)
{
    int64_t allocated = record.allocatedBytes.load(std::memory_order_relaxed);
    int64_t limit = record.limitEpoch.load(std::memory_order_relaxed) == epoch ? record.limit.load(std::memory_order_relaxed) : allocated - bytes;
    int64_t need = allocated - limit;
    int64_t pooled = m_PooledCredit.load(std::memory_order_relaxed);
    while (pooled >= need)
    {
        // A share of what is spare, so that the other threads still find some in the pool.
        int64_t spare = (pooled - need) / kCreditShare;
        int64_t taken = need + (spare < kCreditRefill ? spare : kCreditRefill);
        if (m_PooledCredit.compare_exchange_weak(pooled, pooled - taken, std::memory_order_relaxed))
        {
            record.limitEpoch.store(epoch, std::memory_order_relaxed);
            record.limit.store(allocated + taken - need, std::memory_order_relaxed);
            return;
        }
    }
    RaisePeak(record);
}

// After a free of the given bytes, when the thread's limit is of an old epoch (its credit is then
// just the freed bytes) or leaves it more credit than it may hold.
void PerThreadHeapStatistics::SettleCredit(ThreadRecord& record, int64_t bytes, uint64_t epoch)
{
    int64_t allocated = record.allocatedBytes.load(std::memory_order_relaxed);
    int64_t credit = record.limitEpoch.load(std::memory_order_relaxed) == epoch ? record.limit.load(std::memory_order_relaxed) - allocated : bytes;
    if (credit > kCreditLimit)
    {
        m_PooledCredit.fetch_add(credit - kCreditRefill, std::memory_order_relaxed);
        credit = kCreditRefill;
    }
    record.limitEpoch.store(epoch, std::memory_order_relaxed);
    record.limit.store(allocated + credit, std::memory_order_relaxed);
}

// Neither the thread's credit nor the pool covers the growth: recount the total (which already
// includes it), raise the peak to it if it passed, and pool all the headroom left under the peak.
void PerThreadHeapStatistics::RaisePeak(ThreadRecord& record)
{
    SpinLock::ScopedLock lock(m_PeakLock);
    uint64_t epoch = m_CreditEpoch.fetch_add(1, std::memory_order_acq_rel) + 1;
    record.limitEpoch.store(epoch, std::memory_order_relaxed);
    record.limit.store(record.allocatedBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);

    int64_t total = static_cast<int64_t>(GetAllocatedBytes());
    int64_t peak = static_cast<int64_t>(m_PeakBytes.load(std::memory_order_relaxed));
    if (total > peak)
    {
        peak = total;
        m_PeakBytes.store(static_cast<uint64_t>(peak), std::memory_order_relaxed);
    }
    m_PooledCredit.store(peak - total, std::memory_order_relaxed);
}

int64_t PerThreadHeapStatistics::GetBlockCount() const
{
    int64_t total = m_Records[kSharedAllocatorThreadSlot].blockCount.load(std::memory_order_relaxed);
    for (int slot = 0, used = GetAllocatorThreadSlotsUsed(); slot < used; ++slot)
        total += m_Records[slot].blockCount.load(std::memory_order_relaxed);
    return total > 0 ? total : 0;
}

uint64_t PerThreadHeapStatistics::GetAllocatedBytes() const
{
    int64_t total = m_Records[kSharedAllocatorThreadSlot].allocatedBytes.load(std::memory_order_relaxed);
    for (int slot = 0, used = GetAllocatorThreadSlotsUsed(); slot < used; ++slot)
        total += m_Records[slot].allocatedBytes.load(std::memory_order_relaxed);
    // Read while threads are busy, frees may be seen before the allocations they undo.
    return total > 0 ? static_cast<uint64_t>(total) : 0;
}

uint64_t PerThreadHeapStatistics::GetPeakAllocatedBytes() const
{
    uint64_t peak = m_PeakBytes.load(std::memory_order_relaxed);
    uint64_t allocated = GetAllocatedBytes();
    return peak > allocated ? peak : allocated;
}
