#pragma once

#include <atomic>
#include <cstdint>
#include <sched.h>

#include "Runtime/Threads/ThreadUtility.h"

// Many readers or one writer in one 64-bit word: 0 free, n for n readers, kWriterHeld for the
// writer. For tables whose every hold covers a single look-up or insertion: waiting threads spin
// with the processor's pause hint and then yield, never sleep. Not recursive; a reader must not
// ask for the write lock.
class ReadWriteSpinLock
{
public:
    enum : uint64_t { kWriterHeld = 0xFFFFFFF1u };

    void ReadLock()
    {
        uint64_t expected = 0;
        for (int spins = 0; !m_Word.compare_exchange_weak(expected, expected + 1, std::memory_order_acquire, std::memory_order_relaxed);)
        {
            if (expected == kWriterHeld)
            {
                Pause(spins);
                expected = 0;
            }
        }
    }

    void ReadUnlock() { m_Word.fetch_sub(1, std::memory_order_release); }

    void WriteLock()
    {
        uint64_t expected = 0;
        for (int spins = 0; !m_Word.compare_exchange_weak(expected, kWriterHeld, std::memory_order_acquire, std::memory_order_relaxed);)
        {
            Pause(spins);
            expected = 0;
        }
    }

    void WriteUnlock() { m_Word.store(0, std::memory_order_release); }

    uint64_t GetWord() const { return m_Word.load(std::memory_order_relaxed); }

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteSpinLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }

        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;

    private:
        ReadWriteSpinLock& m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteSpinLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }

        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;

    private:
        ReadWriteSpinLock& m_Lock;
    };

private:
    static void Pause(int& spins)
    {
        if (++spins < 64)
            ProcessorYield();
        else
            sched_yield();
    }

    std::atomic<uint64_t> m_Word{0};
};
