/*
 * Runs one camera's culling and keeps what it found until the render is done with it.
 * CompleteCulling starts the scene culling jobs, chains onto them a split of the visible renderers
 * by who wants will-render calls, then culls lights and reflection probes. Most of this work runs
 * in jobs that write straight into the CullResults record, so the fences say which arrays may be
 * read, and the destructor waits for them before freeing anything. The visible lists must be
 * allocated before CompleteCulling. GetOrCreateSharedRendererScene then copies the finished
 * results into a reference-counted scene of its own.
 */
#include "Runtime/Camera/Culling/CullResults.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraProperties.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/RenderNodePreparation.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Graphics/GISettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Misc/GlobalCallbacks.h"

// The split indexes rendererWillRender with every type below kRendererTypeCount, so a type added
// without its list would read past the array.
static_assert(sizeof(GlobalCallbacks::rendererWillRender) / sizeof(GlobalCallbacks::rendererWillRender[0]) == kRendererTypeCount,
    "one will-render list per renderer type");

namespace
{
enum : int32_t
{
    // The minimum handed to SplitWorkIntoRanges, which keeps small visible lists from being cut
    // into jobs too short to pay for their scheduling.
    kMinRenderersPerSplitJob = 500,
    kPrepareAllNodeData = 3,
};

// After the probe culling: the camera's record of every candidate probe.
void BuildVisibleProbesJob(void* userData)
{
    CullResults& results = *static_cast<CullResults*>(userData);
    GetReflectionProbes().BuildVisibleProbes(results.probeIdentityIndices, results.visibleProbes, results.visibleProbeRecords);
}

// The split of one visible list: its ranges and, per range, the positions of the renderers
// someone wants to hear about.
struct SplitListBlock
{
    const IndexList* visible = nullptr;
    const SceneNode* nodes = nullptr;
    CullResults* results = nullptr;
    int32_t firstPosition = 0;
    const uint8_t* typeFlags = nullptr;
    const bool* anyTypeWanted = nullptr;
    dynamic_array<int32_t> outputs[kMaxJobsPerWorkload];
    WorkRange ranges[kMaxJobsPerWorkload] = {};
    int32_t jobCount = 0;
};

// One heap block serves all jobs of a split. The list blocks hold pointers into it, so it must not
// move, and the combining job, the last to use it, frees it.
struct alignas(16) SplitJobData
{
    SplitListBlock lists[kRendererListCount];
    JobFence listFences[kRendererListCount];
    int32_t firstPositions[kRendererListCount] = {};
    uint8_t typeFlags[kRendererTypeCount] = {};
    bool anyTypeWanted = false;
    int32_t listCount = kRendererListCount;
    CullResults* results = nullptr;
};

// The node's flag is tested first because it needs no read of the renderer. A flagged node passes
// even when its renderer is null, so users of the result have to allow for null.
bool WantsRenderer(const SceneNode& node, const uint8_t* typeFlags)
{
    if ((node.flags & kSceneNodeWillRenderCallback) != 0)
        return true;
    return node.renderer != nullptr && typeFlags[node.renderer->GetRendererType()] != 0;
}

// Runs after scene culling, since the visible sizes are not known before. The registered types are
// sampled once here, so the range jobs and the combining job decide by the same flags even if a
// callback is registered meanwhile.
void RendererTypeSplitPrepareJob(void* userData)
{
    SplitJobData& data = *static_cast<SplitJobData*>(userData);
    int32_t position = 0;
    for (int32_t list = 0; list < data.listCount; ++list)
    {
        data.firstPositions[list] = position;
        data.lists[list].firstPosition = position;
        position += data.lists[list].visible->size;
    }
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        data.typeFlags[type] = callbacks.rendererWillRender[type].GetCount() != 0 ? 1 : 0;
        data.anyTypeWanted = data.anyTypeWanted || data.typeFlags[type] != 0;
    }
}

