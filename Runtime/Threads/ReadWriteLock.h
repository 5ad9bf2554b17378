#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/Semaphore.h"

// Many readers or one writer, writers preferred: a reader that arrives while any writer is
// active or waiting waits. All state is one 64-bit word, so an uncontended read lock is one
// compare-and-swap; contended threads sleep on the semaphores. Not recursive.
class ReadWriteLock
{
public:
    ReadWriteLock() = default;

    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    // The counts packed in the state word.
    uint32_t GetActiveReaderCount() const;
    uint32_t GetWaitingReaderCount() const;
    // The active writer plus waiting writers.
    uint32_t GetWriterCount() const;

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }

        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;

    private:
        ReadWriteLock& m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }

        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;

    private:
        ReadWriteLock& m_Lock;
    };

private:
    // Bits 0-20 active readers, 21-41 waiting readers, 42-63 writers.
    std::atomic<uint64_t> m_State = 0;
    // Declared in this order so that the write semaphore is destroyed first.
    Semaphore m_ReadSemaphore;   // waiting readers sleep here
    Semaphore m_WriteSemaphore;  // waiting writers sleep here
};
