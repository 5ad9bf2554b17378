#pragma once

#include <cstdint>

#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Vector3f.h"

struct CameraShadowCullInfo;

// What decides whether a node may cast a shadow of one light into one camera's view, beside the
// light's culling planes. Built once per light; read-only while its jobs run.
struct ShadowCasterCullingContext
{
    const CameraShadowCullInfo* cullInfo = nullptr;
    float layerCullDistances[kCullingLayerCount] = {};   // per layer, 0 = no limit
    float farPlaneOffset = 0.0f;          // distance term of the far plane's parallel through the camera
    uint32_t cullingMask = 0;             // the camera's and the light's
    bool excludeLightmapped = false;      // renderers with a baked lightmap cast no real-time shadow
    Vector3f sphereCentre {0.0f, 0.0f, 0.0f};   // point lights
    float sphereRadius = 0.0f;
    Plane lightPlanes[6];                 // spot lights: the planes of the spot's frustum
};

// A context for the camera's shadow cull info, with its layer distances and no light yet.
void InitShadowCasterCullingContext(ShadowCasterCullingContext& context, const CameraShadowCullInfo& cullInfo, uint32_t cullingMask, bool excludeLightmapped);

// The node casts shadows, is not excluded as lightmapped, is in a culled layer and lies within its
// layer's shadow distance.
bool IsShadowCasterCandidate(const ShadowCasterCullingContext& context, const SceneNode& node, const AABB& bounds);

// In-place filters over an index list of nodes and their bounds; the kept indices keep their order.
void CullShadowCasters(IndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingContext& context);
// Casters whose box reaches into the point light's sphere.
void CullShadowCastersInSphere(IndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingContext& context);
// Casters whose world box and oriented box both touch the spot light's frustum.
void CullSpotLightShadowCasters(IndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingContext& context);

// Writes into out, from its start, the nodes of [begin, end) that are culling candidates of the
// light's parameters, within their layer distance and inside its planes. No planes write nothing.
void CullShadowCastersByPlanes(IndexList& out, const SceneCullingParameters& lightParameters, const SceneNode* nodes, const AABB* bounds, int32_t begin, int32_t end);
