/*
 * Finds which lights matter to one camera and appends a record for each to a CulledLights list.
 * CullLights runs the steps in order: gather the listed lights into a temporary block, append
 * directional lights, ask callbacks for extra lights, test bounding spheres in parallel jobs, then
 * append local lights. The jobs separate visible lights from faded ones just outside the planes,
 * and a combine step packs their outputs. Records hold counted references to light data, so a list
 * must be released; the context holds its own references until its destructor has waited for the
 * jobs.
 */
#include "Runtime/Camera/Lighting/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const int32_t kMinimumLightsPerJob = 16;

LightCullingCallbacks s_LightCullingCallbacks;

// Rounds a byte count up so that the next array starts 16-byte aligned.
size_t Align16(size_t bytes)
{
    return (bytes + 15) & ~size_t(15);
}

// The values every record copies from the light, whatever its kind.
void CopySharedValues(SharedLightData& light, CulledLightRecord& record)
{
    // The record's reference is taken here; whoever owns the list gives it back through
    // CulledLights::Release, so a record must not be overwritten or dropped without that.
    light.Retain();
    record.light = &light;
    record.probeOcclusionLightIndex = light.bakingOutput.probeOcclusionLightIndex;
    record.occlusionMaskChannel = light.bakingOutput.occlusionMaskChannel;
    record.lightmapBakeType = light.bakingOutput.lightmapBakeMode.lightmapBakeType;
    record.mixedLightingMode = light.bakingOutput.lightmapBakeMode.mixedLightingMode;
    record.isBaked = light.bakingOutput.isBaked;
    record.bakeKind = light.GetLightBakeKind();
    record.cullingMask = light.cullingMask;
    record.renderMode = light.renderMode;
    record.type = light.type;
    record.hasCookie = light.hasCookie;
    record.cookieBinding = TextureBindInfo();
    TextureBindInfo::Fill(record.cookieBinding, light.cookie, false);
    record.shadowedLightIndex = -1;
    record.importance = light.GetImportance();
}

bool IsMixedMode2(const SharedLightData& light)
{
    int32_t bakeType = 0, mixedMode = 0;
    light.GetEffectiveBakeType(bakeType, mixedMode);
    return bakeType == kLightBakeMixed && mixedMode == 2;
}

float ViewPlaneDistance(const Plane& plane, const Vector3f& point)
{
    return Dot(plane.normal, point) + plane.distance;
}

// Tests one range of lights and writes indices into the range's own stretch of the shared arrays,
// beginning at its start index, so ranges need no locking. A light is visible when its centre is
// less than one radius outside the planes, and faded from one to two radii out.
void LightCullingJob(void* userData, uint32_t rangeIndex)
{
    LightCullingJobData& data = *static_cast<LightCullingJobData*>(userData);
    const WorkRange& range = data.ranges[rangeIndex];
    const int64_t start = range.startIndex;
    int32_t visibleCount = 0, fadedCount = 0;
    for (int64_t i = start; i < start + range.itemCount; ++i)
    {
        const Vector4f& sphere = data.spheres[i];
        const float radius = sphere.w;
        const float outside = MinOutsideDistanceToPlanes(Vector3f(sphere.x, sphere.y, sphere.z), data.params.cullingPlanes, data.params.cullingPlaneCount);
        if (outside < radius)
        {
            data.visible[start + visibleCount++] = static_cast<int32_t>(i);
            data.eyeMasks[i] = ComputeLightScissorRects(*data.lights[i], data.params, data.rects[i]);
        }
        else if (outside < 2.0f * radius)
        {
            data.faded[start + fadedCount] = static_cast<int32_t>(i);
            // Falls from 1 at one radius outside towards 0 at two: radius 4 and outside 6 give
            // 0.5. This branch needs outside to be at least radius yet under twice radius, which
            // only a positive radius allows, so the division is never by zero.
            data.fadeValues[start + fadedCount] = 1.0f - (outside - radius) / radius;
            ++fadedCount;
        }
    }
    data.visibleCounts[rangeIndex] = visibleCount;
    data.fadedCounts[rangeIndex] = fadedCount;
}

