/*
 * Works out, for each prepared render node, which culled lights affect it and which visible
 * reflection probes overlap it. The two scheduling functions wait for their earlier jobs, clear
 * the old results, fill a job data object and split the nodes into ranges. A job writes a list of
 * its own with offsets relative to that list; the combine step then joins the lists, rebases the
 * offsets and deletes the job data. The getters read the joined arrays without waiting, so the
 * matching fence must be complete before they are called. The nodes, lights and probes passed in
 * must stay alive and unchanged until then.
 */
#include "Runtime/Camera/Lighting/PerNodeLightsAndProbes.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
enum : int32_t
{
    // Starting capacities per node, not limits; a job's list grows when its nodes have more
    // entries.
    kReservedLightsPerNode = 5,
    kReservedProbesPerNode = 2,
    kPathLightPrePass = 2,
    kPathDeferred = 3,
};

// Lightmap indices below this count as lightmapped; 0xFFFE and 0xFFFF do not.
const uint16_t kFirstNoLightmapIndex = 0xFFFE;

// Shared by the jobs of one scheduling call. A job writes to its own list and to the offsets of
// its own nodes, so the jobs need no lock between them. The nodes, lights and output are plain
// pointers that this object does not own.
struct PerNodeLightListJobData
{
    PerNodeLightListJobData()
    {
        // Job lists are per-frame memory like the rest.
        for (dynamic_array<NodeLightEntry>& list : lists)
        {
            // The array elements were already built by their default constructor, so each is
            // destroyed first and then built again in place with the wanted memory label.
            list.~dynamic_array();
            new (&list) dynamic_array<NodeLightEntry>(kMemTempJobAlloc);
        }
    }

    const RenderNode* nodes = nullptr;
    uint32_t nodeCount = 0;
    const CulledLights* lights = nullptr;
    PerNodeLightsAndProbes* output = nullptr;
    dynamic_array<uint8_t> wantsList { kMemTempJobAlloc };   // per node: 1 when it gets a list
    dynamic_array<uint32_t> offsets { kMemTempJobAlloc };    // per node, relative to its job's list
    dynamic_array<Matrix4x4f> spotToClip { kMemTempJobAlloc };  // per light record, set for spot lights
    WorkRange ranges[kMaxJobsPerWorkload];
    int32_t rangeCount = 0;
    dynamic_array<NodeLightEntry> lists[kMaxJobsPerWorkload];
};

// The box's corners as the overlap volume computes them.
inline MinMaxAABB ToCorners(const AABB& box)
{
    return MinMaxAABB(box.m_Center - box.m_Extent, box.m_Center + box.m_Extent);
}

// Whether two closed boxes meet; touching counts.
inline bool CornersOverlap(const MinMaxAABB& a, const MinMaxAABB& b)
{
    return a.m_Min.x <= b.m_Max.x && b.m_Min.x <= a.m_Max.x && a.m_Min.y <= b.m_Max.y && b.m_Min.y <= a.m_Max.y && a.m_Min.z <= b.m_Max.z
        && b.m_Min.z <= a.m_Max.z;
}

// Whether the boxes are certainly apart on some axis, with a margin, so that the exact tests
// after it would reject them too; a cheap first look before those.
inline bool BoxesClearlyApart(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // With extents of 1 and 2 the reach is 3 x 1.001 + 0.0001 = 3.0031, so boxes whose centres
        // are 3 apart still go on to the exact tests despite rounding.
        const float reach = (a.m_Extent[axis] + b.m_Extent[axis]) * 1.001f + 0.0001f;
        if (std::fabs(a.m_Center[axis] - b.m_Center[axis]) > reach)
            return true;
    }
    return false;
}

struct PerNodeProbeListJobData
{
    PerNodeProbeListJobData()
    {
        for (dynamic_array<int32_t>& list : lists)
        {
            list.~dynamic_array();
            new (&list) dynamic_array<int32_t>(kMemDynamicArray);
        }
    }

