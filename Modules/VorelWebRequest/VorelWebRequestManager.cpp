/*
 * Keeps the process-wide list of live web requests, and a list of pollable items that one native
 * step of the player loop works through. The static-init registration makes and destroys the
 * single manager. Between those points Initialize installs the step and lets requests be tracked,
 * while Shutdown takes the step out and aborts what is still in progress. Each list has its own
 * lock, because requests may leave from worker threads.
 */
#include "Modules/VorelWebRequest/VorelWebRequestManager.h"

#include "Modules/VorelWebRequest/VorelWebRequest.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

namespace
{
// "EarlyUpdate/VorelWebRequestUpdate" in the default loop.
const uint32_t kPlayerLoopStepWebRequestUpdate = 10;

VorelWebRequestManager* s_Manager = nullptr;

void CreateManager(void*)
{
    s_Manager = NewObjectWithLabel<VorelWebRequestManager>(kMemWebRequest);
}

void DestroyManager(void*)
{
    DeleteObjectWithLabel(s_Manager, kMemWebRequest);
    s_Manager = nullptr;
}

StaticInitRegistration s_ManagerRegistration(CreateManager, DestroyManager, 0);

void UpdateStep()
{
    GetVorelWebRequestManager().Update();
}

// Constant-time removal that does not keep the order: taking index 0 out of a, b, c leaves c, b.
// The list must not be empty.
template<class T>
void RemoveBySwap(dynamic_array<T>& items, size_t index)
{
    items[index] = items.back();
    items.pop_back();
}
}

VorelWebRequestManager::VorelWebRequestManager()
    : m_Pollables(kMemWebRequest), m_Requests(kMemWebRequest)
{
}

VorelWebRequestManager& GetVorelWebRequestManager()
{
    return *s_Manager;
}

void VorelWebRequestManager::Initialize()
{
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepWebRequestUpdate] = UpdateStep;
    m_Initialized = 1;
}

void VorelWebRequestManager::Shutdown()
{
    // Clears the slot only while it still holds this step, so a function installed there by other
    // code stays.
    if (GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepWebRequestUpdate] == UpdateStep)
        GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepWebRequestUpdate] = nullptr;
    if (!m_Initialized)
        return;
    // Requests end on the job workers and leave the list from their destructors, which wait for
    // this lock: every listed request stays allocated while it is held. The walk is over a copy,
    // since an abort that ends its request here leaves the list at once (the lock is recursive).
    ScopedMutexLock lock(m_RequestsLock);
    dynamic_array<VorelWebRequest*> live(kMemTempAlloc);
    live = m_Requests;
    for (VorelWebRequest* request : live)
    {
        if (request->GetState() != kWebRequestStateInProgress)
            continue;
        request->Abort();
        request->ReleaseConnectionAtShutdown();
    }
    m_Initialized = 0;
}

void VorelWebRequestManager::AddRequest(VorelWebRequest* request)
{
    if (!m_Initialized)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Cannot create web request without initializing the system");
        return;
    }
    ScopedMutexLock lock(m_RequestsLock);
    m_Requests.push_back(request);
}

void VorelWebRequestManager::RemoveRequest(VorelWebRequest* request)
{
    ScopedMutexLock lock(m_RequestsLock);
    // A request that was never listed, such as one AddRequest turned away, falls through with no
    // change.
    for (size_t index = 0; index < m_Requests.size(); ++index)
    {
        if (m_Requests[index] == request)
        {
            RemoveBySwap(m_Requests, index);
            return;
        }
    }
}

size_t VorelWebRequestManager::GetLiveRequestCount()
{
    ScopedMutexLock lock(m_RequestsLock);
    return m_Requests.size();
}

void VorelWebRequestManager::Update()
{
    ScopedMutexLock lock(m_PollablesLock);
    // The index moves on only when an item stays: after a removal the former last item sits at the
    // same index and still needs its poll this frame. Finished items are dropped here, not
    // deleted.
    for (size_t index = 0; index < m_Pollables.size();)
    {
        if (m_Pollables[index]->Poll())
            RemoveBySwap(m_Pollables, index);
        else
            ++index;
    }
}
