#pragma once

#include <cstdint>

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4f.h"

struct LODDataSet;
struct SceneNode;

enum : int32_t
{
    kMaxCullingPlanes = 10,
    kCullingLayerCount = 32,
    kMinNodesPerCullingJob = 256,
};

// The renderer lists a camera culls, in this order.
enum RendererListIndex : int32_t
{
    kRendererListStatic = 0,              // static occlusion renderers (none without occlusion data)
    kRendererListDynamic = 1,             // the renderer scene's dynamic nodes
    kRendererListSceneIntermediate = 2,
    kRendererListCameraIntermediate = 3,
    kRendererListTerrain = 4,
    kRendererListCount = 5,
};

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,     // per layer, a plane parallel to the far plane
    kLayerCullSpherical = 2,  // per layer, a distance from the camera; 0 = no limit
};

// Nodes and their world bounds, index for index.
struct CullingRendererList
{
    const AABB* bounds;
    const SceneNode* nodes;
    int64_t count;
};

// Node indices in ascending order; filters shorten it in place.
struct IndexList
{
    int32_t* indices;
    int32_t size;
    int32_t capacity;
};

// Runs on worker threads over one job's kept indices and may shorten the list; must be
// thread-safe.
typedef void (*SceneCullFilter)(const SceneNode* nodes, const AABB* bounds, IndexList& list, void* userData);

// What one camera's culling reads. The camera fills it and keeps it alive until the culling
// fence has completed.
struct SceneCullingParameters
{
    Plane cullingPlanes[kMaxCullingPlanes];   // normals into the visible volume; 5 is the far plane
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;       // bit l: layer l may be visible
    uint64_t sceneCullingMask = 0x8000000000000000ull;
    // Spherical mode: the largest distance per layer (0 = no limit). Planar mode: the distance
    // term of a plane with the far plane's normal.
    float layerCullDistances[kCullingLayerCount] = {};
    int32_t layerCullMode = kLayerCullNone;
    Matrix4x4f worldToClip = Matrix4x4f::identity;
    Vector3f position = Vector3f::zero;
    CullingRendererList rendererLists[kRendererListCount] = {};
    const LODDataSet* lodDataSets = nullptr;  // indexed by a node's lodDataIndex; null: no LOD selection
    // The static occlusion module's data; never present in this system, so always null.
    const void* occlusionData = nullptr;
    SceneCullFilter cullFilter = nullptr;
    void* cullFilterUserData = nullptr;
};

// One index list per renderer list with room for the whole list, in "TempJobAlloc" memory.
void CreateVisibleIndexLists(const SceneCullingParameters& parameters, IndexList lists[kRendererListCount]);
void DestroyVisibleIndexLists(IndexList lists[kRendererListCount]);

// Schedules one job group per non-empty renderer list (at least kMinNodesPerCullingJob nodes per
// job, at most 16 jobs), all after the dependency, and returns one fence for all. The jobs of a
// list share it in chunks claimed in turn, so the result does not depend on which thread culls
// what. When the fence completes, list j holds the visible indices of renderer list j in
// ascending order.
void ScheduleSceneCullingJobs(JobFence& fence, const JobFence& dependency, const SceneCullingParameters& parameters, IndexList lists[kRendererListCount]);

// A node may be visible at all: its layer is in the culling mask, its scene mask meets the
// camera's, it has a renderer, it is not waiting for removal and its LOD level is active.
bool IsNodeCullingCandidate(const SceneNode& node, const SceneCullingParameters& parameters);
// Keeps the indices whose bounds are on the kept side of every culling plane.
void CullNodesByFrustum(const SceneCullingParameters& parameters, const AABB* bounds, IndexList& list);
// The same against the first count (at most 10) of the given planes; no planes keep everything.
void CullIndicesByPlanes(const Plane* planes, int32_t count, const AABB* bounds, IndexList& list);
// Keeps the indices within their layer's cull distance.
void CullNodesByLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds, IndexList& list);
bool IsWithinLayerCullDistance(const SceneCullingParameters& parameters, const SceneNode& node, const AABB& bounds);

// The union of the listed boxes; min +infinity and max -infinity for an empty list.
MinMaxAABB CalculateCasterBounds(const AABB* bounds, const IndexList& list);