    const RenderNode* nodes = nullptr;
    uint32_t nodeCount = 0;
    const VisibleReflectionProbe* probes = nullptr;
    int32_t probeCount = 0;
    dynamic_array<MinMaxAABB> probeCorners { kMemTempJobAlloc };   // per probe, made once for all nodes
    PerNodeLightsAndProbes* output = nullptr;
    dynamic_array<int32_t> offsets { kMemTempJobAlloc };   // per node, relative to its job's list
    WorkRange ranges[kMaxJobsPerWorkload];
    int32_t rangeCount = 0;
    dynamic_array<int32_t> lists[kMaxJobsPerWorkload];
};

// Fills the list for one range of nodes. Entries are positions in the probes array, not the
// probes' dataIndex values.
void PerNodeProbeListJob(void* userData, uint32_t jobIndex)
{
    PerNodeProbeListJobData& data = *static_cast<PerNodeProbeListJobData*>(userData);
    const WorkRange& range = data.ranges[jobIndex];
    dynamic_array<int32_t>& list = data.lists[jobIndex];
    list.reserve(static_cast<size_t>(range.itemCount) * kReservedProbesPerNode);
    for (int64_t nodeIndex = range.startIndex; nodeIndex < range.startIndex + range.itemCount; ++nodeIndex)
    {
        // Written before the node can be skipped, so that a node without probes starts where the
        // next one does and reads as empty.
        data.offsets[static_cast<size_t>(nodeIndex)] = static_cast<int32_t>(list.size());
        const RenderNode& node = data.nodes[nodeIndex];
        if (((node.rendererFlags >> kReflectionProbeUsageShift) & 3u) == 0)
            continue;
        // A visible custom probe is the node's only one.
        const int16_t customIndex = node.reflectionProbeIndices[0];
        // Looks the custom probe up by dataIndex and stops at the first match; -1 skips the
        // search. When the custom probe is not among the visible ones, custom stays -1 and the
        // node falls back to the overlap test.
        int32_t custom = -1;
        for (int32_t probe = 0; customIndex != -1 && probe < data.probeCount && custom < 0; ++probe)
        {
            if (data.probes[probe].dataIndex == customIndex)
                custom = probe;
        }
        if (custom >= 0)
        {
            list.push_back(custom);
            continue;
        }
        // A positive overlap volume is an overlap of the closed boxes.
        const MinMaxAABB nodeCorners = ToCorners(node.reflectionProbeSamplingAABB);
        const MinMaxAABB* corners = data.probeCorners.data();
        for (int32_t probe = 0; probe < data.probeCount; ++probe)
        {
            if (CornersOverlap(corners[probe], nodeCorners))
                list.push_back(probe);
        }
    }
}

void CombinePerNodeProbeLists(void* userData)
{
    PerNodeProbeListJobData* data = static_cast<PerNodeProbeListJobData*>(userData);
    PerNodeLightsAndProbes& output = *data->output;
    size_t total = 0;
    for (int32_t job = 0; job < data->rangeCount; ++job)
        total += data->lists[job].size();
    output.probeIndices.clear();
    output.probeIndices.reserve(total);
    // The extra last element holds the end of the final node, since a node's end is read as the
    // start of the next.
    output.probeOffsets.resize_uninitialized(data->nodeCount + 1);
    for (int32_t job = 0; job < data->rangeCount; ++job)
    {
        const WorkRange& range = data->ranges[job];
        // Turns job-relative offsets into positions in the joined array. If job 0 produced 7
        // entries, an offset of 3 in job 1 becomes 10.
        const int32_t base = static_cast<int32_t>(output.probeIndices.size());
        for (int64_t node = range.startIndex; node < range.startIndex + range.itemCount; ++node)
            output.probeOffsets[static_cast<size_t>(node)] = data->offsets[static_cast<size_t>(node)] + base;
        for (int32_t probe : data->lists[job])
            output.probeIndices.push_back(probe);
    }
    output.probeOffsets[data->nodeCount] = static_cast<int32_t>(output.probeIndices.size());
    DeleteObjectWithLabel(data, kMemTempJobAlloc);
}

