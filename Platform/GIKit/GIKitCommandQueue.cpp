/*
 * Passes commands from one producer to one consumer through a ring of slots. The producer reserves
 * a slot, builds the command in it and commits; draining runs and destroys it, then frees the
 * slot. Both totals only grow, and their difference is the number of slots in use.
 */
#include "Platform/GIKit/GIKitCommandQueue.h"

#include "Platform/GIKit/GIKitCommands.h"
#include "Platform/GIKit/GeoAllocator.h"

namespace Enlighten
{
bool CommandQueue::Init(uint32_t slotCount)
{
    m_Slots = static_cast<uint8_t*>(GeoAlloc(size_t(slotCount) * kCommandSlotSize, 16, "CommandQueue"));
    m_SlotCount = m_Slots != nullptr ? slotCount : 0;
    return m_Slots != nullptr;
}

CommandQueue::~CommandQueue()
{
    GeoFree(m_Slots, "CommandQueue");
}

void* CommandQueue::Slot(uint64_t index) const
{
    return m_Slots + (index % m_SlotCount) * kCommandSlotSize;
}

void* CommandQueue::Reserve()
{
    const uint64_t committed = m_Committed.load(std::memory_order_relaxed);
    // With 4 slots, 10 committed and 6 executed leave no room, since 10 - 6 is not below 4.
    auto hasRoom = [this, committed] { return committed - m_Executed.load() < m_SlotCount; };
    if (!hasRoom())
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Waiters.fetch_add(1);
        m_Changed.wait(lock, hasRoom);
        m_Waiters.fetch_sub(1);
    }
    return Slot(committed);
}

void CommandQueue::Commit()
{
    // The release pairs with the acquire in Drain, so the command's bytes are visible before the
    // new total.
    m_Committed.store(m_Committed.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

uint32_t CommandQueue::Drain(MultithreadCpuWorker* worker)
{
    uint32_t run = 0;
    for (uint64_t executed = m_Executed.load(std::memory_order_relaxed); executed != m_Committed.load(std::memory_order_acquire); ++executed)
    {
        const Command* command = static_cast<const Command*>(Slot(executed));
        command->Execute(worker);
        // Destruction must precede the new executed total, after which the producer may reuse the
        // slot.
        command->~Command();
        // Sequentially consistent with the waiters' count, so a waiter either sees the new count
        // or is seen here and woken.
        m_Executed.store(executed + 1);
        if (m_Waiters.load() > 0)
        {
            // Taking the mutex keeps the wake-up from falling between a waiter's check and its
            // sleep.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Changed.notify_all();
        }
        ++run;
    }
    return run;
}

bool CommandQueue::IsEmpty()
{
    return m_Executed.load() == m_Committed.load();
}

uint64_t CommandQueue::GetCommittedCount()
{
    return m_Committed.load();
}

uint64_t CommandQueue::GetExecutedCount()
{
    return m_Executed.load();
}

void CommandQueue::WaitExecuted(uint64_t count)
{
    auto reached = [this, count] { return m_Executed.load() >= count; };
    if (reached())
        return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Waiters.fetch_add(1);
    m_Changed.wait(lock, reached);
    m_Waiters.fetch_sub(1);
}
}
