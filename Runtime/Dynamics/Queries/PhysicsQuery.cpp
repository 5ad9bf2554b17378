/*
 * Runs ray, box overlap and shape collection queries on the kit scene and turns the kit's answers
 * into engine records. Filter objects do much of the work: CastFilter decides per shape what may
 * be hit, and two subclasses use the filter calls to gather results while refusing every hit. The
 * query flags decide which of the filter's two methods the kit calls, so flags and filter must be
 * chosen together. Without a scene, each query returns false, zero or nothing.
 */
#include "Runtime/Dynamics/Queries/PhysicsQuery.h"

#include <cfloat>
#include <cmath>

#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Geometry/Ray.h"

namespace
{
constexpr uint32_t kTouchBufferSize = 128;

// Pending Transform changes reach the kit before it is asked anything.
PhysicsKit::Scene* PrepareQuery()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->SyncTransformsIfAutoSync();
    return GetKitScene();
}

float KitDistance(float maxDistance)
{
    // The kit is given the largest finite float in place of infinity. Negative and NaN distances
    // pass through unchanged, and the kit finds nothing for them.
    return maxDistance == INFINITY ? FLT_MAX : maxDistance;
}

// Appends every kit hit it is handed and always asks for more.
class RaycastCallback : public PhysicsKit::HitCallback<PhysicsKit::RaycastHit>
{
public:
    // The base is constructed before m_Buffer exists, so it first gets a null buffer with the
    // final size. The body then allocates the storage and points touches at it.
    explicit RaycastCallback(dynamic_array<RaycastHit>& results)
        : PhysicsKit::HitCallback<PhysicsKit::RaycastHit>(nullptr, kTouchBufferSize)
        , m_Buffer(kMemTempAlloc)
        , m_Results(results)
    {
        m_Buffer.resize_uninitialized(kTouchBufferSize);
        touches = m_Buffer.data();
        m_Results.reserve(m_Results.size() + kTouchBufferSize);
    }
    // The kit calls this once per filled batch and reuses the buffer, so each hit is converted
    // into m_Results straight away. The buffer size limits a batch, not the total.
    bool processTouches(const PhysicsKit::RaycastHit* hits, uint32_t count) override
    {
        m_Results.reserve(m_Results.size() + count);
        for (uint32_t i = 0; i < count; ++i)
        {
            m_Results.push_back(RaycastHit());
            Physics::FillRaycastHit(hits[i], m_Results.back());
        }
        return true;
    }

private:
    dynamic_array<PhysicsKit::RaycastHit> m_Buffer;
    dynamic_array<RaycastHit>& m_Results;
};

// Hands each overlapping collider to the user callback and keeps nothing.
class PostFilteredUserCollector : public CastFilter
{
public:
    PostFilteredUserCollector(uint32_t layerMask, int32_t triggerInteraction, Physics::OverlapCallback& callback)
        : CastFilter(PhysicsKit::kQueryHitTouch, layerMask, triggerInteraction)
        , m_Callback(callback)
    {
    }
    // Replaces the base rule on zero distance, which is meant for rays. The cast to OverlapHit
    // holds only while this filter is used with overlap queries. The user callback runs in the
    // middle of the kit's query.
    PhysicsKit::QueryHitType postFilter(const PhysicsKit::FilterData&, const PhysicsKit::QueryHit& hit) override
    {
        if (Collider* collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr)
            m_Callback.OnOverlap(*collider, static_cast<const PhysicsKit::OverlapHit&>(hit));
        return PhysicsKit::kQueryHitNone;
    }

private:
    Physics::OverlapCallback& m_Callback;
};

// Records the shapes whose bounds meet the box, height fields apart, and hits none of them.
class CollectBroadphaseTerrain : public CastFilter
{
public:
    CollectBroadphaseTerrain(uint32_t layerMask, Physics::CollectedShape* output, uint32_t capacity)
        : CastFilter(PhysicsKit::kQueryHitTouch, layerMask, 0)
        , heightFields(kMemTempAlloc)
        , others(output)
        , capacity(capacity)
    {
    }
    PhysicsKit::QueryHitType preFilter(const PhysicsKit::FilterData& filterData, const PhysicsKit::Shape* shape, const PhysicsKit::RigidActor* actor,
        uint16_t& hitFlags) override
    {
        // The base rules apply first: layer, ignored pairs, detection switched off, and triggers
        // by the manager's setting, since the constructor passes interaction 0.
        if (CastFilter::preFilter(filterData, shape, actor, hitFlags) == PhysicsKit::kQueryHitNone)
            return PhysicsKit::kQueryHitNone;
        const Physics::CollectedShape entry { const_cast<PhysicsKit::Shape*>(shape), const_cast<PhysicsKit::RigidActor*>(actor), -1 };
        // Height fields wait in their own list so that they cannot take places from other shapes.
        // Each list is capped at capacity by itself; CollectShapes applies the joint limit when it
        // merges them.
        if (shape->getGeometry().type == PhysicsKit::kGeometryHeightField)
        {
            if (heightFields.size() < capacity)
                heightFields.push_back(entry);
        }
        else if (otherCount < capacity)
            others[otherCount++] = entry;
        // Refusing the shape here ends its processing before the exact geometry test, so bounds
        // alone decide what is collected.
        return PhysicsKit::kQueryHitNone;
    }