// A material draws in the forward loop on a deferred path when it is transparent or its shader
// has no pass for the path.
bool MaterialDrawsForward(const RenderNodeMaterial& material, int32_t renderingPath)
{
    const Shader* shader = material.sharedData != nullptr ? material.sharedData->shader : nullptr;
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    // A negative custom queue means the shader's own queue applies, or the default when there is
    // no runtime shader.
    int32_t queue = material.customRenderQueue;
    if (queue < 0)
        queue = runtime != nullptr ? runtime->m_RenderQueue : Tintrix::kDefaultRenderQueue;
    if (queue > 2500)
        return true;
    const int32_t path = renderingPath == kPathLightPrePass ? Tintrix::kRenderPathPrepass : Tintrix::kRenderPathDeferred;
    return runtime == nullptr || runtime->m_PathSubShader[path] < 0;
}

// On paths other than the two deferred ones each node gets a list. On those two, lists are made
// just for nodes that meet one of the conditions below, and a single forward material is enough.
bool NodeWantsLightList(const RenderNode& node, int32_t renderingPath, const CulledLights& lights)
{
    if (renderingPath != kPathLightPrePass && renderingPath != kPathDeferred)
        return true;
    // Anything but 0xFFFF qualifies here, so 0xFFFE does too, unlike in the lightmapped test
    // below.
    if (GetGraphicsCaps().maxRenderTargets <= 4 && node.lightmapIndex != 0xFFFF)
        return true;
    if (lights.hasMainLight && !lights.records.empty() && lights.records[0].light != nullptr && lights.records[0].bakeKind == 1
        && node.lightmapIndex < kFirstNoLightmapIndex)
        return true;
    if (((node.rendererFlags >> kLightProbeUsageShift) & 7u) != 0)
        return true;
    for (int32_t slot = 0; slot < node.materialCount; ++slot)
    {
        if (MaterialDrawsForward(node.materials[slot], renderingPath))
            return true;
    }
    return false;
}

bool IsPointLightCulledForNode(const CulledLightRecord& light, uint32_t layerBit, bool lightmapped, const RenderNode& node)
{
    // A light with a bakeKind other than 0 is left out for lightmapped nodes, and the culling mask
    // must contain the node's layer.
    if ((lightmapped && light.bakeKind != 0) || (light.cullingMask & layerBit) == 0)
        return true;
    const Sphere sphere(light.position, light.range);
    // The world box of a rotated node can be larger than the node's own box, so a sphere that
    // touches it is tested again against the oriented local box; missing either one culls the
    // light.
    return !IntersectAABBSphere(node.worldAABB, sphere) || !IntersectSphereOrientedBox(node.localAABB, node.worldMatrix, node.transformFlags, sphere);
}

// Adds the records [first, end) of the node's spot (spot) or point lights that reach it;
// spotToClip holds each spot record's world-to-clip matrix.
void AddLocalLights(const CulledLights& lights, const Matrix4x4f* spotToClip, int32_t first, int32_t end, bool spot, uint32_t layerBit, bool lightmapped,
    const RenderNode& node, dynamic_array<NodeLightEntry>& list)
{
    for (int32_t index = first; index < end; ++index)
    {
        const CulledLightRecord& light = lights.records[static_cast<size_t>(index)];
        const AABB reach = spot ? light.bounds : AABB(light.position, Vector3f(light.range, light.range, light.range));
        if (BoxesClearlyApart(node.worldAABB, reach))
            continue;
        // The index addresses the matrices as well as the records, so spotToClip must be laid out
        // like lights.records.
        const bool culled = spot ? IsSpotLightCulledForNode(light, spotToClip[index], layerBit, lightmapped, node)
                                 : IsPointLightCulledForNode(light, layerBit, lightmapped, node);
        if (!culled)
            AddNodeLight(lights, node.worldAABB.m_Center, index, list);
    }
}