// Moves each range's output to follow the previous range's.
void LightCullingJobCombine(void* userData)
{
    LightCullingJobData& data = *static_cast<LightCullingJobData*>(userData);
    int32_t visibleTotal = 0, fadedTotal = 0;
    for (int32_t r = 0; r < data.rangeCount; ++r)
    {
        const int64_t start = data.ranges[r].startIndex;
        // Packs downward in place. The total so far cannot exceed a range's start, as each earlier
        // range yields at most one entry per light; source and target may still overlap, hence
        // memmove. Ranges starting at 0 and 16 with 5 and 3 visible lights end up in entries 0 to
        // 7.
        memmove(data.visible + visibleTotal, data.visible + start, sizeof(int32_t) * data.visibleCounts[r]);
        memmove(data.faded + fadedTotal, data.faded + start, sizeof(int32_t) * data.fadedCounts[r]);
        memmove(data.fadeValues + fadedTotal, data.fadeValues + start, sizeof(float) * data.fadedCounts[r]);
        visibleTotal += data.visibleCounts[r];
        fadedTotal += data.fadedCounts[r];
    }
    data.visibleTotal = visibleTotal;
    data.fadedTotal = fadedTotal;
}

// Places the job data and its arrays in a single allocation, each array 16-byte aligned and sized
// for capacity lights. One free returns it all, so the arrays must not be freed apart. A capacity
// of 0 still gets room for one entry.
LightCullingJobData* AllocateJobData(int32_t capacity, const LightCullingCameraParams& params)
{
    const size_t n = static_cast<size_t>(std::max(capacity, 1));
    size_t offset = Align16(sizeof(LightCullingJobData));
    const size_t lightsOffset = offset;
    offset = Align16(offset + n * sizeof(SharedLightData*));
    const size_t spheresOffset = offset;
    offset = Align16(offset + n * sizeof(Vector4f));
    const size_t rectsOffset = offset;
    offset = Align16(offset + n * sizeof(float[2][4]));
    const size_t masksOffset = offset;
    offset = Align16(offset + n);
    const size_t visibleOffset = offset;
    offset = Align16(offset + n * sizeof(int32_t));
    const size_t fadedOffset = offset;
    offset = Align16(offset + n * sizeof(int32_t));
    const size_t fadeValuesOffset = offset;
    offset = Align16(offset + n * sizeof(float));

    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(offset, 16, kMemTempJobAlloc, 0, __FILE__, __LINE__));
    LightCullingJobData* data = new (block) LightCullingJobData();
    data->params = params;
    data->lights = reinterpret_cast<SharedLightData**>(block + lightsOffset);
    data->spheres = reinterpret_cast<Vector4f*>(block + spheresOffset);
    data->rects = reinterpret_cast<float(*)[2][4]>(block + rectsOffset);
    data->eyeMasks = block + masksOffset;
    data->visible = reinterpret_cast<int32_t*>(block + visibleOffset);
    data->faded = reinterpret_cast<int32_t*>(block + fadedOffset);
    data->fadeValues = reinterpret_cast<float*>(block + fadeValuesOffset);
    return data;
}

// Adds one record for the light at index. Records that are not visible get zero rectangles,
// because the job computes data.rects for lights inside the planes only. They also leave the
// summary flag alone.
void AppendLocalRecord(const LightCullingContext& context, const LightCullingViewParams& view, int32_t index, bool visible, float fade, CulledLights& lights)
{
    const LightCullingJobData& data = *context.jobData;
    static const float kNoRects[2][4] = {};
    lights.records.push_back(CulledLightRecord());
    CulledLightRecord& record = lights.records.back();
    SetupLocalCulledLight(data.params, view, data.spheres[index], visible ? data.rects[index] : kNoRects, data.params.stereo != 0, visible,
        *data.lights[index], record, fade);
    if (visible && IsMixedMode2(*data.lights[index]))
        lights.anyLocalMixedMode2 = 1;
}
}

