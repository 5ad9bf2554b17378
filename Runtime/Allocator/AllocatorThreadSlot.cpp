/*
 * Hands out small slot numbers to threads from a 64-bit mask with one bit per held slot. A
 * thread's first request claims the lowest clear bit and caches the number in a thread-local; the
 * destructor of a second thread-local runs the listeners and clears the bit at thread exit.
 * Clearing with release and claiming with acquire order lets the next holder see what the former
 * one wrote under the slot.
 */
#include "Runtime/Allocator/AllocatorThreadSlot.h"

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/SpinLock.h"

static_assert(kAllocatorThreadSlots == 64, "the slots held are one 64-bit mask");

namespace
{
std::atomic<uint64_t> s_HeldSlots{0};
std::atomic<int> s_SlotsUsed{0};
SpinLock s_ListenerLock;
AllocatorThreadSlotListener* s_Listeners = nullptr;  // guarded by s_ListenerLock
}

// Gives the slot back when its thread exits; later requests of that thread use the shared slot.
struct AllocatorThreadSlotRelease
{
    int slot = -1;
    ~AllocatorThreadSlotRelease()
    {
        if (slot >= 0)
        {
            SpinLock::ScopedLock lock(s_ListenerLock);
            for (AllocatorThreadSlotListener* listener = s_Listeners; listener != nullptr; listener = listener->m_NextListener)
                listener->OnThreadSlotReleased(slot);
        }
        // Must precede clearing the bit, or this thread could still use a slot that another one
        // has claimed.
        AllocatorThreadSlotDetail::t_Slot = kSharedAllocatorThreadSlot;
        if (slot >= 0)
            s_HeldSlots.fetch_and(~(uint64_t(1) << slot), std::memory_order_release);
    }
};

namespace
{
thread_local AllocatorThreadSlotRelease t_SlotRelease;
}

namespace AllocatorThreadSlotDetail
{
thread_local constinit int t_Slot = -1;

int AssignSlot()
{
    uint64_t held = s_HeldSlots.load(std::memory_order_relaxed);
    for (;;)
    {
        if (held == ~uint64_t(0))
        {
            // Cached too, so the thread stays on the shared slot even if others free up later.
            t_Slot = kSharedAllocatorThreadSlot;
            return t_Slot;
        }
        // A mask of 0b1011 gives slot 2; the test above rules out a zero argument.
        int slot = __builtin_ctzll(~held);
        if (s_HeldSlots.compare_exchange_weak(held, held | (uint64_t(1) << slot), std::memory_order_acquire, std::memory_order_relaxed))
        {
            t_Slot = slot;
            t_SlotRelease.slot = slot;
            int used = s_SlotsUsed.load(std::memory_order_relaxed);
            // A failed exchange reloads used, so the maximum never goes down.
            while (used <= slot && !s_SlotsUsed.compare_exchange_weak(used, slot + 1, std::memory_order_relaxed))
            {
            }
            return slot;
        }
    }
}
}

int GetAllocatorThreadSlotsUsed()
{
    return s_SlotsUsed.load(std::memory_order_relaxed);
}

void AddAllocatorThreadSlotListener(AllocatorThreadSlotListener* listener)
{
    SpinLock::ScopedLock lock(s_ListenerLock);
    listener->m_NextListener = s_Listeners;
    s_Listeners = listener;
}

void RemoveAllocatorThreadSlotListener(AllocatorThreadSlotListener* listener)
{
    SpinLock::ScopedLock lock(s_ListenerLock);
    for (AllocatorThreadSlotListener** link = &s_Listeners; *link != nullptr; link = &(*link)->m_NextListener)
    {
        if (*link == listener)
        {
            *link = listener->m_NextListener;
            return;
        }
    }
}
