/*
 * Works out, for each shadowed light, which renderers can throw a shadow into the camera's view,
 * and schedules that work as jobs. A light's culling planes come from the camera's shadow frustum,
 * opened up towards the light. Each record gets a copy of the camera's parameters with those
 * planes; its renderer lists are split into ranges that are culled in parallel, then each list is
 * compacted and the caster bounds are merged into the record. The record's fence ends that chain
 * and must be waited for before its lists or bounds are read.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/ShadowCasterFilters.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterPasses.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

namespace
{
constexpr int kFrustumNearPlane = 4;
constexpr int kFrustumFarPlane = 5;
// Side planes in ring order: neighbours in the ring share a frustum edge.
constexpr int kFrustumSideRing[4] = {0, 2, 1, 3};

// Each frustum plane's axis in normalised device coordinates.
const Vector3f kFrustumPlaneAxes[6] = {
    Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f),
    Vector3f(0.0f, -1.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f),
    Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.0f, 0.0f, 1.0f),
};

// The index of a frustum corner, given as a point of the clip cube, in GetFrustumCorners' order.
int FrustumCornerIndex(const Vector3f& ndc)
{
    // The signs pick the corner: (1, -1, 1) is on the far face, so its index is 4 +
    // kFaceOrder[1][0] = 5. The order goes round the face rather than row by row.
    static const int kFaceOrder[2][2] = {{0, 3}, {1, 2}};   // by x, then y
    return (ndc.z > 0.0f ? 4 : 0) + kFaceOrder[ndc.x > 0.0f][ndc.y > 0.0f];
}

// Builds the planes that join the frustum's silhouette to the light. It keeps a pointer and a
// reference to the caller's planes and light vector, so it must not outlive them.
struct EdgePlaneBuilder
{
    const Plane* planes;
    bool directional;
    // The direction the light travels for a directional light, its world position otherwise.
    const Vector3f& light;
    Vector3f corners[8];

    EdgePlaneBuilder(bool orthographic, const Plane* framePlanes, const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition, bool isDirectional, const Vector3f& lightVector, float nearScale, float farScale)
        : planes(framePlanes), directional(isDirectional), light(lightVector)
    {
        GetFrustumCorners(clipToWorld, corners);
        if (orthographic)
            return;
        // A perspective frustum is pulled in to the part the casters are culled for.
        for (int i = 0; i < 8; ++i)
            corners[i] = cameraPosition + (i < 4 ? nearScale : farScale) * (corners[i] - cameraPosition);
    }

    const Vector3f& Corner(const Vector3f& ndc) const { return corners[FrustumCornerIndex(ndc)]; }

    // The plane through the edge shared by planes a and b, bounded by plane c, that contains the
    // light; false when the edge or the light makes it degenerate.
    bool Build(int a, int b, int c, Plane* out) const
    {
        // Two plane axes add up to the middle of their shared edge on the clip cube, and c's axis
        // picks its ends. Planes 0 and 2 with c = 5 give (-1, -1, 0), so the edge runs from (-1,
        // -1, -1), corner 0, to (-1, -1, 1), corner 4.
        const Vector3f edgeSum = kFrustumPlaneAxes[a] + kFrustumPlaneAxes[b];
        const Vector3f first = Corner(edgeSum - kFrustumPlaneAxes[c]);
        const Vector3f edge = Corner(edgeSum + kFrustumPlaneAxes[c]) - first;
        const Vector3f outward = planes[a].normal + planes[b].normal;
        Vector3f normal;
        if (directional)
        {
            // With a unit edge and a unit light direction the cross product's length is the sine
            // of their angle, so 0.001 rejects edges within about 0.06 degrees of the light's
            // direction. An edge too short to normalise becomes zero and fails the same test.
            const float edgeLength = Magnitude(edge);
            const Vector3f direction = edgeLength <= 0.00001f ? Vector3f(0.0f, 0.0f, 0.0f) : edge / edgeLength;
            const Vector3f cross = Cross(direction, light);
            const float length = Magnitude(cross);
            if (length < 0.001f)
                return false;
            normal = cross / length;
        }
        else
        {
            // The length is twice the area of the triangle between edge and light; it nears zero
            // when the light is on the edge's line or the edge has no length.
            const Vector3f cross = Cross(edge, light - first);
            const float length = Magnitude(cross);
            if (length < 0.00001f)
                return false;
            normal = cross / length;
        }
        // The cross product's sign depends on which way the edge runs, so the normal is turned to
        // agree with the two planes' normals, which point into the frustum; otherwise the plane
        // would keep the wrong side.
        if (Dot(normal, outward) < 0.0f)
            normal = -normal;
        *out = Plane(normal, -Dot(normal, first));
        return true;
    }
};
}

// Keeps the frustum planes that no shadow can enter through, then adds planes through the
// silhouette edges. For an orthographic view lit along its viewing direction, the far plane stays,
// the near plane is dropped because casters behind the camera count, and the four far edges give
// back the side planes: five in all. Returns the number of planes written.
int BuildShadowCasterCullingPlanes(bool orthographic, const Plane cameraShadowPlanes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition, int32_t lightType, const Vector3f& lightVector, Plane outPlanes[kMaxShadowCasterCullingPlanes], const uint8_t planeFlags[6], float nearScale, float farScale)
{
    const bool directional = lightType == kLightDirectional;
    Plane planes[6];
    bool faces[6];
    bool usable[6];
    int count = 0;
    for (int i = 0; i < 6; ++i)
    {
        planes[i] = cameraShadowPlanes[i];
        if (directional)
        {
            // The light travels against the inward normal, so the shadow of a caster outside this
            // plane moves further outside, and the plane can cull it.
            faces[i] = Dot(planes[i].normal, lightVector) < 0.0f;
            usable[i] = true;
        }
        else
        {
            // Positive when the light is on the inner side, so a caster outside the plane throws
            // its shadow away from the frustum. At -0.004 the plane still counts as facing and its
            // distance grows by 0.004, but its edges are not used, as their planes would be close
            // to degenerate.
            const float lightDistance = Dot(planes[i].normal, lightVector) + planes[i].distance;
            faces[i] = lightDistance > -0.01f;
            usable[i] = !faces[i] || lightDistance >= 0.01f;
            // A light just outside the plane: the plane moves through the light so the light's
            // own casters are kept.
            if (faces[i] && lightDistance < 0.0f)
                planes[i].distance -= lightDistance;
        }
        if (faces[i] && planeFlags[i] == 0 && count < kMaxShadowCasterCullingPlanes)
            outPlanes[count++] = planes[i];
    }

    const EdgePlaneBuilder builder(orthographic, planes, clipToWorld, cameraPosition, directional, lightVector, nearScale, farScale);
    // An edge is on the silhouette when just one of its two planes faces the light. Skipping the
    // edges of an unusable plane yields fewer planes, which keeps more casters and loses none.
    const auto silhouette = [&](int a, int b) { return faces[a] != faces[b] && usable[a] && usable[b]; };
    for (int i = 0; i < 4 && count < kMaxShadowCasterCullingPlanes; ++i)
    {
        const int a = kFrustumSideRing[i], b = kFrustumSideRing[(i + 1) % 4];
        // Build fills the next free slot and count moves on when it succeeds, so a degenerate edge
        // leaves no gap.
        if (planeFlags[a] == 0 && silhouette(a, b) && builder.Build(a, b, kFrustumFarPlane, &outPlanes[count]))
            ++count;
    }
    // The four edges between sides above and the four around each cap make up the frustum's
    // twelve. The next side in the ring marks the ends of a cap edge, because it meets that edge
    // and the opposite side does not.
    for (int capPlane = kFrustumNearPlane; capPlane <= kFrustumFarPlane; ++capPlane)
    {
        if (planeFlags[capPlane] != 0)
            continue;
        for (int i = 0; i < 4 && count < kMaxShadowCasterCullingPlanes; ++i)
        {
            const int side = kFrustumSideRing[i];
            if (silhouette(capPlane, side) && builder.Build(capPlane, side, kFrustumSideRing[(i + 1) % 4], &outPlanes[count]))
                ++count;
        }
    }
    return count;
}

namespace
{
struct ShadowCasterLightJob;

// One renderer list of one light: its ranges, what each kept, and the list's caster bounds.
struct ShadowCasterListJob
{
    const ShadowCasterLightJob* light = nullptr;
    const CullingRendererList* source = nullptr;
    IndexList* output = nullptr;
    WorkRange ranges[kMaxJobsPerWorkload] = {};
    // Each range job writes the entry of its own index here and in rangeBounds, so the jobs need
    // no lock.
    int32_t keptCounts[kMaxJobsPerWorkload] = {};
    MinMaxAABB rangeBounds[kMaxJobsPerWorkload];
    MinMaxAABB bounds = EmptyShadowCasterBounds();
    int32_t rangeCount = 0;
};

// The caster culling of one light across its five lists; freed by the bounds merge.
struct alignas(16) ShadowCasterLightJob
{
    ShadowCasterListJob lists[kRendererListCount];
    ShadowCasterCullingContext context;
    // Points into the record, as the next field points at it, so the results' array of records
    // must not be moved or resized until the jobs are done.
    const SceneCullingParameters* parameters = nullptr;
    ShadowedLightRecord* record = nullptr;
    int32_t lightType = kLightDirectional;
    bool lightShapeTest = false;       // point and spot lights keep only casters in their reach
};

void ShadowCasterRangeJob(void* userData, uint32_t rangeIndex)
{
    ShadowCasterListJob& list = *static_cast<ShadowCasterListJob*>(userData);
    const ShadowCasterLightJob& light = *list.light;
    const WorkRange& range = list.ranges[rangeIndex];
    const SceneNode* nodes = list.source->nodes;
    const AABB* bounds = list.source->bounds;
    // Each range writes only its own slice of the output.
    IndexList kept { list.output->indices + range.startIndex, 0, static_cast<int32_t>(range.itemCount) };
    // Turns the node range into a list of kept indices; the later tests narrow that list, so this
    // one has to come first.
    CullShadowCastersByPlanes(kept, *light.parameters, nodes, bounds, static_cast<int32_t>(range.startIndex), static_cast<int32_t>(range.startIndex + range.itemCount));
    if (light.lightShapeTest && light.lightType == kLightPoint)
        CullShadowCastersInSphere(kept, nodes, bounds, light.context);
    else if (light.lightShapeTest && light.lightType == kLightSpot)
        CullSpotLightShadowCasters(kept, nodes, bounds, light.context);
    else
        CullShadowCasters(kept, nodes, bounds, light.context);
    // This optional callback can change the list, so it runs before the bounds are taken, and the
    // clamp after it keeps the size within the slice.
    if (light.parameters->cullFilter != nullptr)
        light.parameters->cullFilter(nodes, bounds, kept, light.parameters->cullFilterUserData);
    list.keptCounts[rangeIndex] = std::clamp(kept.size, 0, static_cast<int32_t>(range.itemCount));
    kept.size = list.keptCounts[rangeIndex];
    list.rangeBounds[rangeIndex] = CalculateCasterBounds(bounds, kept);
}

void ShadowCasterCombineJob(void* userData)
{
    ShadowCasterListJob& list = *static_cast<ShadowCasterListJob*>(userData);
    int32_t* indices = list.output->indices;
    int32_t total = 0;
    for (int32_t range = 0; range < list.rangeCount; ++range)
    {
        const int32_t kept = list.keptCounts[range];
        // Packs the slices towards the front. With starts 0 and 100 and 95 and 10 kept, ten
        // indices move from 100 to 95 and overlap their old place, hence memmove. This needs the
        // ranges in ascending order, so that no slice is overwritten before it is read.
        std::memmove(indices + total, indices + list.ranges[range].startIndex, sizeof(int32_t) * kept);
        total += kept;
        list.bounds = UnionOfShadowCasterBounds(list.bounds, list.rangeBounds[range]);
    }
    list.output->size = total;
}

void ShadowCasterBoundsMergeJob(void* userData)
{
    ShadowCasterLightJob* light = static_cast<ShadowCasterLightJob*>(userData);
    MinMaxAABB bounds = EmptyShadowCasterBounds();
    // Skipped lists still hold their initial empty bounds. As the last job of the chain, this one
    // can free the block the others shared.
    for (const ShadowCasterListJob& list : light->lists)
        bounds = UnionOfShadowCasterBounds(bounds, list.bounds);
    light->record->casterBoundsMin = bounds.m_Min;
    light->record->casterBoundsMax = bounds.m_Max;
    DeleteObjectWithLabel(light, kMemTempJobAlloc);
}

// Whether renderers with baked lightmaps are left out of the light's casters.
bool ExcludesLightmappedCasters(const SharedLightData& light, bool defaultExclusion)
{
    // The order decides: a bake kind other than 0 excludes at once, then an occlusion mask channel
    // of -1 keeps them, and the light's mode comes last. Mode 0 follows the camera's shadowMask, 1
    // excludes, other values keep them.
    if (light.GetLightBakeKind() != 0)
        return true;
    if (light.bakingOutput.occlusionMaskChannel == -1)
        return false;
    if (light.shadowCasterMode == 0)
        return defaultExclusion;
    return light.shadowCasterMode == 1;
}

void InitLightCasterContext(ShadowCasterCullingContext& context, const SharedLightData& light, const CameraShadowCullInfo& cullInfo, const CullingParameters& camera)
{
    InitShadowCasterCullingContext(context, cullInfo, camera.cullingMask & light.cullingMask, ExcludesLightmappedCasters(light, camera.shadowMask != 0));
    // A light's own layer distances shorten the camera's; 0 means no limit on either side.
    if (light.extraBlock != nullptr)
    {
        // The block is read as one float per layer, so it must hold at least kCullingLayerCount of
        // them.
        const float* lightDistances = reinterpret_cast<const float*>(light.extraBlock);
        for (int32_t layer = 0; layer < kCullingLayerCount; ++layer)
        {
            // Camera 50 and light 30 give 30, camera 20 and light 30 stay at 20, and camera 0 and
            // light 30 give 30.
            const float cameraDistance = context.layerCullDistances[layer];
            const float lightDistance = lightDistances[layer];
            if (lightDistance != 0.0f && (cameraDistance == 0.0f || lightDistance < cameraDistance))
                context.layerCullDistances[layer] = lightDistance;
        }
    }
    const Vector3f position = GetMatrixColumn(light.localToWorld, 3);
    const float range = light.type == kLightArea ? light.areaRange : light.range;
    context.sphereCentre = position;
    context.sphereRadius = range;
    if (light.type == kLightSpot)
    {
        Matrix4x4f projection;
        // The near plane sits almost at the light, since a perspective projection cannot have it
        // at 0; the far plane is at the light's range.
        projection.SetPerspectiveFromCotangent(light.spotCotangent, 0.0001f, range);
        Matrix4x4f view = light.worldToLight;
        // The projection looks down -z while the light shines along its own +z, so the z row is
        // negated; otherwise the planes would enclose the space behind the light.
        for (int column = 0; column < 4; ++column)
            view.Get(2, column) = -view.Get(2, column);
        Matrix4x4f spotClip;
        MultiplyMatrices4x4(projection, view, &spotClip);
        ExtractProjectionPlanes(spotClip, context.lightPlanes);
    }
}

// The light's copy of the camera's parameters, with its caster planes in place of the camera's.
void SetupLightCullingParameters(ShadowedLightRecord& record, const SharedLightData& light, const CullingParameters& camera, const CameraShadowCullInfo& cullInfo)
{
    CullingParameters& parameters = record.casterParameters;
    parameters = camera;
    const Vector3f lightVector = light.type == kLightDirectional ? GetMatrixColumn(light.localToWorld, 2) : GetMatrixColumn(light.localToWorld, 3);
    static const uint8_t kNoPlaneFlags[6] = {};
    // The near corners stay put and the far ones are pulled in: a shadowDistanceOverFar of 0.15
    // brings them to 15% of their distance from the camera. An orthographic view ignores both
    // scales.
    parameters.cullingPlaneCount = BuildShadowCasterCullingPlanes(cullInfo.orthographic != 0, cullInfo.shadowPlanes, cullInfo.clipToWorld, cullInfo.position,
        light.type, lightVector, parameters.cullingPlanes, kNoPlaneFlags, 1.0f, cullInfo.shadowDistanceOverFar);
    parameters.position = cullInfo.position;
    parameters.worldToClip = cullInfo.worldToClip;
    // Planar layer distances are measured along plane 5, which the caster planes replace; the
    // caster rule tests the layer distances against the shadow far plane instead.
    if (parameters.layerCullMode == kLayerCullPlanar)
        parameters.layerCullMode = kLayerCullNone;
}

void ScheduleLightCasterCulling(ShadowedLightRecord& record, const SharedLightData& light, const CullingParameters& camera, const CameraShadowCullInfo& cullInfo,
    bool lightShapeTest, const JobFence& dependency, JobBatch& batch)
{
    // A light culled again first lets its earlier jobs finish with its lists.
    CompleteJobFence(record.casterFence);
    SetupLightCullingParameters(record, light, camera, cullInfo);
    DestroyVisibleIndexLists(record.casterLists);
    int64_t nodeTotal = 0;
    for (const CullingRendererList& list : record.casterParameters.rendererLists)
        nodeTotal += std::max<int64_t>(list.count, 0);
    // With nothing to cull, the fence takes over the input dependency, so waiting on it still
    // works, and no job block is allocated.
    if (nodeTotal == 0)
    {
        record.casterFence = dependency;
        return;
    }
    CreateVisibleIndexLists(record.casterParameters, record.casterLists);

    ShadowCasterLightJob* job = NewObjectWithLabel<ShadowCasterLightJob>(kMemTempJobAlloc);
    job->parameters = &record.casterParameters;
    job->record = &record;
    job->lightType = light.type;
    job->lightShapeTest = lightShapeTest;
    InitLightCasterContext(job->context, light, cullInfo, camera);

    JobFence listFences[kRendererListCount];
    int32_t fenceCount = 0;
    for (int32_t index = 0; index < kRendererListCount; ++index)
    {
        ShadowCasterListJob& list = job->lists[index];
        list.light = job;
        list.source = &record.casterParameters.rendererLists[index];
        list.output = &record.casterLists[index];
        // Capped by the output's capacity, because the same ranges also serve as slices of the
        // output array.
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(list.source->count, list.output->capacity));
        if (count <= 0 || list.output->indices == nullptr)
            continue;
        list.rangeCount = SplitWorkIntoRanges(list.ranges, count, kMinNodesPerShadowCasterJob);
        // Fences are packed by fenceCount rather than by list index, since a skipped list has
        // none.
        batch.AddParallelJobAfter(listFences[fenceCount++], ShadowCasterRangeJob, &list, list.rangeCount, ShadowCasterCombineJob, dependency);
    }
    JobFence listsDone;
    CombineJobFences(listsDone, batch, listFences, fenceCount);
    // Added even when each list was skipped, since this job also frees the job block.
    batch.AddJobAfter(record.casterFence, ShadowCasterBoundsMergeJob, job, listsDone);
}

// The shadowed lights [first, end) of the results, when the camera culls shadow casters at all.
void ScheduleCasterCullingOfRecords(size_t first, size_t end, const CullingParameters& camera, CullResults& results, bool lightShapeTest, const JobFence& dependency)
{
    if (results.shadowCullInfo == nullptr || !camera.cullLightsAndShadowCasters || camera.renderingPath == kRenderingPathVertexLit)
        return;
    end = std::min(end, results.shadowedLights.size());
    JobBatch batch;
    for (size_t index = first; index < end; ++index)
    {
        ShadowedLightRecord& record = results.shadowedLights[index];
        // A record whose lightIndex is negative or past the visible lights is passed over, with
        // its fence unchanged.
        if (record.lightIndex < 0 || static_cast<size_t>(record.lightIndex) >= results.visibleLights.records.size())
            continue;
        const SharedLightData* light = results.visibleLights.records[record.lightIndex].light;
        if (light != nullptr)
            ScheduleLightCasterCulling(record, *light, camera, *results.shadowCullInfo, lightShapeTest, dependency, batch);
    }
}
}

// Takes the first shadowLightCount records with the caller's camera parameters and leaves the
// reach tests off, so point and spot lights go through CullShadowCasters like the rest.
void ScheduleShadowCasterCulling(int32_t shadowLightCount, const CullingParameters& cameraParameters, CullResults& results, const JobFence& dependency)
{
    if (shadowLightCount <= 0)
        return;
    ScheduleCasterCullingOfRecords(0, static_cast<size_t>(shadowLightCount), cameraParameters, results, false, dependency);
}

// Takes a chosen span of records with the parameters stored in the results and turns the reach
// tests on. Culling a record again through either call waits for its earlier jobs first.
void ScheduleShadowCasterCullingRange(size_t first, size_t end, CullResults& results, const JobFence& dependency)
{
    ScheduleCasterCullingOfRecords(first, end, results.parameters, results, true, dependency);
}