LightCullingCallbacks& GetLightCullingCallbacks()
{
    return s_LightCullingCallbacks;
}

void CulledLights::Release()
{
    for (CulledLightRecord& record : records)
    {
        if (record.light != nullptr)
            record.light->Release();
    }
    records.clear_dealloc();
    directionalCount = visibleSpotCount = visiblePointCount = fadedSpotCount = fadedPointCount = 0;
    ClearSummaryFlags();
}

void CulledLights::ClearSummaryFlags()
{
    hasMainLight = 0;
    anyDirectionalShadows = anyDirectionalMixedMode2 = anyLocalMixedMode2 = 0;
}

// The copied records share light data with the source, so each copied pointer takes a reference of
// its own. The two lists must be different objects, since the destination is emptied before the
// source is read.
void CopyVisibleLightList(const CulledLights& source, CulledLights& destination)
{
    destination.Release();
    destination.records = source.records;
    for (CulledLightRecord& record : destination.records)
    {
        if (record.light != nullptr)
            record.light->Retain();
    }
    destination.hasMainLight = source.hasMainLight;
    destination.directionalCount = source.directionalCount;
    destination.visibleSpotCount = source.visibleSpotCount;
    destination.visiblePointCount = source.visiblePointCount;
    destination.fadedSpotCount = source.fadedSpotCount;
    destination.fadedPointCount = source.fadedPointCount;
    destination.anyDirectionalShadows = source.anyDirectionalShadows;
    destination.anyDirectionalMixedMode2 = source.anyDirectionalMixedMode2;
    destination.anyLocalMixedMode2 = source.anyLocalMixedMode2;
}

LightCullingContext::~LightCullingContext()
{
    Release();
}

// Waits for the jobs first, because they write into jobData and read the lights it references.
// Only then are references returned and the block freed. It can run on an empty context, as it
// does at the start of GatherLightsForCulling.
void LightCullingContext::Release()
{
    CompleteJobFence(fence);
    for (CulledLightRecord& record : extraLights)
    {
        if (record.light != nullptr)
            record.light->Release();
    }
    extraLights.clear_dealloc();
    if (jobData == nullptr)
        return;
    for (int32_t i = 0; i < jobData->count; ++i)
        jobData->lights[i]->Release();
    jobData->~LightCullingJobData();
    FreeWithLabel(jobData, kMemTempJobAlloc);
    jobData = nullptr;
}

// Cheap rejection before any geometry. A light drops out when its bake kind is 2, when it shares
// no bit with the given mask, or when its intensity is under 0.001. Point and spot lights also
// need a minimum range, and a spot a minimum angle; other types pass here whatever their range.
bool IsLightRealtimeVisible(const SharedLightData& light, uint32_t cullingMask)
{
    if (light.GetLightBakeKind() == 2 || (light.cullingMask & cullingMask) == 0 || light.intensity < 0.001f)
        return false;
    if (light.type == kLightPoint)
        return light.range >= 1e-8f;
    if (light.type == kLightSpot)
        return light.range >= 0.001f && light.spotAngle >= 0.001f;
    return true;
}

