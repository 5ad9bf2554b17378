/*
 * Answers script ray queries by checking the ray in managed code and then calling the engine. Each
 * public form ends in a core that builds a unit ray with MakeQueryRay and, only if that succeeds,
 * makes one internal call; a direction that cannot be normalised gets the form's empty answer
 * without reaching the engine. The forms taking a Ray unpack it and join the same path, so their
 * direction is normalised here too.
 */
#include "managed/engine-api/physics/Physics.h"

#include <cstring>

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/physics/PhysicsModule.h"

namespace
{
using VorelEngine::QueryTriggerInteraction;
using VorelEngine::Ray;
using VorelEngine::RaycastHit;
using VorelEngine::Vector3;

// One slot per engine entry point, null at first. The argument order differs between them: the hit
// record follows the distance, but the result array comes before it.
bool (*s_RaycastTest)(Ray*, float, int32_t, QueryTriggerInteraction) = nullptr;
bool (*s_Raycast)(Ray*, float, RaycastHit*, int32_t, QueryTriggerInteraction) = nullptr;
OrvaneArrayOf<RaycastHit>* (*s_RaycastAll)(Ray*, float, int32_t, QueryTriggerInteraction) = nullptr;
int32_t (*s_RaycastNonAlloc)(Ray*, OrvaneArrayOf<RaycastHit>*, float, int32_t, QueryTriggerInteraction) = nullptr;

// The unit ray a query runs on; false for a direction too short to normalise, NaN included.
bool MakeQueryRay(Vector3 origin, Vector3 direction, Ray& ray)
{
    const float length = direction.get_magnitude();
    // Written as a negated greater-than because every comparison with NaN is false, so a NaN
    // length is refused along with zero. A length equal to the smallest denormal is refused as
    // well.
    if (!(length > std::numeric_limits<float>::denorm_min()))
        return false;
    // Dividing by the length keeps maxDistance in world units: (0, 0, 5) becomes (0, 0, 1), so a
    // reach of 100 stays 100 and is not stretched to 500.
    ray.ctor(origin, Vector3::op_Division(direction, length));
    return true;
}
}

namespace VorelEngine
{
bool Physics::RaycastTest(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    Ray ray {};
    if (!MakeQueryRay(origin, direction, ray))
        return false;
    return OrvaneInternalCall(s_RaycastTest,
        "VorelEngine.Physics::Query_RaycastTest_Injected(VorelEngine.Ray&,System.Single,System.Int32,VorelEngine.QueryTriggerInteraction)")(
        &ray, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return RaycastTest(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return RaycastTest(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hitInfo, float maxDistance, int32_t layerMask,
    QueryTriggerInteraction queryTriggerInteraction)
{
    // Clearing comes before the direction check so that the early return also leaves a zeroed
    // record. hitInfo must point at a real record, since it is written unconditionally.
    std::memset(hitInfo, 0, sizeof(RaycastHit));
    Ray ray {};
    if (!MakeQueryRay(origin, direction, ray))
        return false;
    return OrvaneInternalCall(s_Raycast,
        "VorelEngine.Physics::Internal_Raycast_Injected(VorelEngine.Ray&,System.Single,VorelEngine.RaycastHit&,System.Int32,"
        "VorelEngine.QueryTriggerInteraction)")(&ray, maxDistance, hitInfo, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, RaycastHit* hitInfo, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return Raycast(ray.get_origin(), ray.get_direction(), hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

OrvaneArrayOf<RaycastHit>* Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
    QueryTriggerInteraction queryTriggerInteraction)
{
    Ray ray {};
    // The empty array lets callers read the length without a null check, at the cost of one
    // allocation even when no query runs.
    if (!MakeQueryRay(origin, direction, ray))
        return OrvaneNewArrayOf<RaycastHit>(0);
    return OrvaneInternalCall(s_RaycastAll,
        "VorelEngine.Physics::Internal_RaycastAll_Injected(VorelEngine.Ray&,System.Single,System.Int32,VorelEngine.QueryTriggerInteraction)")(
        &ray, maxDistance, layerMask, queryTriggerInteraction);
}

OrvaneArrayOf<RaycastHit>* Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    return RaycastAll(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, queryTriggerInteraction);
}

int32_t Physics::RaycastNonAlloc(Ray ray, OrvaneArrayOf<RaycastHit>* results, float maxDistance, int32_t layerMask,
    QueryTriggerInteraction queryTriggerInteraction)
{
    // The null check precedes the direction check, so a null array raises even when the ray is
    // unusable.
    if (results == nullptr)
        OrvaneRaiseArgumentNull("results");
    // A separate ray holds the normalised direction; on failure the results array is left
    // untouched.
    Ray unit {};
    if (!MakeQueryRay(ray.get_origin(), ray.get_direction(), unit))
        return 0;
    return OrvaneInternalCall(s_RaycastNonAlloc,
        "VorelEngine.Physics::Internal_RaycastNonAlloc_Injected(VorelEngine.Ray&,VorelEngine.RaycastHit[],System.Single,System.Int32,"
        "VorelEngine.QueryTriggerInteraction)")(&unit, results, maxDistance, layerMask, queryTriggerInteraction);
}
}

ORVANE_CLASS(VorelEngine::Physics, "VorelEngine", "Physics", kPhysicsModule, System::Object)
{
}
