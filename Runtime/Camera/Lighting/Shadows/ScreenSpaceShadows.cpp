/*
 * Turns a cascaded shadow map into a mask the size of the view. SetCascadeShaderConstants uploads
 * the cascade matrices and splits, and ShadowedViewportAreas bounds the parts of the viewport that
 * the casters' shadows can reach. CollectScreenSpaceShadows draws those polygons with a pass
 * chosen for the light and camera, then releases the shadow map. The keywords in the shared pass
 * context carry the state between steps: depth shadows while the mask is drawn, screen shadows for
 * what is drawn afterwards.
 */
#include "Runtime/Camera/Lighting/Shadows/ScreenSpaceShadows.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/Camera/Lighting/LightEvents.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Utilities/LogOnce.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Holds three matrix slots for up to four cascades, since SetCascadeShaderConstants uploads the
// second to fourth and leaves the first one's matrix alone.
struct CascadeConstantSlots
{
    int32_t worldToShadow[3];
    int32_t splitsNear;
    int32_t splitsFar;
    int32_t splitSpheres[4];
    int32_t splitSquaredRadii;
    int32_t cascadeScales;
};

const CascadeConstantSlots& GetCascadeConstantSlots()
{
    // The names are looked up once, on the first call, and the indices are reused from then on.
    static const CascadeConstantSlots slots {
        {GetBuiltinMatrixIndex("vorel_WorldToShadow1"), GetBuiltinMatrixIndex("vorel_WorldToShadow2"), GetBuiltinMatrixIndex("vorel_WorldToShadow3")},
        GetBuiltinVectorIndex("_LightSplitsNear"),
        GetBuiltinVectorIndex("_LightSplitsFar"),
        {GetBuiltinVectorIndex("vorel_ShadowSplitSpheres0"), GetBuiltinVectorIndex("vorel_ShadowSplitSpheres1"), GetBuiltinVectorIndex("vorel_ShadowSplitSpheres2"), GetBuiltinVectorIndex("vorel_ShadowSplitSpheres3")},
        GetBuiltinVectorIndex("vorel_ShadowSplitSqRadii"),
        GetBuiltinVectorIndex("vorel_ShadowCascadeScales"),
    };
    return slots;
}

// These values belong to separate parameters: kSoftShadows is compared with the shadow type and
// kStableFit with the projection mode, so they must not be mixed.
enum : int32_t
{
    kMaskFormat = 0,              // four 8-bit channels
    kSoftShadows = 2,
    kStableFit = 1,
    // Must match what DrawCollectPolygon sends for each vertex: a position and texture coordinates
    // 0 and 1.
    kQuadChannels = 1 | (1 << 4) | (1 << 5),   // position and two texture coordinates
};

// Built once per process; a destroyed material reads back as null.
PPtr<Material>& CollectMaterialSlot()
{
    static PPtr<Material> s_Material;
    return s_Material;
}

Material* GetCollectMaterial()
{
    GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
    if (!setting.IsEnabled())
        return nullptr;
    Material* material = CollectMaterialSlot();
    const bool current = GetBuiltinShaderMaterial(setting, material, 1);
    // The slot is written before the result is looked at, so the pointer is kept for the next call
    // even when this one returns null.
    CollectMaterialSlot() = PPtr<Material>(material);
    return current ? material : nullptr;
}

// True only for an explicitly set projection whose last row differs from (0, 0, 0, 1). The usual
// perspective row (0, 0, -1, 0) gives true, an orthographic matrix false.
bool IsInverseProjection(const Camera& camera)
{
    if (camera.GetProjectionMatrixMode() != Camera::kProjectionExplicit)
        return false;
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    return !(projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f && projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f);
}

bool CollectsSoftShadows(int32_t shadowType)
{
    const BuildSettings* build = GetBuildSettings();
    const QualitySetting& quality = GetCurrentQualityLevel();
    // Missing build settings count as allowing soft shadows, so only the quality level and the
    // device can then rule them out.
    const bool allowed = IsShadowSoftFilterAllowed(build == nullptr || build->hasShadows, build == nullptr || build->hasSoftShadows, quality.shadows, quality.shadowDistance);
    return allowed && shadowType == kSoftShadows && DeviceFiltersSoftShadows();
}