// Fills the context afresh and returns the number of local lights. Directional lights skip the
// sphere test and go to their own list; the others get matching entries at the same index in
// lights, spheres, eyeMasks and localShadowBytes.
int32_t GatherLightsForCulling(LightCullingContext& context, const LightCullingCameraParams& params)
{
    const LightManager& manager = GetLightManager();
    int32_t capacity = 0;
    for (Light* light = manager.GetNext(manager.GetHead()); light != nullptr; light = manager.GetNext(*light))
        ++capacity;
    context.Release();
    context.directionalLights.clear();
    context.localShadowBytes.clear();
    context.jobData = AllocateJobData(capacity, params);
    LightCullingJobData& data = *context.jobData;

    for (Light* light = manager.GetNext(manager.GetHead()); light != nullptr; light = manager.GetNext(*light))
    {
        if ((light->GetGameObject().GetCullSceneMask() & params.sceneCullingMask) == 0)
            continue;
        // Must come before the record is fetched: a write to the light can replace its record, and
        // the centre below is read from the record's matrix.
        light->SyncTransformChanges();
        SharedLightData& record = *light->GetLightDataPtr();
        if (!IsLightRealtimeVisible(record, params.cullingMask))
            continue;
        if (record.type == kLightDirectional)
        {
            context.directionalLights.push_back(light);
            continue;
        }
        if (record.type != kLightSpot && record.type != kLightPoint && record.type != kLightArea)
        {
            LogFormatted(kLogModeError, light->GetInstanceID(), __LINE__, "Unsupported light type");
            continue;
        }
        float radius = record.type == kLightArea ? record.areaRange : record.range;
        // A spot's radius is scaled by spotSecant because the sphere is centred on the light's own
        // position: range 10 with a spotSecant of 1.25 gives 12.5.
        if (record.type == kLightSpot)
            radius = record.range * record.spotSecant;
        const Vector3f centre = GetMatrixColumn(record.localToWorld, 3);
        // The context keeps this reference until its Release, so the record outlives the jobs even
        // if the light is changed or destroyed meanwhile.
        record.Retain();
        data.lights[data.count] = &record;
        data.spheres[data.count] = Vector4f(centre.x, centre.y, centre.z, radius);
        data.eyeMasks[data.count] = 0;
        ++data.count;
        context.localShadowBytes.push_back(record.shadows.type != 0 && record.shadows.strength >= 1.0f ? 1 : 0);
    }
    return data.count;
}

void FillLightCullingViewParams(const LightCullingCameraParams& params, LightCullingViewParams& view)
{
    // A point's distance to this plane is its depth along forward: a camera at (0, 0, 5) looking
    // along +z gives plane distance -5, so a point at z = 15 has depth 10.
    view.viewPlane = Plane(params.forward, -Dot(params.forward, params.position));
    view.farDistance = params.farPlane;
    view.shadowsPossible = params.shadowDistance > params.nearPlane ? 1 : 0;
    view.cullingMask = params.cullingMask;
}

// The brightest light, if there is one, goes first, so in a list that started empty hasMainLight
// means that the first record is the main light. The loop then skips it to avoid a duplicate.
void AddDirectionalCulledLights(LightCullingContext& context, CulledLights& lights)
{
    Light* mainLight = FindBrightestDirectionalLight(context.directionalLights.data(), context.directionalLights.size());
    const auto append = [&lights](Light& light) {
        SharedLightData& data = *light.GetLightDataPtr();
        lights.records.push_back(CulledLightRecord());
    CulledLightRecord& record = lights.records.back();
        CopySharedValues(data, record);
        record.visible = 1;
        record.castsShadowsHere = 1;
        const float infinity = std::numeric_limits<float>::infinity();
        record.bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(infinity, infinity, infinity));
        for (float(&rect)[4] : record.screenRects)
        {
            rect[0] = rect[1] = 0.0f;
            rect[2] = rect[3] = 1.0f;
        }
        record.offscreen = 0;
        record.fade = 1.0f;
        if (data.HasShadows())
            lights.anyDirectionalShadows = 1;
        if (IsMixedMode2(data))
            lights.anyDirectionalMixedMode2 = 1;
        ++lights.directionalCount;
    };
    if (mainLight != nullptr)
    {
        append(*mainLight);
        lights.hasMainLight = 1;
    }
    for (Light* light : context.directionalLights)
    {
        if (light != mainLight)
            append(*light);
    }
}