void PerNodeLightListJob(void* userData, uint32_t jobIndex)
{
    PerNodeLightListJobData& data = *static_cast<PerNodeLightListJobData*>(userData);
    const CulledLights& lights = *data.lights;
    const WorkRange& range = data.ranges[jobIndex];
    dynamic_array<NodeLightEntry>& list = data.lists[jobIndex];
    list.reserve(static_cast<size_t>(range.itemCount) * kReservedLightsPerNode);
    const Matrix4x4f* spotToClip = data.spotToClip.data();

    // The records are expected in this order: directional, visible spots, visible points, faded
    // spots, faded points. Counts of 1, 2, 3, 1 and 1 give the ends 1, 3, 6, 7 and 8.
    const int32_t directionalEnd = lights.directionalCount;
    const int32_t spotEnd = directionalEnd + lights.visibleSpotCount;
    const int32_t pointEnd = spotEnd + lights.visiblePointCount;
    const int32_t fadedSpotEnd = pointEnd + lights.fadedSpotCount;
    const int32_t fadedPointEnd = std::min<int32_t>(fadedSpotEnd + lights.fadedPointCount, static_cast<int32_t>(lights.records.size()));
    for (int64_t nodeIndex = range.startIndex; nodeIndex < range.startIndex + range.itemCount; ++nodeIndex)
    {
        const uint32_t start = static_cast<uint32_t>(list.size());
        if (!data.wantsList[static_cast<size_t>(nodeIndex)])
        {
            data.offsets[static_cast<size_t>(nodeIndex)] = start;
            continue;
        }
        const RenderNode& node = data.nodes[nodeIndex];
        const uint32_t layerBit = 1u << (node.layer & 31u);
        const bool lightmapped = node.lightmapIndex < kFirstNoLightmapIndex;
        for (int32_t index = 0; index < directionalEnd; ++index)
        {
            const CulledLightRecord& light = lights.records[static_cast<size_t>(index)];
            if ((lightmapped && light.bakeKind != 0) || (light.cullingMask & layerBit) == 0)
                continue;
            AddNodeLight(lights, node.worldAABB.m_Center, index, list);
        }
        AddLocalLights(lights, spotToClip, directionalEnd, spotEnd, true, layerBit, lightmapped, node, list);
        AddLocalLights(lights, spotToClip, spotEnd, pointEnd, false, layerBit, lightmapped, node, list);
        // Entries added after this point come from faded lights, so a size that differs later
        // means the node has some.
        const size_t visibleSize = list.size();
        AddLocalLights(lights, spotToClip, pointEnd, fadedSpotEnd, true, layerBit, lightmapped, node, list);
        AddLocalLights(lights, spotToClip, fadedSpotEnd, fadedPointEnd, false, layerBit, lightmapped, node, list);
        if (list.size() != start)
        {
            // Sorts just this node's part, strongest first. Lights of equal weight may come out in
            // either order, since std::sort is not stable.
            std::sort(list.begin() + start, list.end(), [](const NodeLightEntry& a, const NodeLightEntry& b) { return a.weight > b.weight; });
        }
        // The offset and the faded flag share one value, so the offset has to fit into
        // kOffsetMask.
        data.offsets[static_cast<size_t>(nodeIndex)] = start | (list.size() != visibleSize ? PerNodeLightsAndProbes::kHasFadedLights : 0u);
    }
}

