/*
 * Narrows lists of node indices to the nodes that may cast a shadow of one light.
 * InitShadowCasterCullingContext fills a context first, and the caller then adds the light's
 * sphere or planes before running the filter that reads them. Three filters compact a list in
 * place around one shared caster rule, alone or with a sphere or frustum test.
 * CullShadowCastersByPlanes stands apart: it builds its list from an index range and works from
 * scene culling parameters, not from the context or the caster rule.
 */
#include "Runtime/Camera/Culling/ShadowCasterFilters.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Graphics/BaseRenderer.h"

namespace
{
template<class Keep>
void KeepIf(IndexList& list, const Keep& keep)
{
    // kept never runs ahead of i, so a write lands only on a slot already read. From {4, 7, 9}
    // with 7 refused the list becomes {4, 9} with size 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
    {
        const int32_t index = list.indices[i];
        if (keep(index))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

// The renderer's local box through its world matrix against every plane, without the looser
// world-aligned box.
bool IsOrientedBoxInsidePlanes(const BaseRenderer& renderer, const Plane* planes, int count)
{
    const Matrix4x4f& m = renderer.m_WorldMatrix;
    const AABB& local = renderer.m_LocalAABB;
    // The matrix columns are the local axes in world space with their scale still in them, so the
    // extents need no separate scaling.
    const Vector3f axes[3] = {
        Vector3f(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0)),
        Vector3f(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1)),
        Vector3f(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2)),
    };
    const Vector3f centre = Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3)) + axes[0] * local.m_Center.x + axes[1] * local.m_Center.y + axes[2] * local.m_Center.z;
    for (int p = 0; p < count; ++p)
    {
        const Vector3f& n = planes[p].normal;
        // Half the box's width along the normal. An unrotated box of extent 1 has radius 1 against
        // a plane facing +x: a centre 1 behind the plane is kept, 1.5 behind is refused.
        const float radius = std::fabs(Dot(n, axes[0])) * local.m_Extent.x + std::fabs(Dot(n, axes[1])) * local.m_Extent.y + std::fabs(Dot(n, axes[2])) * local.m_Extent.z;
        if (Dot(n, centre) + planes[p].distance < -radius)
            return false;
    }
    return true;
}
}

void InitShadowCasterCullingContext(ShadowCasterCullingContext& context, const CameraShadowCullInfo& cullInfo, uint32_t cullingMask, bool excludeLightmapped)
{
    // Only the address is kept, so cullInfo must outlive the context; the layer distances are
    // copied and can then differ per context.
    context.cullInfo = &cullInfo;
    std::copy(cullInfo.layerCullDistances, cullInfo.layerCullDistances + kCullingLayerCount, context.layerCullDistances);
    // With the far plane's distance term at 25 and a shadow distance of 30 the offset is -5. A
    // layer distance of 10 then gives a parallel plane with term 5, 20 nearer to the camera.
    context.farPlaneOffset = cullInfo.shadowPlanes[5].distance - cullInfo.shadowDistance;
    context.cullingMask = cullingMask;
    context.excludeLightmapped = excludeLightmapped;
}

bool IsShadowCasterCandidate(const ShadowCasterCullingContext& context, const SceneNode& node, const AABB& bounds)
{
    if ((node.flags >> kSceneNodeShadowModeShift) == 0)
        return false;
    if (context.excludeLightmapped && node.renderer != nullptr && static_cast<int16_t>(node.renderer->m_LightmapIndex) != -1)
        return false;
    // A negative layer becomes a huge unsigned value, so one comparison refuses both ends before
    // the layer serves as shift count and array index.
    const uint32_t layer = static_cast<uint32_t>(node.layer);
    if (layer >= kCullingLayerCount || (context.cullingMask & (1u << layer)) == 0)
        return false;
    const float distance = context.layerCullDistances[layer];
    if (distance == 0.0f)
        return true;
    const CameraShadowCullInfo& info = *context.cullInfo;
    // The spherical limit looks at the box centre alone, whereas the planar one below keeps a box
    // that still reaches the plane.
    if (info.layerCullSpherical)
        return SqrMagnitude(bounds.m_Center - info.position) <= distance * distance;
    const Plane layerPlane(info.shadowPlanes[5].normal, distance + context.farPlaneOffset);
    return IntersectAABBPlaneBounds(bounds, &layerPlane, 1);
}

void CullShadowCasters(IndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingContext& context)
{
    KeepIf(list, [&](int32_t index) { return IsShadowCasterCandidate(context, nodes[index], bounds[index]); });
}

void CullShadowCastersInSphere(IndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingContext& context)
{
    const float radiusSquared = context.sphereRadius * context.sphereRadius;
    KeepIf(list, [&](int32_t index) {
        // The comparison is strict: a box that just touches the sphere is dropped, and a zero
        // radius keeps nothing.
        return IsShadowCasterCandidate(context, nodes[index], bounds[index]) && AABBDistanceSquared(context.sphereCentre, bounds[index]) < radiusSquared;
    });
}

void CullSpotLightShadowCasters(IndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingContext& context)
{
    PackedPlanes packed;
    PackPlanesForSIMD(context.lightPlanes, 6, packed);
    KeepIf(list, [&](int32_t index) {
        const SceneNode& node = nodes[index];
        if (!IsShadowCasterCandidate(context, node, bounds[index]) || !IntersectAABBPackedPlanes(bounds[index], packed, 6))
            return false;
        // The world box can reach into the frustum where the turned box inside it does not, hence
        // the second test. A node without a renderer has no local box, so the first result stands.
        return node.renderer == nullptr || IsOrientedBoxInsidePlanes(*node.renderer, context.lightPlanes, 6);
    });
}

void CullShadowCastersByPlanes(IndexList& out, const SceneCullingParameters& lightParameters, const SceneNode* nodes, const AABB* bounds, int32_t begin, int32_t end)
{
    // Reset before the early return, so a reused list does not keep its former entries when there
    // are no planes.
    out.size = 0;
    if (lightParameters.cullingPlaneCount <= 0)
        return;
    // Every node of the range may be a candidate, so out.indices needs room for end - begin
    // entries.
    for (int32_t index = begin; index < end; ++index)
    {
        if (IsNodeCullingCandidate(nodes[index], lightParameters))
            out.indices[out.size++] = index;
    }
    CullNodesByLayerDistance(lightParameters, nodes, bounds, out);
    CullIndicesByPlanes(lightParameters.cullingPlanes, lightParameters.cullingPlaneCount, bounds, out);
}