// Callbacks add spots first and points second to one shared list. The list's size after the first
// call marks the boundary AddLocalCulledLights splits on, so the two calls must keep this order.
int32_t InvokeLightCullingCallbacks(LightCullingContext& context, const LightCullingViewParams& view)
{
    const LightCullingCameraParams& params = context.jobData->params;
    int32_t spotAdded = 0, pointAdded = 0;
    s_LightCullingCallbacks.Invoke(view, params, context.extraLights, spotAdded, kLightSpot);
    context.extraSpotCount = static_cast<int32_t>(context.extraLights.size());
    s_LightCullingCallbacks.Invoke(view, params, context.extraLights, pointAdded, kLightPoint);
    return spotAdded + pointAdded;
}

void ScheduleLightCullingJobs(LightCullingContext& context, const JobFence& dependency)
{
    LightCullingJobData& data = *context.jobData;
    data.rangeCount = data.count > 0 ? SplitWorkIntoRanges(data.ranges, data.count, kMinimumLightsPerJob) : 0;
    if (data.rangeCount == 0)
        return;
    ScheduleParallelJobAfter(context.fence, LightCullingJob, &data, data.rangeCount, dependency, LightCullingJobCombine);
}

// Appends records in four blocks: visible spots, visible points, faded spots, faded points. The
// counts describe consecutive blocks, so the order must hold. It reads the packed job output,
// hence the wait at the start.
void AddLocalCulledLights(LightCullingContext& context, const LightCullingViewParams& view, CulledLights& lights)
{
    CompleteJobFence(context.fence);
    const LightCullingJobData& data = *context.jobData;
    dynamic_array<int32_t> hidden(kMemTempAlloc);   // visible to the planes, empty on screen
    const int32_t localTypes[2] = { kLightSpot, kLightPoint };
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        const int32_t type = localTypes[pass];
        const size_t before = lights.records.size();
        for (int32_t v = 0; v < data.visibleTotal; ++v)
        {
            const int32_t index = data.visible[v];
            if (data.lights[index]->type != type)
                continue;
            // The sphere passed the planes but no eye has a rectangle for the light; it is set
            // aside and added to the faded block with fade 1.
            if (data.eyeMasks[index] == 0)
                hidden.push_back(index);
            else
                AppendLocalRecord(context, view, index, true, 1.0f, lights);
        }
        const size_t extraBegin = pass == 0 ? 0 : static_cast<size_t>(context.extraSpotCount);
        const size_t extraEnd = pass == 0 ? static_cast<size_t>(context.extraSpotCount) : context.extraLights.size();
        for (size_t e = extraBegin; e < extraEnd; ++e)
        {
            lights.records.push_back(context.extraLights[e]);
            // The context drops its own reference to the extra light in Release, so the copy in
            // this list needs another.
            if (lights.records.back().light != nullptr)
                lights.records.back().light->Retain();
        }
        const int32_t added = static_cast<int32_t>(lights.records.size() - before);
        (type == kLightSpot ? lights.visibleSpotCount : lights.visiblePointCount) = added;
    }
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        const int32_t type = localTypes[pass];
        const size_t before = lights.records.size();
        for (int32_t f = 0; f < data.fadedTotal; ++f)
        {
            const int32_t index = data.faded[f];
            if (data.lights[index]->type == type)
                AppendLocalRecord(context, view, index, false, data.fadeValues[f], lights);
        }
        for (int32_t index : hidden)
        {
            if (data.lights[index]->type == type)
                AppendLocalRecord(context, view, index, false, 1.0f, lights);
        }
        const int32_t added = static_cast<int32_t>(lights.records.size() - before);
        (type == kLightSpot ? lights.fadedSpotCount : lights.fadedPointCount) = added;
    }
}

