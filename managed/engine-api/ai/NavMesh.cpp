/*
 * Holds the static pre-update callback of the navigation mesh and raises it when the engine calls
 * in. The delegate's invoke methods pass straight to the shared delegate helpers, and the
 * registrations make both types known to the runtime.
 */
#include "managed/engine-api/ai/NavMesh.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/DelegateRegistration.h"

namespace VorelEngine::AI
{
NavMesh::PreUpdateCallback* NavMesh::onPreUpdate = nullptr;

void NavMesh::PreUpdateCallback::Invoke() { OrvaneDelegateInvoke<void>(this); }

System::IAsyncResult* NavMesh::PreUpdateCallback::BeginInvoke(System::AsyncCallback* callback, OrvaneObject* state)
{
    return OrvaneDelegateBeginInvoke<void>(this, callback, state);
}

void NavMesh::PreUpdateCallback::EndInvoke(System::IAsyncResult* result) { OrvaneDelegateEndInvoke<void>(result); }

void NavMesh::Internal_CallOnNavMeshPreUpdate()
{
    // The field is read once into a local, so the null test and the call use the same delegate.
    if (PreUpdateCallback* callback = onPreUpdate)
        callback->Invoke();
}
}

using VorelEngine::AI::NavMesh;

ORVANE_CLASS(NavMesh::PreUpdateCallback, "", "PreUpdateCallback", kAIModule, System::MulticastDelegate)
{
    // Nesting takes the place of a namespace, which is why that string is empty above.
    ORVANE_NESTED_IN(NavMesh);
    DescribeDelegateInvokes(builder);
}

ORVANE_CLASS(NavMesh, "VorelEngine.AI", "NavMesh", kAIModule, System::Object)
{
    // Abstract and sealed together are how metadata expresses a static class.
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract | kOrvaneClassSealed);
    ORVANE_STATIC_FIELD(onPreUpdate, kOrvaneFieldPublic);
    ORVANE_METHOD("Internal_CallOnNavMeshPreUpdate", &NavMesh::Internal_CallOnNavMeshPreUpdate, kOrvaneStatic, kOrvaneNotVirtual);
}
