#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKitQueries.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Dynamics/Queries/RaycastHit.h"

class Collider;
struct Quaternionf;
struct Ray;
struct Vector3f;

// Which kit shapes a query may hit: a layer mask, the trigger rule and a hit type for every shape
// that passes. A hit at distance 0 (a shape that contains the origin) is dropped.
class CastFilter : public PhysicsKit::QueryFilterCallback
{
public:
    // triggerInteraction: 0 follows the manager's m_QueriesHitTriggers, 1 ignores triggers, 2
    // hits them.
    CastFilter(PhysicsKit::QueryHitType hitType, uint32_t layerMask, int32_t triggerInteraction);

    PhysicsKit::QueryHitType preFilter(const PhysicsKit::FilterData& filterData, const PhysicsKit::Shape* shape, const PhysicsKit::RigidActor* actor,
        uint16_t& hitFlags) override;
    PhysicsKit::QueryHitType postFilter(const PhysicsKit::FilterData& filterData, const PhysicsKit::QueryHit& hit) override;

    PhysicsKit::QueryHitType hitType;
    const PhysicsKit::RigidActor* ignoredActor = nullptr;  // never hit; null here
    uint32_t layerMask;
    bool hitTriggers;
};

// The ray and shape questions of the physics API. Each first pushes pending Transform changes
// into the kit when automatic transform sync is on. Main thread only.
namespace Physics
{
// Whether anything blocks the ray within maxDistance (infinity reaches everything).
bool Query_RaycastTest(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, float maxDistance);
// The closest hit; false when there is none.
bool Raycast(const Ray& ray, RaycastHit& hit, uint32_t layerMask, int32_t triggerInteraction, float maxDistance);
// Every hit, however many, appended in the order the kit finds them.
void RaycastAll(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, float maxDistance, dynamic_array<RaycastHit>& hits);

// Receives each collider that overlaps a box.
class OverlapCallback
{
public:
    virtual ~OverlapCallback() = default;
    virtual void OnOverlap(Collider& collider, const PhysicsKit::OverlapHit& hit) = 0;
};
// Every shape overlapping the box, whatever its layer or trigger setting; the mask and trigger
// rule are kept for the caller's record only.
void OverlapBoxWithCallback(const Vector3f& centre, const Vector3f& halfExtents, const Quaternionf& rotation, uint32_t layerMask,
    int32_t triggerInteraction, OverlapCallback& callback);

// The shapes (with their actors) whose bounds meet a box, other shapes before height fields, at
// most capacity; layer mask and trigger rule as in a ray query.
struct CollectedShape
{
    PhysicsKit::Shape* shape;
    PhysicsKit::RigidActor* actor;
    int32_t index;
};
uint32_t CollectShapes(const Vector3f& centre, const Vector3f& halfExtents, uint32_t layerMask, bool dynamic, CollectedShape* output, uint32_t capacity);

// A kit shape's world bounds, each half extent grown by 1e-5.
void GetShapeWorldBounds(const PhysicsKit::Shape& shape, Vector3f& minimum, Vector3f& maximum);
// The hit's record: collider id from the shape, face -1 on primitives.
void FillRaycastHit(const PhysicsKit::RaycastHit& kitHit, RaycastHit& hit);
}