    dynamic_array<Physics::CollectedShape> heightFields;
    Physics::CollectedShape* others;
    uint32_t otherCount = 0;
    uint32_t capacity;
};
}

CastFilter::CastFilter(PhysicsKit::QueryHitType type, uint32_t mask, int32_t triggerInteraction)
    : hitType(type)
    , layerMask(mask)
{
    if (triggerInteraction == 1)
        hitTriggers = false;
    else if (triggerInteraction == 2)
        hitTriggers = true;
    else
    {
        // Values other than 1 and 2 follow the manager, read once when the filter is built.
        // Without a manager, triggers are hit.
        const PhysicsManager* manager = GetPhysicsManager();
        hitTriggers = manager == nullptr || manager->GetQueriesHitTriggers();
    }
}

PhysicsKit::QueryHitType CastFilter::preFilter(const PhysicsKit::FilterData& filterData, const PhysicsKit::Shape* shape, const PhysicsKit::RigidActor* actor,
    uint16_t&)
{
    if (actor == ignoredActor)
        return PhysicsKit::kQueryHitNone;
    if (!hitTriggers && (shape->getFlags() & PhysicsKit::kShapeTrigger))
        return PhysicsKit::kQueryHitNone;
    // The type test must come before the cast, because only a dynamic actor's userData is read as
    // a Rigidbody.
    if (actor->getType() == PhysicsKit::kActorRigidDynamic && actor->userData != nullptr && !static_cast<const Rigidbody*>(actor->userData)->GetDetectCollisions())
        return PhysicsKit::kQueryHitNone;
    const PhysicsKit::FilterData words = shape->getSimulationFilterData();
    if (PhysicsManager::IsCollisionIgnored(filterData, words))
        return PhysicsKit::kQueryHitNone;
    // The low five bits of word0 are the shape's layer, which also keeps the shift below 32. With
    // mask 0xFFFFFFFB a shape on layer 2 shifts to a clear bit and is refused, while layer 9
    // passes.
    return (layerMask >> (words.word0 & 31)) & 1 ? hitType : PhysicsKit::kQueryHitNone;
}

PhysicsKit::QueryHitType CastFilter::postFilter(const PhysicsKit::FilterData&, const PhysicsKit::QueryHit& hit)
{
    // The cast needs a hit that carries a distance, so overlap queries must either override this
    // method or leave out the postfilter flag.
    return static_cast<const PhysicsKit::LocationHit&>(hit).distance == 0.0f ? PhysicsKit::kQueryHitNone : hitType;
}

namespace Physics
{
void FillRaycastHit(const PhysicsKit::RaycastHit& kitHit, RaycastHit& hit)
{
    hit.point = FromKit(kitHit.position);
    hit.normal = FromKit(kitHit.normal);
    hit.distance = kitHit.distance;
    hit.uv = Vector2f(kitHit.u, kitHit.v);
    const Collider* collider = kitHit.shape != nullptr ? static_cast<const Collider*>(kitHit.shape->userData) : nullptr;
    // Zero stands for a shape without a collider, and PhysXRaycast::GetGameObject turns it into
    // null.
    hit.colliderInstanceID = collider != nullptr ? collider->GetInstanceID() : 0;
    // Meshes are not remapped: the kit's triangle order is the mesh's.
    const bool mesh = kitHit.shape != nullptr && kitHit.shape->getGeometry().type == PhysicsKit::kGeometryTriangleMesh;
    hit.faceID = mesh ? int32_t(kitHit.faceIndex) : -1;
}

bool Query_RaycastTest(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, float maxDistance)
{
    PhysicsKit::Scene* scene = PrepareQuery();
    if (scene == nullptr)
        return false;
    CastFilter filter(PhysicsKit::kQueryHitBlock, layerMask, triggerInteraction);
    PhysicsKit::QueryFilterData data;
    data.flags = PhysicsKit::kQueryStatic | PhysicsKit::kQueryDynamic | PhysicsKit::kQueryPrefilter | PhysicsKit::kQueryPostfilter | PhysicsKit::kQueryAnyHit;
    PhysicsKit::RaycastBuffer hits;
    // Any hit will do, so the kit may stop at the first one it accepts. The distance is still
    // requested because postFilter reads it.
    PhysicsKit::raycast(*scene, ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), hits, PhysicsKit::kHitDistance, data, &filter);
    return hits.hasBlock;
}

