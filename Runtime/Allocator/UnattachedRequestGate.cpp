/*
 * Keeps one atomic count per lane: requests raise and lower it, and the teardown's wait polls the
 * lanes in turn until each has read zero.
 */
#include "Runtime/Allocator/UnattachedRequestGate.h"

#include <sched.h>

int UnattachedRequestGate::Enter()
{
    const int lane = GetAllocatorThreadSlot();
    m_Lanes[lane].requests.fetch_add(1, std::memory_order_seq_cst);
    return lane;
}

void UnattachedRequestGate::Leave(int lane)
{
    // Release order puts the request's use of the allocators before the zero that the wait reads.
    m_Lanes[lane].requests.fetch_sub(1, std::memory_order_release);
}

void UnattachedRequestGate::WaitUntilEmpty() const
{
    for (const Lane& lane : m_Lanes)
        while (lane.requests.load(std::memory_order_seq_cst) != 0)
            sched_yield();
}
