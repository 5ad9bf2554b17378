#include "Runtime/Allocator/Heaps/PerThreadHeapStatistics.h"

namespace
{
// How much credit a thread takes from the pool beyond its need, and how much it may hold before
// it gives the excess back.
constexpr int64_t kCreditRefill = 256 * 1024;
constexpr int64_t kCreditLimit = 1024 * 1024;

// Records are written only by their own thread (or under the shared slot's lock).
inline void AddTo(std::atomic<int64_t>& field, int64_t delta)
{
    field.store(field.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}
}

void PerThreadHeapStatistics::AddBlock(uint64_t size)
{
    ScopedAllocatorThreadSlot slot(m_SharedRecordLock);
    AddTo(m_Records[slot.Get()].blockCount, 1);
    Grow(m_Records[slot.Get()], static_cast<int64_t>(size));
}

void PerThreadHeapStatistics::RemoveBlock(uint64_t size)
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

void PerThreadHeapStatistics::Grow(ThreadRecord& record, int64_t bytes)
{
    AddTo(record.allocatedBytes, bytes);
    uint64_t epoch = m_CreditEpoch.load(std::memory_order_acquire);
    int64_t credit = record.creditEpoch.load(std::memory_order_relaxed) == epoch ? record.credit.load(std::memory_order_relaxed) : 0;
    if (credit >= bytes)
    {
        record.credit.store(credit - bytes, std::memory_order_relaxed);
        return;
    }
    int64_t need = bytes - credit;
    int64_t pooled = m_PooledCredit.load(std::memory_order_relaxed);
    while (pooled >= need)
    {
        int64_t taken = need + (pooled - need < kCreditRefill ? pooled - need : kCreditRefill);
        if (m_PooledCredit.compare_exchange_weak(pooled, pooled - taken, std::memory_order_relaxed))
        {
            record.creditEpoch.store(epoch, std::memory_order_relaxed);
            record.credit.store(taken - need, std::memory_order_relaxed);
            return;
        }
    }
    RaisePeak(record);
}

void PerThreadHeapStatistics::Shrink(ThreadRecord& record, int64_t bytes)
{
    AddTo(record.allocatedBytes, -bytes);
    uint64_t epoch = m_CreditEpoch.load(std::memory_order_acquire);
    int64_t credit = record.creditEpoch.load(std::memory_order_relaxed) == epoch ? record.credit.load(std::memory_order_relaxed) : 0;
    credit += bytes;
    if (credit > kCreditLimit)
    {
        m_PooledCredit.fetch_add(credit - kCreditRefill, std::memory_order_relaxed);
        credit = kCreditRefill;
    }
    record.creditEpoch.store(epoch, std::memory_order_relaxed);
    record.credit.store(credit, std::memory_order_relaxed);
}

// Neither the thread's credit nor the pool covers the growth: recount the total (which already
// includes it), raise the peak to it if it passed, and pool all the headroom left under the peak.
void PerThreadHeapStatistics::RaisePeak(ThreadRecord& record)
{
    SpinLock::ScopedLock lock(m_PeakLock);
    uint64_t epoch = m_CreditEpoch.fetch_add(1, std::memory_order_acq_rel) + 1;
    record.creditEpoch.store(epoch, std::memory_order_relaxed);
    record.credit.store(0, std::memory_order_relaxed);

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