void CombinePerNodeLightLists(void* userData)
{
    PerNodeLightListJobData* data = static_cast<PerNodeLightListJobData*>(userData);
    PerNodeLightsAndProbes& output = *data->output;
    size_t total = 0;
    for (int32_t job = 0; job < data->rangeCount; ++job)
        total += data->lists[job].size();
    output.lightEntries.clear();
    output.lightEntries.reserve(total);
    output.lightOffsets.resize_uninitialized(data->nodeCount + 1);
    for (int32_t job = 0; job < data->rangeCount; ++job)
    {
        const WorkRange& range = data->ranges[job];
        const uint32_t base = static_cast<uint32_t>(output.lightEntries.size());
        for (int64_t node = range.startIndex; node < range.startIndex + range.itemCount; ++node)
        {
            const uint32_t offset = data->offsets[static_cast<size_t>(node)];
            // The flag is split off before the base is added and then put back, so the addition
            // works on the offset alone.
            output.lightOffsets[static_cast<size_t>(node)] = (offset & PerNodeLightsAndProbes::kHasFadedLights) | ((offset & PerNodeLightsAndProbes::kOffsetMask) + base);
        }
        for (const NodeLightEntry& entry : data->lists[job])
            output.lightEntries.push_back(entry);
    }
    output.lightOffsets[data->nodeCount] = static_cast<uint32_t>(output.lightEntries.size());
    DeleteObjectWithLabel(data, kMemTempJobAlloc);
}
}

PerNodeLightsAndProbes::PerNodeLightsAndProbes()
    : lightEntries(kMemTempJobAlloc), lightOffsets(kMemTempJobAlloc), probeIndices(kMemTempJobAlloc), probeOffsets(kMemTempJobAlloc)
{
}

PerNodeLightsAndProbes::~PerNodeLightsAndProbes()
{
    // The combine steps write into this object's arrays, so both must have finished before the
    // arrays are freed.
    CompleteJobFence(lightFence);
    CompleteJobFence(probeFence);
}

// Gives null and a count of 0 for an index out of range, for a node without lights and when
// nothing was scheduled. The pointer is good until the next scheduling call clears the entries.
const NodeLightEntry* PerNodeLightsAndProbes::GetNodeLights(uint32_t nodeIndex, int32_t& count) const
{
    count = 0;
    if (static_cast<size_t>(nodeIndex) + 1 >= lightOffsets.size())
        return nullptr;
    const uint32_t start = lightOffsets[nodeIndex] & kOffsetMask;
    const uint32_t end = lightOffsets[nodeIndex + 1] & kOffsetMask;
    if (end <= start || end > lightEntries.size())
        return nullptr;
    count = static_cast<int32_t>(end - start);
    return lightEntries.data() + start;
}

// Returns positions in the probe array that was given to SchedulePerNodeProbeLists, with null and
// a count of 0 in the same cases as GetNodeLights.
const int32_t* PerNodeLightsAndProbes::GetNodeProbes(uint32_t nodeIndex, int32_t& count) const
{
    count = 0;
    if (static_cast<size_t>(nodeIndex) + 1 >= probeOffsets.size())
        return nullptr;
    const int32_t start = probeOffsets[nodeIndex];
    const int32_t end = probeOffsets[nodeIndex + 1];
    if (end <= start || static_cast<size_t>(end) > probeIndices.size())
        return nullptr;
    count = end - start;
    return probeIndices.data() + start;
}

bool PerNodeLightsAndProbes::HasFadedLights(uint32_t nodeIndex) const
{
    return static_cast<size_t>(nodeIndex) < lightOffsets.size() && (lightOffsets[nodeIndex] & kHasFadedLights) != 0;
}

