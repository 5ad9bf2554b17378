/*
 * Settles signals and waits on one atomic count and goes to the inner semaphore only when a thread
 * has to sleep or be woken. Signal and MarkDestroyed post once for each step below zero that they
 * cancel, which pairs with the single inner wait a sleeper makes after lowering the count.
 */
#include "Runtime/GfxDevice/metal/Frame/CappedSemaphore.h"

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
        if (oldCount >= m_Maximum || oldCount == kDestroyed)
            return;
        // Added in 64 bits, since 1 + INT32_MAX would overflow before the cap could apply.
        const int64_t raised = int64_t(oldCount) + n;
        newCount = raised < m_Maximum ? int32_t(raised) : m_Maximum;
    }
    while (!m_Count.compare_exchange_weak(oldCount, newCount, std::memory_order_seq_cst));

    // Only the part of the raise below zero wakes threads: -3 to -1 gives -1 + 3 = 2 posts, -1 to
    // 2 gives 0 + 1 = 1.
    const int32_t woken = (newCount < 0 ? newCount : 0) - (oldCount < 0 ? oldCount : 0);
    for (int32_t i = 0; i < woken; ++i)
        m_Semaphore.Signal();
}

void CappedSemaphore::WaitForSignal()
{
    int32_t oldCount = m_Count.load(std::memory_order_relaxed);
    for (;;)
    {
        if (oldCount == kDestroyed)
            return;
        if (m_Count.compare_exchange_weak(oldCount, oldCount - 1, std::memory_order_seq_cst))
            break;
    }
    // What the signaller wrote before its signal is seen: through the count's exchange when
    // there was a signal to take, else through the semaphore's wait.
    if (oldCount <= 0)
        m_Semaphore.Wait();
}

void CappedSemaphore::MarkDestroyed()
{
    const int32_t oldCount = m_Count.exchange(kDestroyed, std::memory_order_seq_cst);
    if (oldCount == kDestroyed)
        return;
    for (int32_t sleeper = oldCount; sleeper < 0; ++sleeper)
        m_Semaphore.Signal();
}