// Each range appends only to its own output, so the parallel jobs need no lock. What is stored is
// the position in the visible list, not the node index: if indices[7] is 42 and node 42 is wanted,
// the output gets 7. Positions come out ascending, which the combining job relies on for order.
void RendererTypeSplitRangeJob(void* userData, uint32_t rangeIndex)
{
    SplitListBlock& block = *static_cast<SplitListBlock*>(userData);
    const WorkRange& range = block.ranges[rangeIndex];
    dynamic_array<int32_t>& output = block.outputs[rangeIndex];
    const int32_t* indices = block.visible->indices;
    const int64_t end = range.startIndex + range.itemCount;
    // Without a per-type callback only the nodes' own flags decide, and the renderers, one cache
    // miss each, are not read.
    if (!*block.anyTypeWanted)
    {
        for (int64_t position = range.startIndex; position < end; ++position)
        {
            if ((block.nodes[indices[position]].flags & kSceneNodeWillRenderCallback) != 0)
                output.push_back(static_cast<int32_t>(position));
        }
        return;
    }
    for (int64_t position = range.startIndex; position < end; ++position)
    {
        if (WantsRenderer(block.nodes[indices[position]], block.typeFlags))
            output.push_back(static_cast<int32_t>(position));
    }
}

// The range jobs are started from inside this job because the number of ranges depends on the
// culled size. Its own end therefore does not mean that they are over; their fence is left in
// listFences for the combining job to complete. An empty list leaves jobCount at 0 and starts
// nothing.
void RendererTypeSplitListJob(void* userData, uint32_t listIndex)
{
    SplitJobData& data = *static_cast<SplitJobData*>(userData);
    SplitListBlock& block = data.lists[listIndex];
    block.jobCount = SplitVisibleListIntoRanges(block.ranges, block.visible->size);
    if (block.jobCount == 0)
        return;
    ScheduleParallelJob(data.listFences[listIndex], RendererTypeSplitRangeJob, &block, block.jobCount, nullptr);
}

// Appends in list order, then range order, then position order, so the arrays keep the order
// of the visible lists.
void RendererTypeSplitCombineJob(void* userData)
{
    SplitJobData* data = static_cast<SplitJobData*>(userData);
    CullResults& results = *data->results;
    for (int32_t list = 0; list < data->listCount; ++list)
    {
        // This job was scheduled after the list jobs only, so the range jobs they started may
        // still be filling the outputs read below.
        CompleteJobFence(data->listFences[list]);
        SplitListBlock& block = data->lists[list];
        for (int32_t range = 0; range < block.jobCount; ++range)
        {
            for (int32_t position : block.outputs[range])
            {
                const SceneNode& node = block.nodes[block.visible->indices[position]];
                // The two tests are independent: a renderer whose node has the flag and whose type
                // has a callback goes into both arrays. The flag alone does not prove that there
                // is a renderer, so willRenderRenderers can hold nulls, which
                // SendWillRenderMessages skips.
                if ((node.flags & kSceneNodeWillRenderCallback) != 0)
                    results.willRenderRenderers.push_back(node.renderer);
                if (node.renderer != nullptr && data->typeFlags[node.renderer->GetRendererType()] != 0)
                    results.perTypeRenderers[node.renderer->GetRendererType()].push_back(node.renderer);
            }
        }
    }
    DeleteObjectWithLabel(data, kMemTempJobAlloc);
}

// A camera's light culling between the main thread's gathering and the finishing job.
struct LightCullingHeader
{
    LightCullingContext context;
    LightCullingViewParams view;
    // Read from the quality settings on the scheduling thread, so that the finishing job does not
    // have to consult them.
    uint8_t shadowsEnabled = 0;
    int32_t renderingPath = 0;
    CullResults* results = nullptr;
};

// Takes the values from the culling parameters and, when there is a shadow culling record, refines
// them with its camera properties. Without that record the near plane, far plane and shadow
// distance keep the defaults of LightCullingCameraParams, and the direction is set only if more
// than four planes were given.
void FillLightCullingCameraValues(const CullingParameters& parameters, const ShadowCullingRecord* shadowCulling, LightCullingCameraParams& camera)
{
    const int32_t planeCount = std::min<int32_t>(parameters.cullingPlaneCount, kMaxCullingPlanes);
    for (int32_t plane = 0; plane < planeCount; ++plane)
        camera.cullingPlanes[plane] = parameters.cullingPlanes[plane];
    camera.cullingPlaneCount = planeCount;
    camera.cullingMask = parameters.cullingMask;
    camera.sceneCullingMask = parameters.sceneCullingMask;
    camera.position = parameters.position;
    // Both eyes start with the same matrix, so code that reads either one works for a mono camera;
    // the stereo flag below replaces the pair.
    camera.worldToClip[0] = camera.worldToClip[1] = parameters.worldToClip;
    camera.stereo = parameters.stereo;
    if (shadowCulling == nullptr)
    {
        // The near plane faces along the view.
        if (planeCount > 4)
            camera.forward = parameters.cullingPlanes[4].normal;
        return;
    }
    const CameraProperties& properties = shadowCulling->properties;
    camera.forward = properties.viewDirection;
    camera.nearPlane = properties.nearPlane;
    camera.farPlane = properties.farPlane;
    camera.shadowDistance = properties.shadowDistance;
    if (properties.flags & kCameraPropertiesStereo)
    {
        camera.worldToClip[0] = properties.stereoWorldToClip[0];
        camera.worldToClip[1] = properties.stereoWorldToClip[1];
    }
}

