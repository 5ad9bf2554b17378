#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"

// What a thread callback is told about one profiled thread; the texts live as long as the
// thread's record.
struct ProfilerThreadInfo
{
    uint64_t threadId;
    const char* groupName;
    const char* name;
};

typedef void (*ProfilerThreadCallback)(const ProfilerThreadInfo& info, void* userData);

// The engine's profiler: the registry of the threads it profiles, and the outside code (native
// plug-ins) that asked to be told about them.
class Profiler
{
public:
    Profiler();
    ~Profiler();

    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    // Registers the pair and reports every thread already registered to it, on the calling
    // thread, before returning.
    void AddThreadCallback(ProfilerThreadCallback callback, void* userData);
    // Removes the first entry equal to the pair, if any.
    void RemoveThreadCallback(ProfilerThreadCallback callback, void* userData);

    // Records a thread as it starts.
    void RegisterThread(uint64_t threadId, const char* groupName, const char* name);

    size_t GetThreadCallbackCount();

private:
    struct ThreadCallbackEntry
    {
        ProfilerThreadCallback callback;
        void* userData;
    };

    struct ThreadRecord
    {
        uint64_t threadId;
        core::string groupName;
        core::string name;
    };

    static ProfilerThreadInfo MakeThreadInfo(const ThreadRecord& record);

    Mutex m_Mutex;                                    // guards m_ThreadCallbacks
    dynamic_array<ThreadCallbackEntry> m_ThreadCallbacks;
    ReadWriteLock m_ThreadRegistryLock;               // guards m_Threads
    dynamic_array<ThreadRecord*> m_Threads;           // in registration order; owned
};