// Records are appended and directionalCount is raised, not reset, so a reused list has to be
// released first. On leaving, the local context's destructor returns its references and frees the
// temporary block.
void CullLights(const LightCullingCameraParams& params, CulledLights& lights)
{
    const LightManager& manager = GetLightManager();
    if (manager.GetHead().IsEmptyHead() && s_LightCullingCallbacks.GetCount() == 0)
    {
        lights.hasMainLight = 0;
        lights.anyDirectionalShadows = 0;
        return;
    }
    // With a culling callback the path runs without lights too: the summary must not keep what
    // an earlier cull said.
    lights.ClearSummaryFlags();
    LightCullingContext context;
    GatherLightsForCulling(context, params);
    LightCullingViewParams view;
    FillLightCullingViewParams(params, view);
    AddDirectionalCulledLights(context, lights);
    InvokeLightCullingCallbacks(context, view);
    ScheduleLightCullingJobs(context, JobFence());
    AddLocalCulledLights(context, view, lights);
}

// Projects a hull of the light for each eye and writes x, y, width and height, with 0 to 1
// spanning the screen. Bit 0 of the result stands for the first eye and bit 1 for the second; a
// result of 0 means no eye has a rectangle. An unused or empty eye gets a zero rectangle.
uint8_t ComputeLightScissorRects(const SharedLightData& light, const LightCullingCameraParams& params, float rects[2][4])
{
    // Room for the larger case: a cube uses 6 faces of 4 points, 24 in all, while a spot uses a
    // 4-point base and 4 triangles, 16 in all.
    Vector3f points[24];
    uint8_t vertexCounts[6];
    int polygonCount = 0;
    if (light.type == kLightSpot)
    {
        Vector3f pyramid[5];
        GetSpotLightPyramidPoints(light.localToWorld, pyramid, light.range, light.spotCotangent);
        int written = 0;
        for (int i = 1; i <= 4; ++i)
            points[written++] = pyramid[i];
        vertexCounts[polygonCount++] = 4;
        for (int i = 1; i <= 4; ++i)
        {
            points[written++] = pyramid[0];
            points[written++] = pyramid[i];
            points[written++] = pyramid[i == 4 ? 1 : i + 1];
            vertexCounts[polygonCount++] = 3;
        }
    }
    else
    {
        const Vector3f centre = GetMatrixColumn(light.localToWorld, 3);
        const float r = light.type == kLightArea ? light.areaRange : light.range;
        // Corner k of the cube: bit 0 x, bit 1 y, bit 2 z.
        const auto corner = [&](int k) { return centre + Vector3f((k & 1) ? r : -r, (k & 2) ? r : -r, (k & 4) ? r : -r); };
        static const int kFaces[6][4] = { { 0, 2, 3, 1 }, { 4, 5, 7, 6 }, { 0, 1, 5, 4 }, { 2, 6, 7, 3 }, { 0, 4, 6, 2 }, { 1, 3, 7, 5 } };
        for (int face = 0; face < 6; ++face)
        {
            for (int i = 0; i < 4; ++i)
                points[face * 4 + i] = corner(kFaces[face][i]);
            vertexCounts[polygonCount++] = 4;
        }
    }
    uint8_t eyeMask = 0;
    const int eyeCount = params.stereo ? 2 : 1;
    for (int eye = 0; eye < 2; ++eye)
    {
        float* rect = rects[eye];
        rect[0] = rect[1] = rect[2] = rect[3] = 0.0f;
        if (eye >= eyeCount)
            continue;
        MinMaxAABB bounds;
        CalculateClipSpaceBoundsOfPolygons(points, vertexCounts, polygonCount, params.worldToClip[eye], bounds);
        // Written as a negated test so that NaN bounds are rejected along with empty ones, where
        // the minimum exceeds the maximum.
        if (!(bounds.m_Min.x <= bounds.m_Max.x))
            continue;
        // Maps -1..1 to 0..1: bounds from -0.5 to 0.5 give offset 0.25 and width 0.5.
        rect[0] = (bounds.m_Min.x + 1.0f) * 0.5f;
        rect[1] = (bounds.m_Min.y + 1.0f) * 0.5f;
        rect[2] = (bounds.m_Max.x - bounds.m_Min.x) * 0.5f;
        rect[3] = (bounds.m_Max.y - bounds.m_Min.y) * 0.5f;
        eyeMask |= static_cast<uint8_t>(1 << eye);
    }
    return eyeMask;
}

