/*
 * Admits readers and writers by packing three counts into m_State and changing them in single
 * atomic steps. Each thread learns from the value its own update replaced whether it owns the lock
 * or must sleep on a semaphore. The thread that gives up the lock picks who is next: WriteUnlock
 * prefers the readers already waiting, and the last ReadUnlock wakes one writer. A woken thread
 * does not touch the state again, since its count was already set by the one that woke it or by
 * its own arrival.
 */
#include "Runtime/Threads/ReadWriteLock.h"

namespace
{
const uint64_t kActiveReaderShift = 0;
const uint64_t kWaitingReaderShift = 21;
const uint64_t kWriterShift = 42;
// Each reader field holds up to 2097151; more would carry into the neighbouring field.
const uint64_t kReaderCountMask = (uint64_t(1) << 21) - 1;
const uint64_t kWriterCountMask = (uint64_t(1) << 22) - 1;

const uint64_t kOneActiveReader = uint64_t(1) << kActiveReaderShift;
const uint64_t kOneWaitingReader = uint64_t(1) << kWaitingReaderShift;
const uint64_t kOneWriter = uint64_t(1) << kWriterShift;
const uint64_t kAllReadersMask = (kReaderCountMask << kActiveReaderShift) | (kReaderCountMask << kWaitingReaderShift);

uint64_t ActiveReaders(uint64_t state)
{
    return (state >> kActiveReaderShift) & kReaderCountMask;
}

uint64_t WaitingReaders(uint64_t state)
{
    return (state >> kWaitingReaderShift) & kReaderCountMask;
}

uint64_t Writers(uint64_t state)
{
    return (state >> kWriterShift) & kWriterCountMask;
}
}

void ReadWriteLock::ReadLock()
{
    uint64_t state = m_State.load(std::memory_order_relaxed);
    bool mustWait = false;
    uint64_t next = 0;
    do
    {
        // Decided anew on each attempt, because a failed exchange reloads state and a writer may
        // have come or gone.
        mustWait = Writers(state) != 0;
        next = state + (mustWait ? kOneWaitingReader : kOneActiveReader);
    }
    while (!m_State.compare_exchange_weak(state, next, std::memory_order_acquire, std::memory_order_relaxed));

    if (mustWait)
        m_ReadSemaphore.Wait();
}

void ReadWriteLock::ReadUnlock()
{
    // Acquire as well: the last reader passes every reader's accesses on to the writer it wakes.
    uint64_t state = m_State.fetch_sub(kOneActiveReader, std::memory_order_acq_rel);
    // state is the value before the subtraction, so 1 means this was the last active reader.
    if (ActiveReaders(state) == 1 && Writers(state) != 0)
        m_WriteSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    // The writer is counted before it knows whether it must wait; from then on new readers queue
    // behind it.
    uint64_t state = m_State.fetch_add(kOneWriter, std::memory_order_acquire);
    if (ActiveReaders(state) != 0 || Writers(state) != 0)
        m_WriteSemaphore.Wait();
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t state = m_State.load(std::memory_order_relaxed);
    uint64_t releasedReaders = 0;
    uint64_t next = 0;
    do
    {
        // Waiting readers become the active ones in the same update that drops the writer.
        releasedReaders = WaitingReaders(state);
        next = state - kOneWriter;
        // With 2 writers and 3 waiting readers the new state is 1 writer, 3 active readers and
        // none waiting.
        if (releasedReaders != 0)
            next = (next & ~kAllReadersMask) | (releasedReaders << kActiveReaderShift);
    }
    while (!m_State.compare_exchange_weak(state, next, std::memory_order_release, std::memory_order_relaxed));

    if (releasedReaders != 0)
    {
        // One signal for each reader moved to active. A signal that comes before its reader
        // reaches Wait is kept in the semaphore's count.
        for (uint64_t reader = 0; reader < releasedReaders; ++reader)
            m_ReadSemaphore.Signal();
        // No writer is signalled here: the last of these readers does that in ReadUnlock.
        return;
    }
    // state still counts the writer that is leaving, so more than 1 means another one waits.
    if (Writers(state) > 1)
        m_WriteSemaphore.Signal();
}

uint32_t ReadWriteLock::GetActiveReaderCount() const
{
    return static_cast<uint32_t>(ActiveReaders(m_State.load()));
}

uint32_t ReadWriteLock::GetWaitingReaderCount() const
{
    return static_cast<uint32_t>(WaitingReaders(m_State.load()));
}

uint32_t ReadWriteLock::GetWriterCount() const
{
    return static_cast<uint32_t>(Writers(m_State.load()));
}
