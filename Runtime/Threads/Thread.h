#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/PlatformThread.h"

// One engine thread. The creator owns the record and keeps it alive until the thread has been
// joined; Start, Join and SetPriority are called by the creator only. A record may be started
// again after a join.
class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    enum : uint32_t { kDefaultTempAllocatorBlockSize = 64 * 1024 };

    Thread() = default;
    // Does not join.
    ~Thread() = default;

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs entry(userData) on a new thread. stackSize 0 takes the platform default;
    // processorMask -1 allows any processor. Returns the platform's result (0 on success); on
    // failure the running flag stays set.
    int Start(EntryFunction entry, void* userData, uint32_t stackSize = 0, int32_t processorMask = -1);
    // Waits for the entry function to return, first asking it to quit when requestQuit is set.
    void Join(bool requestQuit);
    // Only a request: the entry function polls IsQuitRequested and decides when to return.
    void RequestQuit();
    // Stores the ThreadPriority level and applies it when the thread runs.
    void SetPriority(int32_t level);

    // Waits until every thread started so far has attached to the memory manager, so that
    // whoever reads the shared allocators' totals next sees each thread counted.
    static void WaitForStartingThreads();

    bool IsRunning() const { return m_Running.load(); }
    bool IsQuitRequested() const { return m_QuitRequested.load(); }
    // Read by the creator and by the thread itself, which may set its own priority.
    int32_t GetPriority() const { return m_Priority.load(std::memory_order_relaxed); }
    const PlatformThread& GetPlatformThread() const { return m_PlatformThread; }

    // Set by the creator before Start.
    uint32_t m_TempAllocatorBlockSize = kDefaultTempAllocatorBlockSize;  // the thread's temporary stack
    const char* m_Name = nullptr;  // given to the platform thread; may be null

private:
    friend class PlatformThread;
    friend void* ThreadEntry(void* threadRecord);

    PlatformThread m_PlatformThread;
    void* m_UserData = nullptr;
    EntryFunction m_EntryFunction = nullptr;
    std::atomic<bool> m_Running = false;        // from Start until the entry function returns or Join
    std::atomic<bool> m_QuitRequested = false;  // from RequestQuit or Join(true) until the next Start
    // Raised by Start once the platform thread is made and its creation priority applied: the
    // new thread runs its entry function only then, so the handle and the priority it may use
    // are the creator's finished ones.
    std::atomic<bool> m_Created = false;
    std::atomic<int32_t> m_Priority = kNormalPriority;  // a ThreadPriority level
};

// Where every platform thread starts: attaches the thread to the memory manager with the
// record's temporary block size, names it, runs the entry function, clears the running flag and
// detaches again.
void* ThreadEntry(void* threadRecord);