// Takes visibility as decided by the caller, then may withdraw it for a spot beyond the far
// distance. The shadow flag is worked out last because it follows that final visibility.
void SetupLocalCulledLight(const LightCullingCameraParams& params, const LightCullingViewParams& view, const Vector4f& sphere, const float rects[2][4],
    bool stereo, bool visible, SharedLightData& light, CulledLightRecord& record, float fade)
{
    CopySharedValues(light, record);
    record.visible = visible ? 1 : 0;
    record.stereo = stereo ? 1 : 0;
    memcpy(record.screenRects, rects, sizeof(record.screenRects));
    record.sphere = sphere;
    record.position = GetMatrixColumn(light.localToWorld, 3);
    record.range = light.type == kLightArea ? light.areaRange : light.range;
    record.offscreen = visible ? 0 : 1;
    record.fade = fade;

    const Vector3f centre(sphere.x, sphere.y, sphere.z);
    const float radius = sphere.w;
    const float centreDistance = ViewPlaneDistance(view.viewPlane, centre);
    const float nearLimit = params.nearPlane * 1.001f;
    const float farLimit = params.farPlane * 0.999f;
    float nearest = centreDistance - radius;
    if (light.type == kLightSpot)
    {
        Vector3f pyramid[5];
        GetSpotLightPyramidPoints(light.localToWorld, pyramid, light.range, light.spotCotangent);
        float lowest = std::numeric_limits<float>::infinity(), highest = -std::numeric_limits<float>::infinity();
        MinMaxAABB box(pyramid[0], pyramid[0]);
        for (const Vector3f& point : pyramid)
        {
            const float distance = ViewPlaneDistance(view.viewPlane, point);
            lowest = std::min(lowest, distance);
            highest = std::max(highest, distance);
            box.m_Min = Vector3f(std::min(box.m_Min.x, point.x), std::min(box.m_Min.y, point.y), std::min(box.m_Min.z, point.z));
            box.m_Max = Vector3f(std::max(box.m_Max.x, point.x), std::max(box.m_Max.y, point.y), std::max(box.m_Max.z, point.z));
        }
        record.crossesNearPlane = nearLimit >= lowest ? 1 : 0;
        record.crossesFarPlane = farLimit <= highest ? 1 : 0;
        // Both values are lower limits on the light's depth, so the larger is the tighter one. A
        // sphere at depth 20 with radius 10 gives 10; if the pyramid's nearest point is at depth
        // 20, then 20 is used.
        nearest = std::max(lowest, nearest);
        if (nearest > view.farDistance)
        {
            record.visible = 0;
            memset(record.screenRects, 0, sizeof(record.screenRects));
        }
        record.bounds = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
    }
    else
    {
        // With depth 20 and radius 10 the tested span is 7.3 to 32.7, wider than the sphere
        // itself, so the flags lean towards reporting a crossing.
        record.crossesNearPlane = nearLimit >= centreDistance - 1.27f * radius ? 1 : 0;
        record.crossesFarPlane = farLimit <= centreDistance + 1.27f * radius ? 1 : 0;
        record.bounds = AABB(centre, Vector3f(radius, radius, radius));
    }

    record.castsShadowsHere = 0;
    if (nearest < params.shadowDistance && view.shadowsPossible)
    {
        record.castsShadowsHere = record.visible;
        if (record.visible && params.hasShadowCullingSphere)
        {
            const Vector4f& culling = params.shadowCullingSphere;
            // Two spheres are apart when their centres are further away than the sum of the radii;
            // squares are compared to avoid a root. Radii 10 and 3 give 13, so centres 14 apart
            // (196 against 169) lose the shadow.
            const float reach = culling.w + radius;
            if (SqrMagnitude(centre - Vector3f(culling.x, culling.y, culling.z)) > reach * reach)
                record.castsShadowsHere = 0;
        }
    }
}
