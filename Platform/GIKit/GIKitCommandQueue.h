#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Enlighten
{
class Command;

// The single-producer, single-consumer queue between the host's main thread and the kit's
// worker: a ring of fixed-size slots allocated once, so queuing allocates nothing and takes no
// lock unless the ring is full. Reserve waits while it is.
class CommandQueue
{
public:
    // False when the slots cannot be allocated (logged); the queue is then unusable.
    bool Init(uint32_t slotCount);
    ~CommandQueue();

    // Room for one command of at most kCommandSlotSize bytes; Commit makes it visible.
    void* Reserve();
    void Commit();

    // Runs every committed command in order on the calling thread and counts them. Returns the
    // number run.
    uint32_t Drain(class MultithreadCpuWorker* worker);
    bool IsEmpty();

    // Commands committed and commands run so far.
    uint64_t GetCommittedCount();
    uint64_t GetExecutedCount();
    // Waits until at least count commands have been run.
    void WaitExecuted(uint64_t count);

private:
    void* Slot(uint64_t index) const;

    std::mutex m_Mutex;                 // only for the waits
    std::condition_variable m_Changed;  // commands ran while someone waits
    uint8_t* m_Slots = nullptr;         // slotCount x kCommandSlotSize, 16-byte aligned
    uint32_t m_SlotCount = 0;
    std::atomic<uint64_t> m_Committed = 0;  // total committed, written by the producer; slot = index % count
    std::atomic<uint64_t> m_Executed = 0;   // total run, written by the consumer
    std::atomic<int32_t> m_Waiters = 0;     // threads waiting for room or for commands to run
};
}