// Gives the first pass whose tag matches, or -1, which ChooseScreenSpaceShadowPass uses to try a
// plainer filter.
int32_t FindPassWithFilter(const Tintrix::SubShader& subShader, const char* filter)
{
    static const ShaderTagID s_FilterTag = ShaderTagID::Intern("ShadowmapFilter");
    const ShaderTagID value = ShaderTagID::Intern(filter);
    for (int32_t pass = 0; pass < subShader.GetPassCount(); ++pass)
    {
        if (subShader.GetPass(pass)->m_Tags.Find(s_FilterTag) == value)
            return pass;
    }
    return -1;
}

void RunMaskEvent(SharedLightData& light, LightEvent event, ShaderPassContext& context)
{
    // Light events take a node queue, but the mask has no render nodes of its own, so an empty
    // temporary one is passed.
    RenderNodeQueue noNodes(kMemTempAlloc);
    ExecuteLightEvent(light, event, -1, context, &noNodes);
}

// The camera's far-plane corners in view space with z in front of the camera, in quad order.
void GetFarPlaneCorners(const Camera& camera, Vector3f corners[4])
{
    // This order is the one the corner weights in DrawCollectPolygon expect; changing one without
    // the other would twist the rays.
    const Vector2f viewport[4] = {Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 1.0f)};
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f world = camera.ViewportToWorldPoint(Vector3f(viewport[i].x, viewport[i].y, camera.GetFar()));
        Vector3f view;
        TransformPointsStrided(worldToCamera, &world, sizeof(Vector3f), &view, sizeof(Vector3f), 1);
        // View space looks down -z, so the sign is turned to make the depth positive in front of
        // the camera.
        corners[i] = Vector3f(view.x, view.y, -view.z);
    }
}

// The convex polygon as a fan of triangles, each vertex with its far-plane point, which is
// bilinear in the viewport.
void DrawCollectPolygon(GfxDevice& device, const Vector3f corners[4], const ViewportPolygon& polygon)
{
    // Fewer than three points enclose nothing, and ConvexHull can return such a polygon when its
    // points coincide or lie on a line.
    if (polygon.count < 3)
        return;
    device.ImmediateBegin(kPrimitiveTriangles, kQuadChannels);
    // Four points give the triangles 0, 1, 2 and 0, 2, 3. The fan covers the polygon exactly only
    // because it is convex.
    for (int32_t triangle = 1; triangle + 1 < polygon.count; ++triangle)
    {
        const int32_t vertices[3] = {0, triangle, triangle + 1};
        for (int32_t vertex : vertices)
        {
            const float x = polygon.points[vertex].x, y = polygon.points[vertex].y;
            // The weights add up to 1: at (0.25, 0.5) they are 0.375, 0.125, 0.125 and 0.375.
            // Polygons are not clipped to the viewport, so x and y may lie outside 0 to 1, where
            // the same formula extends the far plane.
            const Vector3f ray = corners[0] * ((1.0f - x) * (1.0f - y)) + corners[1] * (x * (1.0f - y)) + corners[2] * (x * y) + corners[3] * ((1.0f - x) * y);
            device.ImmediateTexCoord(0, x, y, 0.0f);
            device.ImmediateTexCoord(1, ray.x, ray.y, ray.z);
            // The depth of 0.1 lies within the -1 to 100 range given to the orthographic
            // projection.
            device.ImmediateVertex(x, y, 0.1f);
        }
    }
    device.ImmediateEnd();
}

// The box's corner: bit 0 of the index picks the largest x, bit 1 y, bit 2 z.
Vector3f BoxCorner(const MinMaxAABB& box, int corner)
{
    // Index 5, binary 101, is the corner with the largest x, the smallest y and the largest z.
    return Vector3f((corner & 1) != 0 ? box.m_Max.x : box.m_Min.x, (corner & 2) != 0 ? box.m_Max.y : box.m_Min.y, (corner & 4) != 0 ? box.m_Max.z : box.m_Min.z);
}

// The axis along which the caster's box, moving along direction, has soonest left the receivers'
// box: the distance to that axis's far side bounds how far each point may go and still be in the
// box, and is linear in the point, so that the prism the corners sweep holds every point's sweep.
// -1 when the direction is nil.
int SweepAxis(const MinMaxAABB& caster, const Vector3f& direction, const MinMaxAABB& receivers)
{
    int best = -1;
    float shortest = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis)
    {
        // An axis the direction hardly moves along would give a huge or undefined sweep, so it
        // cannot be the one left first.
        if (std::abs(direction[axis]) < 1e-4f)
            continue;
        const float far = direction[axis] > 0.0f ? receivers.m_Max[axis] : receivers.m_Min[axis];
        // Measured from the trailing face, since the box has left only when its last point has. A
        // caster from 0 to 2 moving at 0.5 along x leaves receivers that end at 10 after (10 - 0)
        // / 0.5 = 20.
        const float from = direction[axis] > 0.0f ? caster.m_Min[axis] : caster.m_Max[axis];
        const float sweep = (far - from) / direction[axis];
        if (sweep < shortest)
            shortest = sweep, best = axis;
    }
    return best;
}