void SchedulePerNodeLightLists(int32_t renderingPath, const RenderNodeQueue& nodes, const CulledLights& lights, PerNodeLightsAndProbes& lists)
{
    // Earlier jobs may still be writing to these arrays, so they have to finish before the arrays
    // are cleared.
    CompleteJobFence(lists.lightFence);
    lists.lightEntries.clear();
    lists.lightOffsets.clear();
    const uint32_t nodeCount = nodes.m_PreparedCount;
    const size_t lightCount = lights.records.size();
    // Leaving with empty offsets makes the getters report no lights for each node.
    if (nodeCount == 0 || lightCount == 0)
        return;

    PerNodeLightListJobData* data = NewObjectWithLabel<PerNodeLightListJobData>(kMemTempJobAlloc);
    data->nodes = nodes.nodes;
    data->nodeCount = nodeCount;
    data->lights = &lights;
    data->output = &lists;
    data->wantsList.resize_uninitialized(nodeCount);
    data->offsets.resize_uninitialized(nodeCount);
    for (uint32_t node = 0; node < nodeCount; ++node)
        data->wantsList[node] = NodeWantsLightList(nodes.nodes[node], renderingPath, lights) ? 1 : 0;
    // A spot's frustum matrix is the same for every node.
    data->spotToClip.resize_uninitialized(lightCount);
    for (size_t index = 0; index < lightCount; ++index)
    {
        const CulledLightRecord& record = lights.records[index];
        // Other records leave their matrix unset. That holds for a spot without light data too,
        // because IsSpotLightCulledForNode rejects it before it uses the matrix.
        if (record.type == kLightSpot && record.light != nullptr)
            CalculateSpotLightWorldToClip(*record.light, data->spotToClip[index]);
    }

    data->rangeCount = SplitPerNodeListWork(data->ranges, nodeCount, lightCount, kNodeLightPairsPerJob);
    // From here on data belongs to the jobs and is deleted by the combine step, so it must not be
    // touched after this call.
    ScheduleParallelJob(lists.lightFence, PerNodeLightListJob, data, data->rangeCount, CombinePerNodeLightLists);
}

int32_t SplitPerNodeListWork(WorkRange ranges[kMaxJobsPerWorkload], uint32_t nodeCount, size_t itemCount, uint64_t pairsPerJob)
{
    const uint64_t pairs = static_cast<uint64_t>(nodeCount) * itemCount;
    // Rounds up, with at least one batch: 1000 nodes with 20 lights at 4000 pairs per job are
    // 20000 pairs, so 5 batches and at least 200 nodes per range. With more batches than nodes the
    // minimum is 1. pairsPerJob must not be 0.
    const uint64_t batches = std::max<uint64_t>(1, (pairs + pairsPerJob - 1) / pairsPerJob);
    const int32_t minimumNodes = std::max<int32_t>(1, static_cast<int32_t>(nodeCount / batches));
    return SplitWorkIntoRanges(ranges, static_cast<int32_t>(nodeCount), minimumNodes);
}

void SchedulePerNodeProbeLists(const RenderNodeQueue& nodes, const VisibleReflectionProbe* probes, int32_t probeCount, PerNodeLightsAndProbes& lists)
{
    CompleteJobFence(lists.probeFence);
    lists.probeIndices.clear();
    lists.probeOffsets.clear();
    const uint32_t nodeCount = nodes.m_PreparedCount;
    if (nodeCount == 0 || probeCount <= 0 || probes == nullptr)
        return;
    PerNodeProbeListJobData* data = NewObjectWithLabel<PerNodeProbeListJobData>(kMemTempJobAlloc);
    data->nodes = nodes.nodes;
    data->nodeCount = nodeCount;
    data->probes = probes;
    data->probeCount = probeCount;
    data->output = &lists;
    data->offsets.resize_uninitialized(nodeCount);
    data->probeCorners.resize_uninitialized(static_cast<size_t>(probeCount));
    // The corners are copied here, but the jobs still read dataIndex from probes, so that array
    // must stay alive until probeFence is done.
    for (int32_t probe = 0; probe < probeCount; ++probe)
        data->probeCorners[static_cast<size_t>(probe)] = ToCorners(probes[probe].bounds);
    data->rangeCount = SplitPerNodeListWork(data->ranges, nodeCount, static_cast<size_t>(probeCount), kNodeProbePairsPerJob);
    ScheduleParallelJob(lists.probeFence, PerNodeProbeListJob, data, data->rangeCount, CombinePerNodeProbeLists);
}

