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
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Committed - m_Executed < m_SlotCount; });
    return Slot(m_Committed);
}

void CommandQueue::Commit()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_Committed;
}

uint32_t CommandQueue::Drain(MultithreadCpuWorker* worker)
{
    uint32_t run = 0;
    for (;;)
    {
        const Command* command = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Executed == m_Committed)
                return run;
            command = static_cast<const Command*>(Slot(m_Executed));
        }
        command->Execute(worker);
        command->~Command();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Executed;
        }
        m_Changed.notify_all();
        ++run;
    }
}

bool CommandQueue::IsEmpty()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Executed == m_Committed;
}

uint64_t CommandQueue::GetCommittedCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Committed;
}

uint64_t CommandQueue::GetExecutedCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Executed;
}

void CommandQueue::WaitExecuted(uint64_t count)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this, count] { return m_Executed >= count; });
}
}