// The point in the viewport (0 to 1 on both axes); false when it lies at or behind the camera's
// plane.
bool ProjectToViewport(const Matrix4x4f& worldToClip, const Vector3f& point, Vector2f& projected)
{
    const float w = worldToClip.Get(3, 0) * point.x + worldToClip.Get(3, 1) * point.y + worldToClip.Get(3, 2) * point.z + worldToClip.Get(3, 3);
    // Dividing by a w near zero would overflow, and a negative one would mirror the point to the
    // wrong side of the view.
    if (w <= 1e-4f)
        return false;
    // Clip coordinates run from -w to w, so -w lands on 0 and w on 1.
    projected.x = 0.5f + 0.5f * (worldToClip.Get(0, 0) * point.x + worldToClip.Get(0, 1) * point.y + worldToClip.Get(0, 2) * point.z + worldToClip.Get(0, 3)) / w;
    projected.y = 0.5f + 0.5f * (worldToClip.Get(1, 0) * point.x + worldToClip.Get(1, 1) * point.y + worldToClip.Get(1, 2) * point.z + worldToClip.Get(1, 3)) / w;
    return true;
}

// Twice the signed area of the triangle, positive when origin, a and b turn counter-clockwise and
// zero when they lie on a line.
float Cross(const Vector2f& origin, const Vector2f& a, const Vector2f& b)
{
    return (a.x - origin.x) * (b.y - origin.y) - (a.y - origin.y) * (b.x - origin.x);
}