// The weight is the importance, lowered by distance from the node's centre or, for directional
// lights with shadows, multiplied by 16. The light is added whatever its weight, so culling has to
// come first.
void AddNodeLight(const CulledLights& lights, const Vector3f& center, int32_t lightIndex, dynamic_array<NodeLightEntry>& list)
{
    const CulledLightRecord& record = lights.records[static_cast<size_t>(lightIndex)];
    const SharedLightData* light = record.light;
    float score = record.importance;
    if (record.type == kLightDirectional)
    {
        if (light != nullptr && light->HasShadows())
            score *= 16.0f;
    }
    else
    {
        // An area light fades over its own areaRange; without light data the record's range is
        // used.
        const float reach = record.type == kLightArea && light != nullptr ? light->areaRange : record.range;
        const float squaredDistance[4] = { SqrMagnitude(center - record.position), 0.0f, 0.0f, 0.0f };
        // Just the first of the four lanes is read back. The others get a distance of 0 and a
        // range of 1 as filling.
        const float squaredRange[4] = { reach * reach, 1.0f, 1.0f, 1.0f };
        float attenuation[4];
        LightAttenuation4(squaredDistance, squaredRange, attenuation);
        score *= attenuation[0];
    }
    // Added after the attenuation, so the bias has the same strength at any distance.
    score += GetLightRenderModeBias(record.renderMode);
    list.push_back(NodeLightEntry { lightIndex, score });
}

// Builds the matrix on each call; when many nodes meet the same spot, the overload that takes a
// matrix saves that work.
bool IsSpotLightCulledForNode(const CulledLightRecord& light, uint32_t layerBit, bool lightmapped, const RenderNode& node)
{
    if (light.light == nullptr)
        return true;
    Matrix4x4f worldToClip;
    CalculateSpotLightWorldToClip(*light.light, worldToClip);
    return IsSpotLightCulledForNode(light, worldToClip, layerBit, lightmapped, node);
}

void CalculateSpotLightWorldToClip(const SharedLightData& light, Matrix4x4f& worldToClip)
{
    // Keeps near above 0 and far above near: range 10 gives 0.0001 and 10, and range 0 gives
    // 0.0001 and 0.0002 instead of an empty depth.
    const float nearPlane = std::max(light.range * 0.00001f, 0.0001f);
    const float farPlane = std::max(nearPlane + 0.0001f, light.range);
    Matrix4x4f projection, flip, lightProjection;
    projection.SetPerspectiveFromCotangent(light.spotCotangent, nearPlane, farPlane);
    // Mirrors z between light space and the projection. Points go through worldToLight first, then
    // the flip, then the projection, so the order of the products matters.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    MultiplyMatrices4x4(projection, flip, &lightProjection);
    MultiplyMatrices4x4(lightProjection, light.worldToLight, &worldToClip);
}

bool IsSpotLightCulledForNode(const CulledLightRecord& light, const Matrix4x4f& worldToClip, uint32_t layerBit, bool lightmapped, const RenderNode& node)
{
    if ((lightmapped && light.bakeKind != 0) || (light.cullingMask & layerBit) == 0)
        return true;
    if (light.light == nullptr || !IntersectAABBAABB(node.worldAABB, light.bounds))
        return true;
    // The spot's frustum in the node's local space.
    Matrix4x4f nodeToClip;
    // Planes taken from a matrix lie in the space it maps from, so with the world matrix included
    // the node's local box can be tested as it is, without growing into a world box.
    MultiplyMatrices4x4(worldToClip, node.worldMatrix, &nodeToClip);
    Plane planes[6];
    ExtractProjectionPlanes(nodeToClip, planes);
    return !IntersectAABBFrustumFull(node.localAABB, planes);
}