namespace
{
uint16_t RayHitFlags()
{
    uint16_t flags = PhysicsKit::kHitPosition | PhysicsKit::kHitNormal | PhysicsKit::kHitDistance | PhysicsKit::kHitUV;
    const PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr && manager->GetQueriesHitBackfaces())
        flags |= PhysicsKit::kHitMeshBothSides;
    return flags;
}

PhysicsKit::QueryFilterData RayFilterData()
{
    PhysicsKit::QueryFilterData data;
    data.flags = PhysicsKit::kQueryStatic | PhysicsKit::kQueryDynamic | PhysicsKit::kQueryPrefilter | PhysicsKit::kQueryPostfilter;
    return data;
}
}

// Blocking hits make the kit keep only the closest. When nothing is hit, the function returns
// before filling, so the caller's hit keeps its old contents.
bool Raycast(const Ray& ray, RaycastHit& hit, uint32_t layerMask, int32_t triggerInteraction, float maxDistance)
{
    PhysicsKit::Scene* scene = PrepareQuery();
    if (scene == nullptr)
        return false;
    CastFilter filter(PhysicsKit::kQueryHitBlock, layerMask, triggerInteraction);
    PhysicsKit::RaycastBuffer hits;
    PhysicsKit::raycast(*scene, ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), hits, RayHitFlags(), RayFilterData(), &filter);
    if (!hits.hasBlock)
        return false;
    FillRaycastHit(hits.block, hit);
    return true;
}

void RaycastAll(const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, float maxDistance, dynamic_array<RaycastHit>& hits)
{
    PhysicsKit::Scene* scene = PrepareQuery();
    if (scene == nullptr)
        return;
    // Touching hits do not cut the ray short, so shapes behind the first one are reported as well.
    CastFilter filter(PhysicsKit::kQueryHitTouch, layerMask, triggerInteraction);
    RaycastCallback callback(hits);
    PhysicsKit::raycast(*scene, ToKit(ray.origin), ToKit(ray.direction), KitDistance(maxDistance), callback, RayHitFlags(), RayFilterData(), &filter);
}

void OverlapBoxWithCallback(const Vector3f& centre, const Vector3f& halfExtents, const Quaternionf& rotation, uint32_t layerMask,
    int32_t triggerInteraction, OverlapCallback& callback)
{
    PhysicsKit::Scene* scene = PrepareQuery();
    if (scene == nullptr)
        return;
    PostFilteredUserCollector collector(layerMask, triggerInteraction, callback);
    PhysicsKit::QueryFilterData data;
    data.flags = PhysicsKit::kQueryStatic | PhysicsKit::kQueryDynamic | PhysicsKit::kQueryPostfilter;
    // One slot is enough: the collector refuses every hit, so none is stored here.
    PhysicsKit::OverlapBufferN<1> hits;
    const PhysicsKit::Pose pose { ToKit(centre), { rotation.x, rotation.y, rotation.z, rotation.w } };
    PhysicsKit::overlap(*scene, PhysicsKit::BoxGeometry(ToKit(halfExtents)), pose, hits, data, &collector);
}

uint32_t CollectShapes(const Vector3f& centre, const Vector3f& halfExtents, uint32_t layerMask, bool dynamic, CollectedShape* output, uint32_t capacity)
{
    // Takes the scene directly, without the transform sync of PrepareQuery, so shapes are found
    // where the kit has them now.
    PhysicsKit::Scene* scene = GetKitScene();
    if (scene == nullptr || capacity == 0)
        return 0;
    CollectBroadphaseTerrain collector(layerMask, output, capacity);
    PhysicsKit::QueryFilterData data;
    data.flags = PhysicsKit::kQueryStatic | PhysicsKit::kQueryPrefilter | (dynamic ? PhysicsKit::kQueryDynamic : 0);
    PhysicsKit::OverlapBufferN<1> hits;
    PhysicsKit::overlap(*scene, PhysicsKit::BoxGeometry(ToKit(halfExtents)), { ToKit(centre), {} }, hits, data, &collector);
    uint32_t count = collector.otherCount;
    // Height fields fill only what is left. With capacity 4, three other shapes and two height
    // fields, the second height field is dropped.
    for (size_t i = 0; i < collector.heightFields.size() && count < capacity; ++i)
        output[count++] = collector.heightFields[i];
    return count;
}

void GetShapeWorldBounds(const PhysicsKit::Shape& shape, Vector3f& minimum, Vector3f& maximum)
{
    const PhysicsKit::Bounds bounds = PhysicsKit::getWorldBounds(shape.getGeometry(), PhysicsKit::getGlobalPose(shape), 1.0f);
    // Gives even a flat shape some thickness: a side at 0.5 moves out to 0.50001 and one at -0.5
    // to -0.50001.
    const Vector3f margin(1e-5f, 1e-5f, 1e-5f);
    minimum = FromKit(bounds.minimum) - margin;
    maximum = FromKit(bounds.maximum) + margin;
}
}