// The convex hull of the points, counter-clockwise (the monotone chain); the points are sorted.
ViewportPolygon ConvexHull(Vector2f* points, int32_t count)
{
    // Sorts the caller's array in place, by x and then y; the chain below depends on that order.
    std::sort(points, points + count, [](const Vector2f& a, const Vector2f& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // MergePolygons passes up to 2 x kMaxPoints points and each of the two chains adds a point at
    // most once, which bounds the size needed.
    Vector2f hull[4 * ViewportPolygon::kMaxPoints + 2];
    int32_t size = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Zero is included so that repeated points and points along an edge are dropped, leaving
        // only true corners.
        while (size >= 2 && Cross(hull[size - 2], hull[size - 1], points[i]) <= 0.0f)
            --size;
        hull[size++] = points[i];
    }
    // Walks back for the upper chain, starting at the second-last point because the last is
    // already on the hull. The lower limit stops this pass from removing points of the finished
    // first chain.
    for (int32_t i = count - 2, lower = size + 1; i >= 0; --i)
    {
        while (size >= lower && Cross(hull[size - 2], hull[size - 1], points[i]) <= 0.0f)
            --size;
        hull[size++] = points[i];
    }
    ViewportPolygon polygon;
    // The second chain ends on the starting point, so the last entry is a repeat and is left out.
    // The cap can cut off corners, which is why MergePolygons treats a full polygon as having too
    // many.
    polygon.count = std::min(std::max(size - 1, 0), ViewportPolygon::kMaxPoints);
    std::copy_n(hull, polygon.count, polygon.points);
    return polygon;
}

// The world size of one shadow-map unit along x, never zero.
float ShadowScale(const Matrix4x4f& worldToShadow)
{
    // The small term keeps the ratios in SetCascadeShaderConstants finite when the matrix has a
    // zero first column.
    return Magnitude(Vector3f(worldToShadow.Get(0, 0), worldToShadow.Get(1, 0), worldToShadow.Get(2, 0))) + 0.000001f;
}

float PolygonArea(const ViewportPolygon& polygon)
{
    float twice = 0.0f;
    // The shoelace sum: the remainder wraps the last point back to the first, and the absolute
    // value below makes the winding irrelevant.
    for (int32_t i = 0; i < polygon.count; ++i)
        twice += Cross(Vector2f(0.0f, 0.0f), polygon.points[i], polygon.points[(i + 1) % polygon.count]);
    return 0.5f * std::abs(twice);
}

// The hull of both polygons; their bounding rectangle when the hull has too many points.
ViewportPolygon MergePolygons(const ViewportPolygon& a, const ViewportPolygon& b)
{
    Vector2f points[2 * ViewportPolygon::kMaxPoints];
    std::copy_n(a.points, a.count, points);
    std::copy_n(b.points, b.count, points + a.count);
    const int32_t count = a.count + b.count;
    ViewportPolygon hull = ConvexHull(points, count);
    // A hull with exactly kMaxPoints may have been cut short by ConvexHull, so only a smaller
    // count proves that it is complete.
    if (hull.count <= ViewportPolygon::kMaxPoints - 1)
        return hull;
    Vector2f low = points[0], high = points[0];
    for (int32_t i = 1; i < count; ++i)
    {
        low.x = std::min(low.x, points[i].x), low.y = std::min(low.y, points[i].y);
        high.x = std::max(high.x, points[i].x), high.y = std::max(high.y, points[i].y);
    }
    // The rectangle can be larger than the hull, but it still holds both polygons, so no shadowed
    // pixel is lost.
    hull.count = 4;
    hull.points[0] = low, hull.points[1] = Vector2f(high.x, low.y), hull.points[2] = high, hull.points[3] = Vector2f(low.x, high.y);
    return hull;
}

// Merges every two polygons whose hull covers no more than the two do apart, until none do.
void MergeOverlappingPolygons(dynamic_array<ViewportPolygon>& polygons)
{
    // The search starts again after each merge, because the grown polygon may now combine with one
    // that was passed over. It ends since every merge leaves one polygon fewer.
    for (bool merged = true; merged;)
    {
        merged = false;
        for (size_t i = 0; i < polygons.size() && !merged; ++i)
        {
            for (size_t j = i + 1; j < polygons.size() && !merged; ++j)
            {
                const ViewportPolygon both = MergePolygons(polygons[i], polygons[j]);
                // Squares of side 0.4 that overlap by half have a hull of 0.24 against 0.32 apart,
                // so they merge and the shared part is not drawn twice. Two that touch only at a
                // corner have a hull of 0.48 and stay apart.
                if (PolygonArea(both) <= PolygonArea(polygons[i]) + PolygonArea(polygons[j]))
                {
                    polygons[i] = both;
                    polygons.erase(polygons.begin() + j);
                    merged = true;
                }
            }
        }
    }
}

ViewportPolygon WholeViewportPolygon()
{
    ViewportPolygon polygon;
    polygon.count = 4;
    polygon.points[0] = Vector2f(0.0f, 0.0f), polygon.points[1] = Vector2f(1.0f, 0.0f);
    polygon.points[2] = Vector2f(1.0f, 1.0f), polygon.points[3] = Vector2f(0.0f, 1.0f);
    return polygon;
}
}

void SetCascadeShaderConstants(GfxDevice& device, const ShadowMapResult& shadowMap, ShaderPassContext& context)
{
    const CascadeConstantSlots& slots = GetCascadeConstantSlots();
    // Cascade 0 is skipped, so slot i receives the matrix of cascade i + 1.
    for (int i = 0; i < 3; ++i)
        device.SetBuiltinMatrix(slots.worldToShadow[i], shadowMap.worldToShadow[i + 1]);
    const Vector4f& near = shadowMap.splitDistances;
    device.SetBuiltinVector(slots.splitsNear, near);
    // Each cascade ends where the next begins: starts of 0, 5, 12 and 20 with a last distance of
    // 30 give ends of 5, 12, 20 and 30.
    device.SetBuiltinVector(slots.splitsFar, Vector4f(near.y, near.z, near.w, shadowMap.lastSplitDistance));
    const Vector4f* spheres = shadowMap.splitSpheres;
    for (int i = 0; i < 4; ++i)
        device.SetBuiltinVector(slots.splitSpheres[i], spheres[i]);
    device.SetBuiltinVector(slots.splitSquaredRadii, Vector4f(spheres[0].w, spheres[1].w, spheres[2].w, spheres[3].w));
    // Past the cascade count the matrices map nowhere and the ratios grow large; shaders never
    // select those cascades.
    const float scale0 = ShadowScale(shadowMap.worldToShadow[0]);
    // Each entry is the first cascade's scale over that cascade's own, so the first is 1 by
    // definition.
    device.SetBuiltinVector(slots.cascadeScales, Vector4f(1.0f, scale0 / ShadowScale(shadowMap.worldToShadow[1]), scale0 / ShadowScale(shadowMap.worldToShadow[2]), scale0 / ShadowScale(shadowMap.worldToShadow[3])));
    context.keywords.Set(kShaderKeywordShadowsSingleCascade, shadowMap.cascadeCount < 2);
}

