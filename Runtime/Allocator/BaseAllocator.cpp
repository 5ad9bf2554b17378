/*
 * Common bookkeeping for allocators: an atomic counter numbers them from 1, and plain counters
 * track live blocks, bytes and the peak.
 */
#include "Runtime/Allocator/BaseAllocator.h"

static std::atomic<int32_t> s_NextAllocatorIdentifier{1};

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1))
{
}

// Lookup and release are two separate steps here; an override can do both under one lock.
bool BaseAllocator::TryDeallocate(void* pointer)
{
    if (!Contains(pointer))
        return false;
    Deallocate(pointer);
    return true;
}

void BaseAllocator::RegisterAllocationStats(uint64_t size, uint64_t overhead)
{
    m_NumAllocations++;
    m_TotalAllocatedBytes += size;
    m_BookKeepingMemoryUsage += overhead;
    if (m_TotalAllocatedBytes > m_PeakAllocatedBytes)
        m_PeakAllocatedBytes = m_TotalAllocatedBytes;
}

void BaseAllocator::RegisterDeallocationStats(uint64_t size, uint64_t overhead)
{
    m_NumAllocations--;
    m_TotalAllocatedBytes -= size;
    m_BookKeepingMemoryUsage -= overhead;
}
