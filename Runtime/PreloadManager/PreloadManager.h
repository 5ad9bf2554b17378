#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

class PreloadManagerOperation;

// The queue of load and unload operations. The "VorelPreload" thread performs one operation at a
// time, the most urgent first; the main thread integrates finished operations in queue order
// once a frame, within a time budget set by the loading thread's priority class.
class PreloadManager
{
public:
    enum : uint32_t { kThreadStackSize = 128 * 1024 };
    enum ProcessFlags : int32_t
    {
        kProcessForce = 1,        // integrate even when scene activation is not allowed
        kProcessWaitingForAll = 2,
    };

    PreloadManager();
    // Stops first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes a reference; the thread starts at the next integration step.
    void AddToQueue(PreloadManagerOperation* operation);
    // The main thread's frame step.
    void UpdatePreloading();
    // Blocks the main thread until every operation is integrated.
    void WaitForAllOperations();
    bool HasPendingOperations();
    // Shutdown: running operations are driven to completion, pending ones cleaned up and dropped.
    void Stop();

    // One integration step of the head operation; true when it was integrated.
    bool ProcessIntegration(int32_t flags, float budgetMilliseconds);

    // The loading thread's priority class (0 low, 1 below normal, 2 normal, 4 high).
    int32_t GetThreadPriorityClass() const { return m_PriorityClass; }
    void SetThreadPriorityClass(int32_t priorityClass);
    static float GetFrameBudgetMilliseconds(int32_t priorityClass);
    const Thread& GetThread() const { return m_Thread; }

private:
    static void* ThreadEntry(void* manager);
    void ThreadLoop();
    void PerformNext();
    void StartThreadIfNeeded(bool noStart);

    Thread m_Thread;
    Semaphore m_WorkSemaphore;         // signalled once per queued operation
    Semaphore m_IntegrationSemaphore;  // signalled when a parked operation was integrated
    Mutex m_QueueMutex;                // guards both lists
    dynamic_array<PreloadManagerOperation*> m_Pending;      // one reference each
    dynamic_array<PreloadManagerOperation*> m_Integrating;  // in the order taken; one reference each
    int32_t m_PriorityClass = kBelowNormalPriority;
    ScriptingDomainPtr m_Domain = nullptr;  // the loading thread attaches to it
};

// Created on first use.
PreloadManager& GetPreloadManager();
// Null before first use and after destruction.
PreloadManager* GetPreloadManagerPtr();
void DestroyPreloadManager();