// Appends the local lights behind the records already present and treats only those new ones. With
// 2 directional records and 3 local lights added, before is 2 and records 2 to 4 are assigned;
// CullLights has dealt with 0 and 1. The same holds for the shadowed records, so no caster culling
// is started twice.
void LightCullingFinishJob(void* userData)
{
    LightCullingHeader* header = static_cast<LightCullingHeader*>(userData);
    CullResults& results = *header->results;
    const size_t before = results.visibleLights.records.size();
    AddLocalCulledLights(header->context, header->view, results.visibleLights);
    if (header->shadowsEnabled && header->renderingPath != 0)
    {
        const size_t shadowedBefore = results.shadowedLights.size();
        AssignShadowedLightRecords(results.visibleLights, results.shadowedLights, before, results.visibleLights.records.size());
        ScheduleShadowCasterCullingRange(shadowedBefore, results.shadowedLights.size(), results);
    }
    // The context's destruction drops its light references.
    DeleteObjectWithLabel(header, kMemTempJobAlloc);
}

// Extends the array so that each entry equals its own index, writing only the new part: from size
// 2 to count 5 it adds 2, 3 and 4. A count below the present size shortens the array.
void FillIdentity(dynamic_array<int32_t>& indices, size_t count)
{
    const size_t first = indices.size();
    indices.resize_uninitialized(count);
    for (size_t index = first; index < count; ++index)
        indices[index] = static_cast<int32_t>(index);
}
}

// Returns the number of ranges filled in, at most what the caller's fixed array holds. An empty or
// negative count gives 0, which callers take as nothing to schedule.
int32_t SplitVisibleListIntoRanges(WorkRange ranges[kMaxJobsPerWorkload], int32_t visibleCount)
{
    if (visibleCount <= 0)
        return 0;
    return SplitWorkIntoRanges(ranges, visibleCount, kMinRenderersPerSplitJob);
}

void CullingParameters::Init(const LODParameters& lod, uint32_t layerMask, const Plane* planes, int32_t planeCount)
{
    lodParameters = lod;
    // Planes beyond kMaxCullingPlanes are dropped and a negative count becomes 0, in which case
    // the planes pointer is not read.
    cullingPlaneCount = std::clamp<int32_t>(planeCount, 0, kMaxCullingPlanes);
    for (int32_t plane = 0; plane < cullingPlaneCount; ++plane)
        cullingPlanes[plane] = planes[plane];
    layerCullMode = kLayerCullNone;
    cullingMask = layerMask;
    // Only bit 63 is set. Unless the caller changes the mask afterwards, CullReflectionProbes
    // keeps just the probes whose own mask has that bit.
    sceneCullingMask = 0x8000000000000000ull;
}

SharedRendererScene::SharedRendererScene(MemLabelId label)
    : ThreadSharedObject<SharedRendererScene>(label), nodes(label), secondNodes(label)
{
}

// The per-node jobs were given this scene's nodes, lights and probes, so they have to end before
// any of those arrays is freed. The lightmap data is released here to balance the
// AcquireSharedData made when the scene was built.
SharedRendererScene::~SharedRendererScene()
{
    CompleteJobFence(perNodeLists.lightFence);
    CompleteJobFence(perNodeLists.probeFence);
    if (lightmapData != nullptr)
        lightmapData->Release();
    lights.Release();
}

CullResults::CullResults()
{
    // The per-type arrays are job memory like the rest.
    for (dynamic_array<BaseRenderer*>& renderers : perTypeRenderers)
    {
        // Elements of a member array cannot be given a constructor argument, so each is destroyed
        // and built again in place with the job label.
        renderers.~dynamic_array();
        new (&renderers) dynamic_array<BaseRenderer*>(kMemTempJobAlloc);
    }
}

