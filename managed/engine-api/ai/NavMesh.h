#pragma once
// The navigation mesh's static notification: told at the start of every navigation update, before
// agents and obstacles are synchronised.
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "managed/engine-api/ai/NavMeshAgent.h"

namespace VorelEngine::AI
{
struct NavMesh : OrvaneObject
{
    struct PreUpdateCallback : System::MulticastDelegate
    {
        void Invoke();
        System::IAsyncResult* BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state);
        void EndInvoke(System::IAsyncResult* result);
    };

    static PreUpdateCallback* onPreUpdate;  // may be null

    // Called by the engine; does nothing without a callback, and lets a throwing one raise.
    static void Internal_CallOnNavMeshPreUpdate();
};
}
