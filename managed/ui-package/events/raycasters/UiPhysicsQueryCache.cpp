/*
 * Binds the 3D physics queries to function pointers once, on the first call of Shared(). The
 * constructor asks the runtime for each query's internal call by name and stores a small forwarder
 * to Physics if it resolves, null if it does not. Later calls of Shared() return the same object,
 * so no name is looked up again.
 */
#include "managed/ui-package/events/raycasters/UiPhysicsQueryCache.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/physics/Physics.h"
#include "managed/ui-package/UiModule.h"

namespace
{
using VorelEngine::Physics;
using VorelEngine::Ray;
using VorelEngine::RaycastHit;

// The engine registers a physics query's internal call only when its physics module is built in.
bool EngineHas(const char* internalCall) { return OrvaneResolveInternalCall(internalCall) != nullptr; }

// The three forwarders give the Physics calls the exact parameter lists of the header's pointer
// types, so their addresses can be stored in the entries.
bool Closest3DHit(Ray ray, RaycastHit* hit, float maxDistance, int32_t layerMask) { return Physics::Raycast(ray, hit, maxDistance, layerMask); }

OrvaneArrayOf<RaycastHit>* All3DHits(Ray ray, float maxDistance, int32_t layerMask) { return Physics::RaycastAll(ray, maxDistance, layerMask); }

int32_t Fill3DHits(Ray ray, OrvaneArrayOf<RaycastHit>* hits, float maxDistance, int32_t layerMask)
{
    return Physics::RaycastNonAlloc(ray, hits, maxDistance, layerMask);
}
}

namespace VorelEngine::UI
{
UiPhysicsQueryCache* UiPhysicsQueryCache::s_Shared = nullptr;

void UiPhysicsQueryCache::ctor()
{
    // Each query is tested under its own name, so one entry can be null while another is set.
    m_RayFirstHit = EngineHas("VorelEngine.Physics::Internal_Raycast_Injected") ? &Closest3DHit : nullptr;
    m_Segment2DHit = nullptr;
    m_RayAllHits = EngineHas("VorelEngine.Physics::Internal_RaycastAll_Injected") ? &All3DHits : nullptr;
    m_Ray2DAllHits = nullptr;
    m_Ray2DHitsInto = nullptr;
    m_RayHitsInto = EngineHas("VorelEngine.Physics::Internal_RaycastNonAlloc_Injected") ? &Fill3DHits : nullptr;
}

UiPhysicsQueryCache* UiPhysicsQueryCache::Shared()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiPhysicsQueryCache>());
    if (s_Shared == nullptr)
    {
        UiPhysicsQueryCache* made = OrvaneNew<UiPhysicsQueryCache>();
        made->ctor();
        // Published only after ctor has filled the entries, so s_Shared does not expose unset
        // pointers.
        s_Shared = made;
    }
    return s_Shared;
}
}

ORVANE_CLASS(VorelEngine::UI::UiPhysicsQueryCache, "VorelEngine.EventSystems", "UiPhysicsQueryCache", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_STATIC_FIELD(s_Shared, kOrvaneFieldPrivate);
}