CullResults::~CullResults()
{
    // Has to come first: the jobs write into the lists, light records and arrays that the rest of
    // this destructor frees.
    SyncFences();
    ReleaseSharedRendererScene();
    for (ShadowedLightRecord& record : shadowedLights)
        DestroyVisibleIndexLists(record.casterLists);
    DestroyVisibleIndexLists(visibleLists);
    if (shadowCulling != nullptr)
        DeleteObjectWithLabel(shadowCulling, kMemTempJobAlloc);
    if (shadowCullInfo != nullptr)
        DeleteObjectWithLabel(shadowCullInfo, kMemTempJobAlloc);
    visibleLights.Release();
}

void CullResults::PrepareOcclusionQuery(const void*)
{
    visibleLights.directionalCount = visibleLights.visibleSpotCount = visibleLights.visiblePointCount = 0;
    visibleLights.fadedSpotCount = visibleLights.fadedPointCount = 0;
    // This system has no occlusion-culling module: there is never a query to make.
    occlusionQuery = nullptr;
}

// Keeps the sources in parameters, because the split and the shared scene later take their nodes
// from there. The nodes are kept by pointer, so they must outlive those uses. Earlier lists are
// destroyed first, which lets the record be used for another cull.
void CullResults::AllocateVisibleIndexLists(const CullingRendererList sources[kRendererListCount])
{
    for (int32_t list = 0; list < kRendererListCount; ++list)
        parameters.rendererLists[list] = sources[list];
    DestroyVisibleIndexLists(visibleLists);
    CreateVisibleIndexLists(parameters, visibleLists);
}

// Schedules everything first and waits late, so the jobs overlap with the light gathering on this
// thread. On return the scene, split, light and caster work is over and the will-render messages
// have been sent.
void CullResults::CompleteCulling(CullingParameters& cullingParameters)
{
    cullingParameters.visibleLists = visibleLists;
    ScheduleSceneCullingJobs(sceneCullingFence, occlusionFence, cullingParameters, visibleLists);
    SplitVisibleByRendererType();
    if (cullingParameters.cullLightsAndShadowCasters)
    {
        // Lights added by callbacks (particle systems) may read the per-type arrays.
        if (GetLightCullingCallbacks().GetCount() != 0)
            CompleteJobFence(splitFence);
        CullLights(cullingParameters);
    }
    if (cullingParameters.cullReflectionProbes)
        CullReflectionProbes(cullingParameters);
    // The callbacks below read the visible lists, so scene culling must be over. Probe culling is
    // not waited for in this method; GetOrCreateSharedRendererScene and SyncFences do that.
    CompleteJobFence(sceneCullingFence);
    // The split jobs read each renderer's type from its flags word, which the after-culling
    // callbacks write (the visible bit).
    CompleteJobFence(splitFence);
    GetGlobalCallbacks().afterCulling.Invoke(visibleLists, cullingParameters.rendererLists);
    SendWillRenderMessages(willRenderRenderers);
    // The renderer-type jobs move renderers' bounds, which shadow-caster culling reads.
    CompleteShadowCasterCulling();
    GetRendererUpdateManager().ScheduleRendererTypeJobs(GetRendererScene());
}

// The finishing job may append shadowed lights and start their caster jobs, so it has to end
// before the loop. Walking the array earlier could miss its records or race with its growth.
void CullResults::CompleteShadowCasterCulling()
{
    CompleteJobFence(lightFinishFence);
    for (ShadowedLightRecord& record : shadowedLights)
        CompleteJobFence(record.casterFence);
}

// Only schedules: prepare after scene culling, then one job per list, then the combining job
// behind splitFence. willRenderRenderers and perTypeRenderers may not be read before that fence is
// complete.
void CullResults::SplitVisibleByRendererType()
{
    SplitJobData* data = NewObjectWithLabel<SplitJobData>(kMemTempJobAlloc);
    data->results = this;
    for (int32_t list = 0; list < kRendererListCount; ++list)
    {
        SplitListBlock& block = data->lists[list];
        block.visible = &visibleLists[list];
        block.nodes = parameters.rendererLists[list].nodes;
        block.results = this;
        // These two are pointers rather than copies because the prepare job fills in the values
        // only later.
        block.typeFlags = data->typeFlags;
        block.anyTypeWanted = &data->anyTypeWanted;
    }
    JobFence prepared, listed;
    ScheduleJobAfter(prepared, RendererTypeSplitPrepareJob, data, sceneCullingFence);
    ScheduleParallelJobAfter(listed, RendererTypeSplitListJob, data, data->listCount, prepared, nullptr);
    ScheduleJobAfter(splitFence, RendererTypeSplitCombineJob, data, listed);
}

