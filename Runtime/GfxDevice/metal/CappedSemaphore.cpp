/*
 * Keeps a capped count in an atomic and uses the underlying semaphore only to put threads to sleep
 * or wake them. A negative count is the number of waits not yet matched by a signal.
 */
#include "Runtime/GfxDevice/metal/CappedSemaphore.h"

#include <climits>

CappedSemaphore::CappedSemaphore(int32_t maximum, int32_t count)
    : m_Count(count < maximum ? count : maximum), m_Maximum(maximum)
{
}

void CappedSemaphore::Signal(int32_t n)
{
    if (n <= 0)
        return;
    int32_t oldCount = m_Count.load(std::memory_order_relaxed);
    int32_t newCount;
    do
    {
        if (oldCount >= m_Maximum)
            return;
        // Summed in 64 bits so that a large n cannot overflow before the cap applies.
        const int64_t raised = int64_t(oldCount) + n;
        newCount = raised < m_Maximum ? int32_t(raised) : m_Maximum;
    }
    while (!m_Count.compare_exchange_weak(oldCount, newCount, std::memory_order_seq_cst));

    // Wakes only as many as were waiting: from -3, a signal of 5 with maximum 1 gives 1 and wakes
    // 3.
    const int32_t woken = (newCount < 0 ? newCount : 0) - (oldCount < 0 ? oldCount : 0);
    for (int32_t i = 0; i < woken; ++i)
        m_Semaphore.Signal();
}

void CappedSemaphore::WaitForSignal()
{
    int32_t oldCount = m_Count.load(std::memory_order_relaxed);
    for (;;)
    {
        // One above the lowest value is as far as the count goes; wait for a signal to lift it.
        if (oldCount == INT32_MIN + 1)
        {
            oldCount = m_Count.load(std::memory_order_relaxed);
            continue;
        }
        if (m_Count.compare_exchange_weak(oldCount, oldCount - 1, std::memory_order_seq_cst))
            break;
    }
    if (oldCount <= 0)
        m_Semaphore.Wait();
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
