#pragma once

#include "Runtime/Threads/SpinLock.h"

// A small per-thread index for allocators that keep one record per thread, so that a thread
// updates its own record with plain stores instead of sharing a counter with every other thread.
// A slot is held by one live thread at a time and passes to a new thread once its holder exits;
// a thread that finds every slot taken (and a thread whose slot went back at its exit) gets the
// shared slot, whose records several threads use at once and must lock.
constexpr int kAllocatorThreadSlots = 64;
constexpr int kSharedAllocatorThreadSlot = kAllocatorThreadSlots;

namespace AllocatorThreadSlotDetail
{
// -1 until the thread first asks.
extern thread_local constinit int t_Slot;
int AssignSlot();
}

inline int GetAllocatorThreadSlot()
{
    int slot = AllocatorThreadSlotDetail::t_Slot;
    return slot >= 0 ? slot : AllocatorThreadSlotDetail::AssignSlot();
}

// The calling thread's own slot, or a value past the last own slot while it has none yet or uses
// the shared one: then the caller takes the ScopedAllocatorThreadSlot path, which assigns or locks.
inline unsigned PeekOwnAllocatorThreadSlot()
{
    return static_cast<unsigned>(AllocatorThreadSlotDetail::t_Slot);
}

// One past the highest slot any thread has held: records from there on were never written.
int GetAllocatorThreadSlotsUsed();

// The calling thread's slot for the length of a scope, holding the given lock while it is the
// shared slot, whose records several threads use.
class ScopedAllocatorThreadSlot
{
public:
    explicit ScopedAllocatorThreadSlot(SpinLock& sharedSlotLock)
        : m_Slot(GetAllocatorThreadSlot())
        , m_SharedSlotLock(m_Slot == kSharedAllocatorThreadSlot ? &sharedSlotLock : nullptr)
    {
        if (m_SharedSlotLock != nullptr)
            m_SharedSlotLock->Lock();
    }
    ~ScopedAllocatorThreadSlot()
    {
        if (m_SharedSlotLock != nullptr)
            m_SharedSlotLock->Unlock();
    }
    ScopedAllocatorThreadSlot(const ScopedAllocatorThreadSlot&) = delete;
    ScopedAllocatorThreadSlot& operator=(const ScopedAllocatorThreadSlot&) = delete;

    int Get() const { return m_Slot; }

private:
    int m_Slot;
    SpinLock* m_SharedSlotLock;
};

// Told on a thread that is giving its slot back at exit, before another thread can take it, so
// that per-thread state kept under the slot can be settled.
class AllocatorThreadSlotListener
{
public:
    virtual void OnThreadSlotReleased(int slot) = 0;

protected:
    ~AllocatorThreadSlotListener() = default;

private:
    friend void AddAllocatorThreadSlotListener(AllocatorThreadSlotListener* listener);
    friend void RemoveAllocatorThreadSlotListener(AllocatorThreadSlotListener* listener);
    friend struct AllocatorThreadSlotRelease;
    AllocatorThreadSlotListener* m_NextListener = nullptr;
};

void AddAllocatorThreadSlotListener(AllocatorThreadSlotListener* listener);
// Returns once no thread is telling the listener anything.
void RemoveAllocatorThreadSlotListener(AllocatorThreadSlotListener* listener);
