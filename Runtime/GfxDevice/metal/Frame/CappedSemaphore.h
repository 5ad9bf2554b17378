#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/Semaphore.h"

// A counting semaphore whose count never rises above a ceiling. A negative count is the number
// of threads asleep in WaitForSignal; signals beyond the ceiling are dropped. A destroyed
// semaphore (count kDestroyed) never blocks again and ignores signals.
class CappedSemaphore
{
public:
    static constexpr int32_t kDestroyed = int32_t(0x80000001u);

    CappedSemaphore(int32_t maximum, int32_t count);

    CappedSemaphore(const CappedSemaphore&) = delete;
    CappedSemaphore& operator=(const CappedSemaphore&) = delete;

    // Raises the count by n, but not above the maximum, and wakes the sleepers the raise covers.
    void Signal(int32_t n = 1);
    // Takes one from the count; sleeps when there was nothing to take.
    void WaitForSignal();
    // Wakes every sleeper and makes later waits return at once.
    void MarkDestroyed();

    int32_t GetCount() const { return m_Count.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> m_Count;
    int32_t m_Maximum;
    Semaphore m_Semaphore;
};
