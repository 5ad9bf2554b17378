/*
 * Performs queued operations on one loading thread and integrates them on the main thread. The
 * thread takes the pending operation of highest priority, moves it to m_Integrating and performs
 * it, while the main thread steps the head of that list until it is ready and then integrates it.
 * m_QueueMutex guards both lists. One semaphore wakes the thread for added work; the other holds
 * it after an operation that must be integrated before the next is performed.
 */
#include "Runtime/PreloadManager/PreloadManager.h"

#include <optional>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
PreloadManager* s_PreloadManager = nullptr;

void UpdatePreloadingStep()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->UpdatePreloading();
}

const char kThreadName[] = "VorelPreload";

float TicksToMilliseconds(uint64_t ticks)
{
    return static_cast<float>(static_cast<double>(TicksToNanoseconds(ticks)) / 1000000.0);
}

float MillisecondsSince(uint64_t startTicks)
{
    return TicksToMilliseconds(GetHighResolutionTicks() - startTicks);
}
}

PreloadManager::PreloadManager()
    : m_Pending(kMemManager)
    , m_Integrating(kMemManager)
{
}

PreloadManager::~PreloadManager()
{
    Stop();
}

float PreloadManager::GetFrameBudgetMilliseconds(int32_t priorityClass)
{
    switch (priorityClass)
    {
        case kLowPriority: return 2.0f;
        case kNormalPriority: return 10.0f;
        case kHighPriority: return 50.0f;
        default: return 4.0f;
    }
}

void PreloadManager::SetThreadPriorityClass(int32_t priorityClass)
{
    m_PriorityClass = priorityClass;
    m_Thread.SetPriority(priorityClass);
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    if (operation == nullptr)
        return;
    {
        ScopedMutexLock lock(m_QueueMutex);
        // This reference belongs to the lists: it moves with the operation from m_Pending to
        // m_Integrating and is dropped by ProcessIntegration, or by Stop if the operation was
        // never performed.
        operation->Retain();
        m_Pending.push_back(operation);
    }
    m_WorkSemaphore.Signal();
}

bool PreloadManager::HasPendingOperations()
{
    ScopedMutexLock lock(m_QueueMutex);
    return !m_Pending.empty() || !m_Integrating.empty();
}

void* PreloadManager::ThreadEntry(void* manager)
{
    static_cast<PreloadManager*>(manager)->ThreadLoop();
    return nullptr;
}

void PreloadManager::ThreadLoop()
{
    // Loading makes and awakes script objects on this thread for as long as it runs.
    std::optional<ScopedThreadAttach> attach;
    if (m_Domain != nullptr)
        attach.emplace(m_Domain);
    for (;;)
    {
        m_WorkSemaphore.Wait();
        // Checked right after waking, because Stop signals the same semaphore without adding work.
        // Operations still pending are left for Stop to release.
        if (m_Thread.IsQuitRequested())
            break;
        PerformNext();
        GetMemoryManager().EndFrameTempAllocator();
    }
}

void PreloadManager::PerformNext()
{
    PreloadManagerOperation* operation = nullptr;
    {
        ScopedMutexLock lock(m_QueueMutex);
        if (m_Pending.empty())
            return;
        size_t chosen = 0;
        for (size_t i = 1; i < m_Pending.size(); ++i)
        {
            // Strictly greater, so the earliest of equals wins: priorities 1, 5, 5 choose index 1.
            if (m_Pending[i]->GetPriority() > m_Pending[chosen]->GetPriority())
                chosen = i;
        }
        operation = m_Pending[chosen];
        m_Pending.erase(m_Pending.begin() + chosen);
        // Changes lists under one lock, so HasPendingOperations cannot miss it in between. Being
        // listed before Perform also lets the main thread integrate objects while the rest are
        // read.
        m_Integrating.push_back(operation);
    }
    operation->m_PerformStartTicks = GetHighResolutionTicks();
    operation->Perform();
    operation->m_PerformTicks = GetHighResolutionTicks() - operation->m_PerformStartTicks;
    // Asked before the status is set: once it reads kPerformed, the main thread may integrate and
    // release the operation, so it must not be touched after SetStatus.
    const bool mayContinue = operation->MayContinueWithoutIntegration();
    operation->SetStatus(PreloadManagerOperation::kPerformed);
    if (!mayContinue)
        m_IntegrationSemaphore.Wait();
}

void PreloadManager::StartThreadIfNeeded(bool noStart)
{
    // Stop integrates with kProcessForce, which arrives here as noStart and keeps a thread that
    // has ended from being started again.
    if (m_Thread.IsRunning() || noStart)
        return;
    {
        ScopedMutexLock lock(m_QueueMutex);
        if (m_Pending.empty())
            return;
    }
    m_Domain = GetScriptingDomain();
    m_Thread.m_Name = kThreadName;
    m_Thread.SetPriority(m_PriorityClass);
    m_Thread.Start(ThreadEntry, this, kThreadStackSize);
}