// Directional lights are placed at once on this thread, while local lights go through jobs and are
// added by LightCullingFinishJob. The header carries the context and view between the two and
// belongs to that job once it is scheduled.
void CullResults::CullLights(const CullingParameters& cullingParameters)
{
    const LightManager& manager = GetLightManager();
    // With neither lights nor callbacks no job is started, so the summary flags are cleared here
    // by hand; otherwise a reused record would still report an earlier main light.
    if (manager.GetHead().IsEmptyHead() && GetLightCullingCallbacks().GetCount() == 0)
    {
        visibleLights.hasMainLight = 0;
        visibleLights.anyDirectionalShadows = 0;
        return;
    }
    // With a culling callback the path runs without lights too: the summary must not keep what
    // an earlier cull said.
    visibleLights.ClearSummaryFlags();
    const QualitySettings* quality = GetQualitySettings();
    LightCullingHeader* header = NewObjectWithLabel<LightCullingHeader>(kMemTempJobAlloc);
    header->shadowsEnabled = quality != nullptr && quality->GetCurrent().shadows != 0 ? 1 : 0;
    header->renderingPath = cullingParameters.renderingPath;
    header->results = this;

    LightCullingCameraParams camera;
    FillLightCullingCameraValues(cullingParameters, shadowCulling, camera);
    const int32_t localCount = GatherLightsForCulling(header->context, camera);
    lightIndices.clear();
    FillIdentity(lightIndices, static_cast<size_t>(localCount));
    FillLightCullingViewParams(camera, header->view);

    AddDirectionalCulledLights(header->context, visibleLights);
    header->context.directionalLights.clear_dealloc();
    const size_t placed = visibleLights.records.size();
    visibleLights.records.reserve(placed + static_cast<size_t>(localCount));
    shadowedLights.reserve(placed + static_cast<size_t>(localCount));
    lightIdentityIndices.clear();
    FillIdentity(lightIdentityIndices, placed);
    AssignShadowedLightRecords(visibleLights, shadowedLights, 0, placed);

    const int32_t added = InvokeLightCullingCallbacks(header->context, header->view);
    FillIdentity(lightIdentityIndices, placed + static_cast<size_t>(std::max(added, 0)));
    // Caster jobs write into the shadowed-light records: the finishing job's lights must find
    // room without moving them.
    shadowedLights.reserve(placed + static_cast<size_t>(localCount) + static_cast<size_t>(std::max(added, 0)));
    ScheduleLightCullingJobs(header->context, JobFence());
    if (header->shadowsEnabled)
        ScheduleShadowCasterCulling(static_cast<int32_t>(shadowedLights.size()), cullingParameters, *this);
    // Copied out before the finishing job is scheduled, because that job deletes the header and
    // could do so before this thread reads it again.
    lightCullingFence = header->context.fence;
    ScheduleJobAfter(lightFinishFence, LightCullingFinishJob, header, lightCullingFence);
}

void CullResults::CullReflectionProbes(const CullingParameters& cullingParameters)
{
    GetReflectionProbeAnchorManager().UpdateAnchors();
    ReflectionProbes& probes = GetReflectionProbes();
    // The rebuild may replace the probe data, so it comes before the reference to the array is
    // taken.
    probes.RebuildProbeDataIfChanged();
    const dynamic_array<ReflectionProbeData>& data = probes.GetData().data;
    probeIdentityIndices.clear();
    for (size_t slot = 0; slot < data.size(); ++slot)
    {
        // Entries are slots in the probe data, and they can have gaps: with three probes of which
        // slot 1 shares no mask bit with the camera, the array is 0, 2.
        if ((data[slot].sceneCullingMask & cullingParameters.sceneCullingMask) != 0)
            probeIdentityIndices.push_back(static_cast<int32_t>(slot));
    }
    visibleProbeRecords.clear();
    if (probeIdentityIndices.empty())
        return;
    // The jobs go on using these arrays after the method returns, which is why they are members
    // and must stay untouched until probeFinishFence is complete.
    probes.ScheduleCullingJob(cullingParameters.cullingPlanes, cullingParameters.cullingPlaneCount, probeIdentityIndices, visibleProbes, probeCullingFence);
    ScheduleJobAfter(probeFinishFence, BuildVisibleProbesJob, this, probeCullingFence);
}

