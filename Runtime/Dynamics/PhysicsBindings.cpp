/*
 * Connects the managed physics calls to the native queries and to the box collider's setters. Each
 * query function adapts its arguments, runs the query into native storage and copies the hits to
 * the caller only afterwards. The collider setters bring physics up to date with the Transforms
 * before they change the shape. Nothing here is reachable until RegisterPhysicsBindings has
 * entered the functions under their managed names.
 */
#include "Runtime/Dynamics/PhysicsBindings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Queries/PhysicsQuery.h"
#include "Runtime/Math/Geometry/Ray.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
// The kit takes a finite reach: an infinite one becomes the largest float.
float FiniteReach(float maxDistance)
{
    // Only positive infinity is replaced; negative infinity and NaN pass through unchanged.
    return std::isinf(maxDistance) && maxDistance > 0.0f ? std::numeric_limits<float>::max() : maxDistance;
}

bool Physics_Query_RaycastTest(const Ray* ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction)
{
    // The cast keeps the mask's bits: -1 becomes 0xFFFFFFFF, which selects all 32 layers.
    return Physics::Query_RaycastTest(*ray, static_cast<uint32_t>(layerMask), triggerInteraction, FiniteReach(maxDistance));
}

bool Physics_Internal_Raycast(const Ray* ray, float maxDistance, RaycastHit* hit, int32_t layerMask, int32_t triggerInteraction)
{
    // A local result leaves the caller's hit untouched when the ray misses.
    RaycastHit found;
    if (!Physics::Raycast(*ray, found, static_cast<uint32_t>(layerMask), triggerInteraction, FiniteReach(maxDistance)))
        return false;
    *hit = found;
    return true;
}

ScriptingArrayPtr Physics_Internal_RaycastAll(const Ray* ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction)
{
    // Looked up before the query, since without the element class there is no array to return the
    // hits in.
    ScriptingClassPtr elementClass = FindScriptingClass("VorelEngine.PhysicsModule.dll", "VorelEngine", "RaycastHit");
    if (elementClass == nullptr)
        RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    Physics::RaycastAll(*ray, static_cast<uint32_t>(layerMask), triggerInteraction, FiniteReach(maxDistance), hits);
    ScriptingArrayPtr result = CreateScriptingArray(elementClass, sizeof(RaycastHit), static_cast<int32_t>(hits.size()));
    // Without hits the result is an array of length 0, which has no element 0 to take the address
    // of.
    if (!hits.empty())
        std::memcpy(GetScriptingArrayElementAddress(result, 0, sizeof(RaycastHit)), hits.data(), hits.size() * sizeof(RaycastHit));
    return result;
}

// Every hit the caller's array has room for, in the order the kit finds them; the rest are dropped.
int32_t Physics_Internal_RaycastNonAlloc(const Ray* ray, ScriptingArrayPtr results, float maxDistance, int32_t layerMask, int32_t triggerInteraction)
{
    if (results == nullptr)
        RaiseArgumentNullException("results");
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    Physics::RaycastAll(*ray, static_cast<uint32_t>(layerMask), triggerInteraction, FiniteReach(maxDistance), hits);
    // The query collects every hit first and the copy is cut afterwards. With 5 hits and room for
    // 3, three are copied and 3 is returned; elements past the count keep their old contents.
    const int32_t count = std::min(static_cast<int32_t>(hits.size()), GetScriptingArrayLength(results));
    if (count > 0)
        std::memcpy(GetScriptingArrayElementAddress(results, 0, sizeof(RaycastHit)), hits.data(), count * sizeof(RaycastHit));
    return count;
}

void BoxCollider_set_center(ScriptingObjectPtr self, const Vector3f* center)
{
    // Resolved first, so a call on an object without a native collider throws before any Transform
    // is synced.
    BoxCollider* collider = GetNativeSelfOrThrow<BoxCollider>(self);
    // Pending Transform changes are handed to physics before the shape changes.
    SyncPhysicsTransforms();
    collider->SetCenter(*center);
}

void BoxCollider_set_size(ScriptingObjectPtr self, const Vector3f* size)
{
    // Same order as for the centre: resolve, sync, then set.
    BoxCollider* collider = GetNativeSelfOrThrow<BoxCollider>(self);
    SyncPhysicsTransforms();
    collider->SetSize(*size);
}
}

void RegisterPhysicsBindings()
{
    // The cast to a plain pointer drops the signature, so each function's parameters must match
    // its managed declaration by hand; the compiler can't check it.
    RegisterInternalCall("VorelEngine.Physics::Query_RaycastTest_Injected", reinterpret_cast<const void*>(&Physics_Query_RaycastTest));
    RegisterInternalCall("VorelEngine.Physics::Internal_Raycast_Injected", reinterpret_cast<const void*>(&Physics_Internal_Raycast));
    RegisterInternalCall("VorelEngine.Physics::Internal_RaycastAll_Injected", reinterpret_cast<const void*>(&Physics_Internal_RaycastAll));
    RegisterInternalCall("VorelEngine.Physics::Internal_RaycastNonAlloc_Injected", reinterpret_cast<const void*>(&Physics_Internal_RaycastNonAlloc));
    RegisterInternalCall("VorelEngine.BoxCollider::set_center_Injected", reinterpret_cast<const void*>(&BoxCollider_set_center));
    RegisterInternalCall("VorelEngine.BoxCollider::set_size_Injected", reinterpret_cast<const void*>(&BoxCollider_set_size));
}
