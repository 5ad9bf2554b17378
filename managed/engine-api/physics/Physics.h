#pragma once
// Ray queries into the physics scene. Every form fills its omitted arguments with the engine's
// defaults (infinite distance, every layer but 2, the settings' trigger rule) and runs one of
// three cores; the single-hit and test forms allocate nothing.
#include <cstdint>
#include <limits>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/math/Ray.h"
#include "managed/engine-api/physics/RaycastHit.h"

namespace VorelEngine
{
// Whether a query reports trigger colliders.
enum QueryTriggerInteraction : int32_t
{
    kQueryTriggerUseGlobal = 0,  // follows the physics settings
    kQueryTriggerIgnore = 1,
    kQueryTriggerCollide = 2,
};

struct Physics : OrvaneObject
{
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr int32_t kDefaultRaycastLayers = -5;  // every layer except layer 2

    // Whether anything lies along the ray within maxDistance. A zero or NaN direction is false.
    static bool RaycastTest(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction queryTriggerInteraction = kQueryTriggerUseGlobal);
    static bool Raycast(Ray ray, float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction queryTriggerInteraction = kQueryTriggerUseGlobal);

    // The closest hit into *hitInfo, which is zeroed first so a false result leaves it all zero.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hitInfo, float maxDistance = kInfinity,
        int32_t layerMask = kDefaultRaycastLayers, QueryTriggerInteraction queryTriggerInteraction = kQueryTriggerUseGlobal);
    static bool Raycast(Ray ray, RaycastHit* hitInfo, float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction queryTriggerInteraction = kQueryTriggerUseGlobal);

    // Every hit in a new array; empty, never null, for a zero or NaN direction.
    static OrvaneArrayOf<RaycastHit>* RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
        int32_t layerMask = kDefaultRaycastLayers, QueryTriggerInteraction queryTriggerInteraction = kQueryTriggerUseGlobal);
    static OrvaneArrayOf<RaycastHit>* RaycastAll(Ray ray, float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction queryTriggerInteraction = kQueryTriggerUseGlobal);

    // As many hits as the caller's array holds, in no particular order, written from its start;
    // returns how many. A null array raises ArgumentNullException; a zero or NaN direction is 0.
    static int32_t RaycastNonAlloc(Ray ray, OrvaneArrayOf<RaycastHit>* results, float maxDistance = kInfinity,
        int32_t layerMask = kDefaultRaycastLayers, QueryTriggerInteraction queryTriggerInteraction = kQueryTriggerUseGlobal);
};
}