void CullResults::SendWillRenderMessages(const dynamic_array<BaseRenderer*>& renderers)
{
    RendererScene& scene = GetRendererScene();
    // The lock spans the whole loop, so any new way out of this method has to release it as well.
    scene.SetCallbackLock(true);
    for (BaseRenderer* renderer : renderers)
    {
        // Only scene renderers are components with a game object to tell.
        if (renderer == nullptr || renderer->GetRendererType() == kRendererIntermediate)
            continue;
        MessageData data;
        static_cast<Renderer*>(renderer)->SendMessage(kWillRenderObject, data);
    }
    scene.SetCallbackLock(false);
}

// Waits for every job that writes into this record. The caster fences come after lightFinishFence
// because the finishing job can still add records, each with a fence of its own.
void CullResults::SyncFences()
{
    CompleteJobFence(sceneCullingFence);
    CompleteJobFence(occlusionFence);
    CompleteJobFence(shadowCullingFence);
    CompleteJobFence(lightFinishFence);
    CompleteJobFence(lightCullingFence);
    CompleteJobFence(probeCullingFence);
    CompleteJobFence(probeFinishFence);
    // The split writes into this record; it must be over before the record goes.
    CompleteJobFence(splitFence);
    for (ShadowedLightRecord& record : shadowedLights)
        CompleteJobFence(record.casterFence);
}

// Gives up this record's reference only, so other holders keep the scene alive. Clearing the
// pointer makes a second call harmless and lets a later request build a new scene.
void CullResults::ReleaseSharedRendererScene()
{
    if (sharedScene == nullptr)
        return;
    sharedScene->Release();
    sharedScene = nullptr;
}

// Links the two arrays both ways for the lights from first up to end. If lights 0 and 2 cast
// shadows, light 1 does not and shadowedLights is empty, the lights get 0, -1 and 1, and the two
// new records hold light indices 0 and 2. An end past the last record is cut back.
void AssignShadowedLightRecords(CulledLights& lights, dynamic_array<ShadowedLightRecord>& shadowedLights, size_t first, size_t end)
{
    end = std::min(end, lights.records.size());
    for (size_t index = first; index < end; ++index)
    {
        CulledLightRecord& record = lights.records[index];
        const bool shadowed = record.visible && record.castsShadowsHere && record.light != nullptr && record.light->HasShadows();
        if (!shadowed)
        {
            record.shadowedLightIndex = -1;
            continue;
        }
        record.shadowedLightIndex = static_cast<int32_t>(shadowedLights.size());
        AppendShadowedLightRecord(shadowedLights).lightIndex = static_cast<int32_t>(index);
    }
}

// Capacity doubles when full, going 1, 2, 4, and growth moves the records. Callers with caster
// jobs running must therefore have reserved enough, and the returned reference holds only until
// the next growth.
ShadowedLightRecord& AppendShadowedLightRecord(dynamic_array<ShadowedLightRecord>& shadowedLights)
{
    if (shadowedLights.size() == shadowedLights.capacity())
        shadowedLights.reserve(shadowedLights.capacity() == 0 ? 1 : shadowedLights.capacity() * 2);
    shadowedLights.push_back(ShadowedLightRecord());
    ShadowedLightRecord& record = shadowedLights.back();
    const float infinity = std::numeric_limits<float>::infinity();
    // An inverted box stands for no casters yet. The first point merged in sets both corners,
    // since min(infinity, 2) and max(-infinity, 2) are both 2.
    record.casterBoundsMin = Vector3f(infinity, infinity, infinity);
    record.casterBoundsMax = Vector3f(-infinity, -infinity, -infinity);
    return record;
}

// The view matrix comes from the caller and is stored beside the camera's own world-to-camera
// matrix, so the two may differ.
void CameraRenderContext::FromCamera(CameraRenderContext& context, const Camera& camera, const Matrix4x4f& viewMatrix)
{
    context.renderKind = camera.GetCameraType();
    context.viewMatrix = viewMatrix;
    context.worldToCamera = camera.GetWorldToCameraMatrix();
    context.cullingMatrix = camera.GetCullingMatrix();
    context.velocity = camera.GetVelocity();
    context.frustumWidthAtFar = camera.GetFrustumWidthAtFar();
    context.farPlane = camera.GetFar();
    context.orthographic = camera.GetOrthographic() ? 1 : 0;
}