bool PreloadManager::ProcessIntegration(int32_t flags, float budgetMilliseconds)
{
    StartThreadIfNeeded((flags & kProcessForce) != 0);
    AsyncUploadManager::ScheduleAsyncCommands();

    PreloadManagerOperation* head = nullptr;
    {
        ScopedMutexLock lock(m_QueueMutex);
        if (m_Integrating.empty())
            return false;
        head = m_Integrating[0];
    }
    // Read before the step on purpose. If it were read afterwards, the step could find the queues
    // empty, the thread could then add its last objects and finish, and the operation would be
    // integrated with objects still queued.
    const int32_t status = head->GetStatus();
    const uint64_t stepStart = GetHighResolutionTicks();
    const bool ready = head->IntegrateStep(budgetMilliseconds);
    head->m_IntegrateStepTicks += GetHighResolutionTicks() - stepStart;
    if (!ready)
        return false;
    // Either flag overrides an operation that holds its activation back. Without them it stays at
    // the head, and those behind it wait as well.
    const bool allowed = (flags & (kProcessForce | kProcessWaitingForAll)) != 0 || head->GetAllowSceneActivation();
    if (status != PreloadManagerOperation::kPerformed || !allowed)
        return false;

    {
        ScopedMutexLock lock(m_QueueMutex);
        // The first element is still head, since the loading thread only appends.
        m_Integrating.erase(m_Integrating.begin());
    }
    const uint64_t integrateStart = GetHighResolutionTicks();
    head->IntegrateMainThread();
    const uint64_t integrateTicks = GetHighResolutionTicks() - integrateStart;
    if (!head->MayContinueWithoutIntegration())
        m_IntegrationSemaphore.Signal();
    head->ReportTimings(TicksToMilliseconds(head->m_PerformTicks), TicksToMilliseconds(integrateTicks),
        TicksToMilliseconds(head->m_IntegrateStepTicks), MillisecondsSince(head->m_PerformStartTicks));
    // Release comes last because it may destroy the operation.
    head->SetStatus(PreloadManagerOperation::kIntegrated);
    head->InvokeCompletionEvent();
    head->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool blocking = false;
    {
        ScopedMutexLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Pending)
            blocking = blocking || operation->WantsBlockingLoad();
        for (PreloadManagerOperation* operation : m_Integrating)
            blocking = blocking || operation->WantsBlockingLoad();
    }
    if (blocking)
    {
        // A single operation that wants to block makes this update finish all of them, not just
        // that one.
        WaitForAllOperations();
        return;
    }
    const float budget = GetFrameBudgetMilliseconds(m_PriorityClass);
    const uint64_t start = GetHighResolutionTicks();
    // Each operation gets what the previous ones left: with 10 ms, one that took 4 leaves 6 for
    // the next. The loop also ends at the first operation that is not finished.
    while (ProcessIntegration(0, budget - MillisecondsSince(start)) && budget - MillisecondsSince(start) > 0.0f)
    {
    }
}

void PreloadManager::WaitForAllOperations()
{
    const int32_t saved = m_PriorityClass;
    SetThreadPriorityClass(kHighPriority);
    while (HasPendingOperations())
    {
        // The flag matters here: an operation that disallows activation would otherwise keep this
        // loop running forever.
        ProcessIntegration(kProcessWaitingForAll, 16.0f);
        SleepForSeconds(0.010);
        SleepForSeconds(0.001);
    }
    SetThreadPriorityClass(saved);
}

void PreloadManager::Stop()
{
    m_Thread.RequestQuit();
    m_WorkSemaphore.Signal();
    for (;;)
    {
        bool integrating = false;
        {
            ScopedMutexLock lock(m_QueueMutex);
            integrating = !m_Integrating.empty();
        }
        if (!m_Thread.IsRunning() && !integrating)
            break;
        // Joining at once could deadlock, because the thread may be waiting in PerformNext for its
        // operation to be integrated. Integrating until the thread has ended and the list is empty
        // lets it get out.
        ProcessIntegration(kProcessForce, 2147483647.0f);
        SleepForSeconds(0.010);
    }
    m_Thread.Join(false);
    m_WorkSemaphore.Reset();
    dynamic_array<PreloadManagerOperation*> pending(kMemManager);
    {
        ScopedMutexLock lock(m_QueueMutex);
        // Copied so that the cleanup and the releases below run without the mutex held.
        pending = m_Pending;
        m_Pending.clear();
    }
    for (PreloadManagerOperation* operation : pending)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
    {
        s_PreloadManager = NewObjectWithLabel<PreloadManager>(kMemManager);
        GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepUpdatePreloading] = UpdatePreloadingStep;
    }
    return *s_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return s_PreloadManager;
}

void DestroyPreloadManager()
{
    if (s_PreloadManager == nullptr)
        return;
    // Cleared only while the step is still the one installed by GetPreloadManager.
    if (GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepUpdatePreloading] == UpdatePreloadingStep)
        GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepUpdatePreloading] = nullptr;
    // The pointer stays set while the destructor runs Stop, so integration code that asks for the
    // manager gets this one and does not create a second.
    DeleteObjectWithLabel(s_PreloadManager, kMemManager);
    s_PreloadManager = nullptr;
}
