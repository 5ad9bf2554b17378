/*
 * Runs submitted command buffers: on the caller's thread in immediate mode when nothing is held,
 * queued or running, otherwise on a worker thread, started at first need, that takes them in
 * order. One mutex guards the queue and the held, busy and stopping flags; one condition variable
 * wakes both worker and waiters.
 */
#include "Platform/Metal/MTLGPUTimeline.h"

#include "Platform/Metal/MTLCommandQueue.h"

MTLGPUTimeline::~MTLGPUTimeline()
{
    {
        // A hold left on would keep the worker waiting with buffers pending, and the join would
        // not return.
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Held = false;
        m_Stopping = true;
    }
    m_Changed.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void MTLGPUTimeline::Submit(std::shared_ptr<MTLCommandBuffer> buffer)
{
    std::unique_lock<std::mutex> hold(m_Lock);
    if (m_Immediate && !m_Held && m_Pending.empty() && !m_Busy)
    {
        hold.unlock();
        buffer->ExecuteOnGPU();
        return;
    }
    m_Pending.push_back(std::move(buffer));
    if (!m_Thread.joinable())
        m_Thread = std::thread([this]() { Run(); });
    hold.unlock();
    m_Changed.notify_all();
}

void MTLGPUTimeline::SetHeld(bool held)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Held = held;
    }
    m_Changed.notify_all();
}

void MTLGPUTimeline::WaitUntilIdle()
{
    std::unique_lock<std::mutex> hold(m_Lock);
    m_Changed.wait(hold, [this]() { return m_Held || (m_Pending.empty() && !m_Busy); });
}

size_t MTLGPUTimeline::PendingCount() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Pending.size() + (m_Busy ? 1 : 0);
}

void MTLGPUTimeline::Run()
{
    std::unique_lock<std::mutex> hold(m_Lock);
    for (;;)
    {
        m_Changed.wait(hold, [this]() { return (!m_Held && !m_Pending.empty()) || (m_Stopping && m_Pending.empty()); });
        if (m_Pending.empty())
            return;
        std::shared_ptr<MTLCommandBuffer> buffer = std::move(m_Pending.front());
        m_Pending.pop_front();
        m_Busy = true;
        hold.unlock();
        buffer->ExecuteOnGPU();
        // Drops the reference before locking again, so a last reference destroys the buffer
        // outside the lock.
        buffer.reset();
        hold.lock();
        m_Busy = false;
        m_Changed.notify_all();
    }
}