// Each caster's box is grown by the margin and swept along the light until it has left the grown
// receivers' box; the hull of the projected corners, before and after the sweep, bounds its shadow
// on screen. Without casters in view the result is empty, and passing a count of zero to
// CollectScreenSpaceShadows leaves the mask as cleared.
void ShadowedViewportAreas(const Matrix4x4f& worldToClip, const Vector3f& lightDirection, const MinMaxAABB& receivers, const MinMaxAABB* casters,
    size_t casterCount, float margin, dynamic_array<ViewportPolygon>& areas)
{
    areas.clear();
    const Vector3f grow(margin, margin, margin);
    const MinMaxAABB reach(receivers.m_Min - grow, receivers.m_Max + grow);
    for (size_t i = 0; i < casterCount; ++i)
    {
        const MinMaxAABB caster(casters[i].m_Min - grow, casters[i].m_Max + grow);
        const int axis = SweepAxis(caster, lightDirection, reach);
        Vector2f points[16];
        // A direction with no usable axis gives no sweep, so it takes the same route as a corner
        // that cannot be projected.
        bool inFront = axis >= 0;
        for (int corner = 0; corner < 8 && inFront; ++corner)
        {
            const Vector3f point = BoxCorner(caster, corner);
            const float far = lightDirection[axis] > 0.0f ? reach.m_Max[axis] : reach.m_Min[axis];
            // With the far side at 10 and a direction of 0.5, a corner at 4 travels 12. One at 12
            // is already past and would get -4, so it is held at 0 instead of moving towards the
            // light.
            const float sweep = std::max((far - point[axis]) / lightDirection[axis], 0.0f);
            // Every corner fills two neighbouring entries, its start and its swept end, so all 16
            // are set once the loop completes.
            inFront = ProjectToViewport(worldToClip, point, points[2 * corner]) && ProjectToViewport(worldToClip, point + lightDirection * sweep, points[2 * corner + 1]);
        }
        // A corner at or behind the camera's plane has no usable projection, so no bound can be
        // trusted. The whole viewport replaces what was gathered so far, and further casters could
        // add nothing to it.
        if (!inFront)
        {
            areas.clear();
            areas.push_back(WholeViewportPolygon());
            return;
        }
        // Starting from the opposite edges makes the test below fail for a shadow wholly outside:
        // if all points have x of 1 or more, low[0] stays at 1.
        float low[2] = {1.0f, 1.0f}, high[2] = {0.0f, 0.0f};
        for (const Vector2f& point : points)
        {
            for (int k = 0; k < 2; ++k)
                low[k] = std::min(low[k], point[k]), high[k] = std::max(high[k], point[k]);
        }
        // Tests only the bounding rectangle, so a hull that passes diagonally by a viewport corner
        // may be kept; that costs some drawing but loses no shadow.
        if (low[0] < 1.0f && low[1] < 1.0f && high[0] > 0.0f && high[1] > 0.0f)
            areas.push_back(ConvexHull(points, 16));
    }
    MergeOverlappingPolygons(areas);
}

bool IsShadowSoftFilterAllowed(bool buildHasShadows, bool buildHasSoftShadows, int32_t qualityShadows, float qualityShadowDistance)
{
    if (!buildHasShadows || !buildHasSoftShadows)
        return false;
    // The device check comes first so that the function can also be called when there is no
    // graphics device.
    if (IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES20)
        return false;
    return qualityShadows > 1 && qualityShadowDistance > 0.0f;
}

bool DeviceFiltersSoftShadows()
{
    return (GetGraphicsCaps().shaderCapabilities & (1u << 7)) != 0;
}

// Tries the most specific filter first and settles for pass 0, which is also the answer for a
// shader without a runtime or subshaders.
int32_t ChooseScreenSpaceShadowPass(const Shader& shader, bool soft, bool inverseProjection)
{
    const Tintrix::RuntimeShader* runtime = shader.GetRuntime();
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return 0;
    const Tintrix::SubShader& subShader = runtime->GetActiveSubShader();
    int32_t pass = -1;
    if (soft && inverseProjection)
        pass = FindPassWithFilter(subShader, "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS");
    // A shader without the soft pass for such projections still gets soft filtering through the
    // ordinary one. The hard case below has no such middle step and goes straight to pass 0.
    if (soft && pass < 0)
        pass = FindPassWithFilter(subShader, "PCF_SOFT");
    if (!soft && inverseProjection)
        pass = FindPassWithFilter(subShader, "HardShadow_FORCE_INV_PROJECTION_IN_PS");
    return pass >= 0 ? pass : 0;
}

