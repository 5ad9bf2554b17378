#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/AllocatorThreadSlot.h"

// Counts the memory manager's requests in flight on threads that never attached to it. The
// engine joins its own threads before the teardown, but not these (a library's or a test's own),
// so the teardown clears the manager's ready flag and then waits until every request that may
// still use the allocator set has left. Each thread counts on the lane of its allocator thread
// slot, so unattached threads do not share one counter.
class UnattachedRequestGate
{
public:
    // Enter before the request reads the ready flag (with sequentially consistent order) and
    // Leave with the lane Enter gave once it is done: a request that entered and then saw the flag
    // set may use the allocator set until it leaves.
    int Enter();
    void Leave(int lane);
    // Returns once every request that entered before the call has left. The caller clears the
    // ready flag first (with sequentially consistent order), so a request that enters later sees
    // it clear.
    void WaitUntilEmpty() const;

private:
    struct alignas(64) Lane
    {
        std::atomic<int32_t> requests{ 0 };
    };
    Lane m_Lanes[kAllocatorThreadSlots + 1];  // the last is the shared slot's
};
