#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

// Scene queries of the physics kit: raycasts, sweeps and overlaps against the shapes of a scene
// that carry the scene-query flag, with pre- and post-filter callbacks and hit callbacks that
// collect touching hits and the closest blocking hit.
namespace PhysicsKit
{
// What a hit should carry.
enum HitFlag : uint16_t
{
    kHitPosition = 0x1,
    kHitNormal = 0x2,
    kHitDistance = 0x4,
    kHitUV = 0x8,
    kHitMeshBothSides = 0x20,
    kHitMTD = 0x200,  // an initially overlapping sweep reports the depth as a negative distance
    kHitDefault = kHitPosition | kHitNormal | kHitDistance,
};

// Which shapes a query looks at and which callbacks it calls.
enum QueryFlag : uint16_t
{
    kQueryStatic = 0x1,
    kQueryDynamic = 0x2,
    kQueryPrefilter = 0x4,
    kQueryPostfilter = 0x8,
    kQueryAnyHit = 0x10,   // stop at the first blocking hit
    kQueryNoBlock = 0x20,  // every hit is a touch
};

enum QueryHitType : int32_t
{
    kQueryHitNone = 0,
    kQueryHitTouch = 1,
    kQueryHitBlock = 2,
};

constexpr uint32_t kNoFaceIndex = 0xFFFFFFFFu;

struct QueryHit
{
    RigidActor* actor = nullptr;
    Shape* shape = nullptr;
    uint32_t faceIndex = kNoFaceIndex;  // the triangle of a mesh; kNoFaceIndex for primitives
};

struct LocationHit : QueryHit
{
    uint16_t flags = 0;  // HitFlag bits that are valid
    Vec3 position;
    Vec3 normal;
    float distance = 0.0f;
};

struct RaycastHit : LocationHit
{
    float u = 0.0f, v = 0.0f;  // barycentric coordinates on a mesh triangle
};

struct SweepHit : LocationHit
{
};

struct OverlapHit : QueryHit
{
};

struct QueryFilterData
{
    FilterData data;
    uint16_t flags = kQueryStatic | kQueryDynamic;
};

// Decides per shape whether a query hits it. The pre-filter runs before the exact test, for
// every shape whose bounds the query reaches; the post-filter runs on every exact hit.
class QueryFilterCallback
{
public:
    virtual ~QueryFilterCallback() = default;
    virtual QueryHitType preFilter(const FilterData& filterData, const Shape* shape, const RigidActor* actor, uint16_t& hitFlags) = 0;
    virtual QueryHitType postFilter(const FilterData& filterData, const QueryHit& hit) = 0;
};

// Receives a query's hits: the closest blocking hit in block, touching hits in the touch buffer.
// When the buffer is full (and once at the end) processTouches gets its contents; it answers
// whether the query goes on. A query without a touch buffer keeps only the blocking hit.
template<class Hit>
class HitCallback
{
public:
    HitCallback(Hit* touchBuffer, uint32_t touchCapacity) : touches(touchBuffer), maxNbTouches(touchCapacity) {}
    virtual ~HitCallback() = default;
    virtual bool processTouches(const Hit* buffer, uint32_t count) = 0;
    virtual void finalizeQuery() {}

    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    Hit block;
    bool hasBlock = false;
    Hit* touches;
    uint32_t maxNbTouches;
    uint32_t nbTouches = 0;
};

// A hit callback that keeps what fits: the closest block and up to the buffer's touches.
template<class Hit, uint32_t TouchCount = 0>
class HitBuffer : public HitCallback<Hit>
{
public:
    HitBuffer() : HitCallback<Hit>(TouchCount ? m_Storage : nullptr, TouchCount) {}
    bool processTouches(const Hit*, uint32_t) override { return false; }

private:
    Hit m_Storage[TouchCount ? TouchCount : 1];
};

using RaycastBuffer = HitBuffer<RaycastHit>;
using SweepBuffer = HitBuffer<SweepHit>;
template<uint32_t TouchCount>
using OverlapBufferN = HitBuffer<OverlapHit, TouchCount>;

// Casts a ray of unit direction over distance. True when any hit was reported.
bool raycast(const Scene& scene, const Vec3& origin, const Vec3& unitDirection, float distance, HitCallback<RaycastHit>& hits,
    uint16_t hitFlags = kHitDefault, const QueryFilterData& filterData = QueryFilterData(), QueryFilterCallback* filter = nullptr);
// Sweeps a sphere from pose along unitDirection over distance against spheres and boxes; other
// geometry is not hit by sweeps.
bool sweep(const Scene& scene, const Geometry& geometry, const Pose& pose, const Vec3& unitDirection, float distance, HitCallback<SweepHit>& hits,
    uint16_t hitFlags = kHitDefault, const QueryFilterData& filterData = QueryFilterData(), QueryFilterCallback* filter = nullptr);
// Finds the shapes that overlap a sphere or box at pose. Overlaps are touches unless the filters
// say block. Spheres and boxes are tested exactly; other geometry overlaps when its bounds do.
bool overlap(const Scene& scene, const Geometry& geometry, const Pose& pose, HitCallback<OverlapHit>& hits,
    const QueryFilterData& filterData = QueryFilterData(), QueryFilterCallback* filter = nullptr);

// The shape's pose in the world: its actor's pose composed with its local pose.
Pose getGlobalPose(const Shape& shape);
// Bounds of a geometry at a pose, grown by inflation times a small margin (1 adds none).
Bounds getWorldBounds(const Geometry& geometry, const Pose& pose, float inflation = 1.0f);

// Sweeps the sphere geometry0 from pose0 along unitDirection over distance against the sphere or
// box geometry1 at pose1; false for other geometry.
// With kHitMTD an initial overlap is a hit of negative distance (the depth) whose normal is the
// penetration direction, from geometry0 into geometry1; without it, an initial overlap is a hit
// at distance 0. Other hits carry the surface normal of geometry1.
bool sweepGeometry(const Vec3& unitDirection, float distance, const Geometry& geometry0, const Pose& pose0, const Geometry& geometry1,
    const Pose& pose1, SweepHit& hit, uint16_t hitFlags = kHitDefault);
}