// Takes over the shadow map and releases it on both paths, so the caller must not use it
// afterwards. Returns the mask as a temporary buffer, or null when there is no collect material or
// no buffer.
RenderTexture* CollectScreenSpaceShadows(const Camera& camera, SharedLightData& light, RenderTexture* shadowMap, int32_t shadowType, int32_t projectionMode,
    ShaderPassContext& context, uint32_t renderTargetFlags, const ViewportPolygon* areas, size_t areaCount)
{
    RenderBufferManager& buffers = GetRenderBufferManager();
    Material* material = IsGfxDevice() ? GetCollectMaterial() : nullptr;
    if (material == nullptr)
    {
        LogOnce("Screenspace cascaded shadow map support is disabled in graphics settings", kLogModeScriptingWarning, 0);
        ReleaseShadowMapTexture(shadowMap);
        return nullptr;
    }
    const bool splitSpheres = shadowType != 0 && projectionMode == kStableFit;
    // Clears the whole run of shadow keywords left by earlier draws; it relies on their values
    // lying between these two constants.
    for (int32_t keyword = kShaderKeywordShadowsDepth; keyword <= kShaderKeywordShadowsSplitSpheres; ++keyword)
        context.keywords.Disable(keyword);
    context.keywords.Enable(kShaderKeywordShadowsDepth);
    context.keywords.Set(kShaderKeywordShadowsSplitSpheres, splitSpheres);

    GfxDevice& device = GetGfxDevice();
    RenderTexture* mask = buffers.GetTempBuffer(-1, -1, 0, kMaskFormat, RenderBufferManager::kReadWriteLinear, 0, 1);
    if (mask != nullptr)
    {
        mask->SetName("Screenspace ShadowMap");
        RenderTexture::SetActive(mask, 0, -1, 0, renderTargetFlags);
        // Pixels that no polygon covers keep this colour, so the areas must take in every pixel a
        // shadow can reach.
        device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0);
        // Maps 0 to 1 onto the target, which lets the polygons' viewport coordinates serve
        // directly as vertex positions.
        SetOrthoProjectionUnitSquare(device, -1.0f, 100.0f);
        static FastPropertyName s_ShadowMapTexture;
        if (s_ShadowMapTexture.index < 0)
            s_ShadowMapTexture.Init("_ShadowMapTexture");
        material->SetTextureProperty(s_ShadowMapTexture.index, shadowMap);
        RunMaskEvent(light, kLightEventBeforeScreenspaceMask, context);
        const int32_t pass = ChooseScreenSpaceShadowPass(*material->GetShader(), CollectsSoftShadows(shadowType), IsInverseProjection(camera));
        // The pass is set after the light event, so that the event's own commands do not come
        // between it and the draws.
        if (areaCount > 0 && material->SetPass(pass, context) >= 0)
        {
            Vector3f corners[4];
            GetFarPlaneCorners(camera, corners);
            // Without an array every round draws the whole viewport, so a caller wanting full
            // coverage passes null with a count of 1.
            for (size_t i = 0; i < areaCount; ++i)
                DrawCollectPolygon(device, corners, areas != nullptr ? areas[i] : WholeViewportPolygon());
        }
    }
    // Must follow the draws above, which sample this texture.
    ReleaseShadowMapTexture(shadowMap);

    // Follows the light's shadow type alone, whereas the collect pass also depended on the build,
    // quality and device.
    context.keywords.Set(kShaderKeywordShadowsSoft, shadowType == kSoftShadows);
    context.keywords.Set(kShaderKeywordShadowsSplitSpheres, splitSpheres);
    context.keywords.Disable(kShaderKeywordShadowsDepth);
    context.keywords.Disable(kShaderKeywordShadowsCube);
    // From here on shaders read the mask instead of the shadow map's depth. The keywords are
    // switched even when no mask could be made, and before the event below, so its commands
    // already see the new state.
    context.keywords.Enable(kShaderKeywordShadowsScreen);
    if (mask != nullptr)
        RunMaskEvent(light, kLightEventAfterScreenspaceMask, context);
    return mask;
}