// Needs the arrays the split filled, so splitFence must be complete. A type that had no callback
// when the split was prepared has an empty array and is skipped, even if one has been registered
// since.
void InvokePerTypeWillRenderCallbacks(const dynamic_array<BaseRenderer*> perType[kRendererTypeCount], const CameraRenderContext& context)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        if (!perType[type].empty())
            callbacks.rendererWillRender[type].Invoke(perType[type].data(), static_cast<int32_t>(perType[type].size()), context);
    }
}

// Builds the scene on the first request and returns the same one afterwards. The results keep the
// reference that ReleaseSharedRendererScene drops, so a caller that needs the scene for longer
// must take its own. The visible lists have to be complete before the call, since the nodes are
// prepared from them.
SharedRendererScene* GetOrCreateSharedRendererScene(CullResults& results)
{
    if (results.sharedScene != nullptr)
        return results.sharedScene;
    SharedRendererScene* scene = NewObjectWithLabel<SharedRendererScene>(kMemTempJobAlloc, kMemTempJobAlloc);
    results.sharedScene = scene;

    RenderNodeSourceLists lists;
    for (int32_t list = 0; list < kRendererListCount; ++list)
    {
        lists.visible[list] = &results.visibleLists[list];
        lists.nodes[list] = results.parameters.rendererLists[list].nodes;
    }
    lists.lodDataSets = results.parameters.lodDataSets;
    if (const SortingGroupManager* sortingGroups = GetSortingGroupManager())
        sortingGroups->CopyRecords(scene->sortingGroups);
    // Nodes look their light probes up in the render's lighting snapshot.
    scene->lighting.Init(GetLightmapSettings(), GetRenderSettings());
    lists.lightProbes = &scene->lighting;
    PrepareRenderNodes(lists, kPrepareAllNodeData, scene->nodes);

    CompleteJobFence(results.lightFinishFence);
    CopyVisibleLightList(results.visibleLights, scene->lights);
    // CompleteCulling leaves the probe jobs running, so this may be the first wait for them;
    // visibleProbeRecords is not ready to copy before it.
    CompleteJobFence(results.probeFinishFence);
    scene->probes = results.visibleProbeRecords;
    GetReflectionProbes().CopyDataTo(scene->probeData);
    if (const LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager())
        volumes->CopyFrameData(scene->proxyVolumes);
    if (results.parameters.perPathData)
    {
        // Scheduled after the copies because the jobs work on the scene's own nodes, lights and
        // probes. Those arrays must not be resized until the fences in perNodeLists are complete.
        SchedulePerNodeLightLists(results.parameters.renderingPath, scene->nodes, scene->lights, scene->perNodeLists);
        SchedulePerNodeProbeLists(scene->nodes, scene->probes.data(), static_cast<int32_t>(scene->probes.size()), scene->perNodeLists);
    }

    if (LightmapSettings* lightmaps = GetLightmapSettings())
    {
        scene->lightmapData = lightmaps->AcquireSharedData();
        scene->realtimeGI = IsRealtimeGIEnabled(lightmaps->GetGISettings()) ? 1 : 0;
    }
    return scene;
}

void CalculateShadowCullPlanes(CameraProperties& properties)
{
    ExtractProjectionPlanes(properties.lodMatrix, properties.shadowCullPlanes);
    const Vector3f& forward = properties.viewDirection;
    // Replaces the sixth extracted plane with one facing back at the camera. For a camera at z =
    // 10 looking along +z with shadow distance 50, the normal is (0, 0, -1) and the distance 60: a
    // point at z = 30 gives 30 and is inside, z = 60 lies on the plane, and z = 70 gives -10 and
    // is outside.
    const Vector3f position(properties.cameraToWorld.Get(0, 3), properties.cameraToWorld.Get(1, 3), properties.cameraToWorld.Get(2, 3));
    // Nothing beyond the shadow distance casts into the view's shadows.
    properties.shadowCullPlanes[5] = Plane(-forward, Dot(forward, position) + properties.shadowDistance);
}
