/*
 * Culls a camera's renderer lists on worker threads into lists of visible node indices.
 * ScheduleSceneCullingJobs splits a list into chunks, and CullChunk narrows its chunk by node
 * state, planes, layer distance and an optional filter, writing only to its own slice of the
 * output. A combine step then closes the gaps between slices, sets the final size and frees the
 * job data. The output is allocated before scheduling and released after the fence completes. The
 * jobs hold the parameters and output lists by address, so both must stay in place until then.
 */
#include "Runtime/Camera/Culling/SceneCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/WorkRanges.h"

namespace
{
enum : int32_t
{
    // A large list is culled in chunks its jobs claim as they go (WorkChunkRuns), for the balance.
    kMinNodesPerCullingChunk = 1024,
};

// One renderer list's culling: the chunks its jobs claim, and what each kept. Freed by the
// combine step.
struct alignas(64) SceneCullingJobData
{
    WorkChunkRuns runs;
    // Borrowed from the caller, like rendererList and output; only this struct itself is freed by
    // the combine step.
    const SceneCullingParameters* parameters;
    const CullingRendererList* rendererList;
    int32_t listIndex;
    IndexList* output;
    // One entry per chunk, written by the job that claimed it, so no lock is needed. The combine
    // step reads them after the jobs are done.
    int32_t keptCounts[kMaxWorkChunks];
};

enum : uint32_t { kShadowsOnly = 3 };

inline uint32_t ShadowCastingMode(const SceneNode& node)
{
    // No mask follows the shift, so a flag stored above the mode would count as part of it and
    // could push the value to 3 or more, which drops the node.
    return node.flags >> kSceneNodeShadowModeShift;
}

// Keeps, in order, the indices whose boxes pass every packed group; GroupCount is fixed so the
// group loop unrolls. Item i is node indexAt(i); the kept ones go to kept, which may be where the
// items are read from.
template<int GroupCount, class IndexAt>
int32_t KeepInsidePackedGroups(const PackedPlaneGroup* groups, const AABB* bounds, IndexAt indexAt, int32_t count, int32_t* kept)
{
    int32_t keptCount = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = indexAt(i);
        const AABB& box = bounds[index];
        // One box coordinate is repeated in all four lanes, so a single call tests the box against
        // four planes.
        const Float4 centerX = SplatFloat4(box.m_Center.x);
        const Float4 centerY = SplatFloat4(box.m_Center.y);
        const Float4 centerZ = SplatFloat4(box.m_Center.z);
        const Float4 extentX = SplatFloat4(box.m_Extent.x);
        const Float4 extentY = SplatFloat4(box.m_Extent.y);
        const Float4 extentZ = SplatFloat4(box.m_Extent.z);
        // Every group is tested and every index written, so that whether a box is kept costs no
        // branch: that is as good as random here. keptCount never passes i, so nothing unread is
        // lost.
        bool inside = true;
        for (int group = 0; group < GroupCount; ++group)
            inside &= PackedGroupKeepsBox(groups[group], centerX, centerY, centerZ, extentX, extentY, extentZ);
        // A rejected index is overwritten by the next item. For 4, 7, 9 with 7 rejected, slot 0
        // gets 4, slot 1 gets 7 and then 9, and the result is 2. Since rejected items are written
        // too, kept needs room for count entries however few survive.
        kept[keptCount] = index;
        keptCount += inside ? 1 : 0;
    }
    return keptCount;
}

// The plane-count-specialised test of count items; without planes every item stays.
template<class IndexAt>
int32_t KeepInsidePlanes(const Plane* planes, int32_t planeCount, const AABB* bounds, IndexAt indexAt, int32_t count, int32_t* kept)
{
    PackedPlanes packed;
    // A negative count becomes 0 and a larger one 10, which also limits the groups below to three.
    planeCount = std::clamp<int32_t>(planeCount, 0, kMaxCullingPlanes);
    PackPlanesForSIMD(planes, planeCount, packed);
    // Rounds up to whole groups of four: 6 planes give 9 / 4 = 2 groups, 10 give 13 / 4 = 3. Spare
    // slots in the last group are tested as well, so PackPlanesForSIMD has to fill them with
    // something that rejects no box.
    switch ((planeCount + 3) / 4)
    {
        case 1: return KeepInsidePackedGroups<1>(packed.groups, bounds, indexAt, count, kept);
        case 2: return KeepInsidePackedGroups<2>(packed.groups, bounds, indexAt, count, kept);
        case 3: return KeepInsidePackedGroups<3>(packed.groups, bounds, indexAt, count, kept);
        default: break;
    }
    // Reached with zero planes only. When the items are read from kept itself, this rewrites the
    // same values.
    for (int32_t i = 0; i < count; ++i)
        kept[i] = indexAt(i);
    return count;
}

// Runs on whichever worker claimed the chunk. Survivors gather at the start of the chunk's slice,
// and their number goes to keptCounts for the combine step.
void CullChunk(SceneCullingJobData& data, int32_t chunk)
{
    const SceneCullingParameters& parameters = *data.parameters;
    const CullingRendererList& rendererList = *data.rendererList;
    const WorkRange& range = data.runs.GetChunk(chunk);

    // Each chunk writes only the slice of the output that matches its range.
    IndexList view { data.output->indices + range.startIndex, 0, static_cast<int32_t>(range.itemCount) };
    const int32_t end = static_cast<int32_t>(range.startIndex + range.itemCount);
    // At most one index is written per node, so the view cannot outgrow its slice. The indices
    // count from the start of the whole list: a chunk starting at 1053 stores 1053 for its first
    // node, and the combine step can move it unchanged.
    for (int32_t index = static_cast<int32_t>(range.startIndex); index < end; ++index)
    {
        const SceneNode& node = rendererList.nodes[index];
        if (ShadowCastingMode(node) < kShadowsOnly && IsNodeCullingCandidate(node, parameters))
            view.indices[view.size++] = index;
    }
    // The planes see only nodes that passed the flag and mask tests, and the layer distances only
    // those inside the planes.
    CullNodesByFrustum(parameters, rendererList.bounds, view);
    CullNodesByLayerDistance(parameters, rendererList.nodes, rendererList.bounds, view);
    // The filter comes last and sees only survivors. The size it leaves is clamped to the chunk's
    // item count, so the combine step never copies from beyond the slice.
    if (parameters.cullFilter != nullptr)
        parameters.cullFilter(rendererList.nodes, rendererList.bounds, view, parameters.cullFilterUserData);
    // A filter may only shorten the list.
    data.keptCounts[chunk] = std::clamp(view.size, 0, static_cast<int32_t>(range.itemCount));
}

void SceneCullingJob(void* userData, uint32_t jobIndex)
{
    SceneCullingJobData& data = *static_cast<SceneCullingJobData*>(userData);
    // A job may run several chunks, so chunk and job numbers are unrelated. Results are stored by
    // chunk, which keeps them independent of the claiming order.
    data.runs.Run(jobIndex, [&data](int32_t chunk) { CullChunk(data, chunk); });
}

void CombineSceneCullingJob(void* userData)
{
    SceneCullingJobData* data = static_cast<SceneCullingJobData*>(userData);
    int32_t* indices = data->output->indices;
    // Chunk 0 already lies at the front of the output. There is always one, because empty lists
    // are not scheduled.
    int32_t total = data->keptCounts[0];
    for (int32_t chunk = 1; chunk < data->runs.GetChunkCount(); ++chunk)
    {
        const int32_t kept = data->keptCounts[chunk];
        // Source and destination can overlap, hence memmove. Going upwards is what protects unread
        // chunks, as total never exceeds the start of the chunk being moved. With starts 0, 1053
        // and 2106 and kept counts 500, 600 and 10, the chunks land at 0, 500 and 1100, and the
        // size is 1110.
        std::memmove(indices + total, indices + data->runs.GetChunk(chunk).startIndex, sizeof(int32_t) * kept);
        total += kept;
    }
    data->output->size = total;
    // Must be last, since the output is reached through data.
    DeleteObjectWithLabel(data, kMemTempJobAlloc);
}
}

void CreateVisibleIndexLists(const SceneCullingParameters& parameters, IndexList lists[kRendererListCount])
{
    for (int32_t list = 0; list < kRendererListCount; ++list)
    {
        // A negative count is treated as an empty list.
        const int64_t count = std::max<int64_t>(parameters.rendererLists[list].count, 0);
        lists[list].size = 0;
        lists[list].capacity = static_cast<int32_t>(count);
        // Room for the whole list is needed even if little is visible, because chunks write at
        // their original offsets. An empty list gets null, which the scheduler skips.
        lists[list].indices = count > 0 ? static_cast<int32_t*>(AllocateWithLabel(sizeof(int32_t) * count, 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__)) : nullptr;
    }
}

void DestroyVisibleIndexLists(IndexList lists[kRendererListCount])
{
    for (int32_t list = 0; list < kRendererListCount; ++list)
    {
        FreeWithLabel(lists[list].indices, kMemTempJobAlloc);
        // Clears the freed pointer, so a list that is scheduled again without new storage is
        // skipped.
        lists[list] = IndexList { nullptr, 0, 0 };
    }
}

void ScheduleSceneCullingJobs(JobFence& fence, const JobFence& dependency, const SceneCullingParameters& parameters, IndexList lists[kRendererListCount])
{
    JobBatch batch;
    JobFence listFences[kRendererListCount];
    int32_t fenceCount = 0;
    for (int32_t list = 0; list < kRendererListCount; ++list)
    {
        // Set before the skip below, so an unscheduled list reads as empty instead of keeping an
        // earlier result.
        lists[list].size = 0;
        // Never more nodes than the output has room for.
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(parameters.rendererLists[list].count, lists[list].capacity));
        if (count <= 0 || lists[list].indices == nullptr)
            continue;
        // Ownership passes to the combine step, so nothing here frees it.
        SceneCullingJobData* data = NewObjectWithLabel<SceneCullingJobData>(kMemTempJobAlloc);
        data->parameters = &parameters;
        data->rendererList = &parameters.rendererLists[list];
        data->listIndex = list;
        data->output = &lists[list];
        // One chunk per job for a small list; a large one in finer chunks.
        const int32_t jobs = data->runs.Split(count, ComputeJobCount(count, kMinNodesPerCullingJob), kMinNodesPerCullingChunk);
        // Fences are packed without gaps for skipped lists: if only lists 1 and 3 have nodes, they
        // use entries 0 and 1.
        batch.AddParallelJobAfter(listFences[fenceCount++], SceneCullingJob, data, jobs, CombineSceneCullingJob, dependency);
    }
    CombineJobFences(fence, batch, listFences, fenceCount);
}

bool IsNodeCullingCandidate(const SceneNode& node, const SceneCullingParameters& parameters)
{
    // As unsigned, a negative layer becomes a huge number, so one comparison rejects both ends. It
    // must come before the shift, which is undefined for 32 or more.
    if (static_cast<uint32_t>(node.layer) >= kCullingLayerCount || (parameters.cullingMask & (1u << node.layer)) == 0)
        return false;
    if ((node.sceneCullingMask & parameters.sceneCullingMask) == 0)
        return false;
    // A node marked during rendering stays in the table until the queue is applied, so it has to
    // be skipped here.
    if (node.renderer == nullptr || (node.flags & kSceneNodeRemovalPending) != 0)
        return false;
    const uint32_t group = node.flags & kSceneNodeLODGroupMask;
    // Group 0 means the node belongs to no LOD group, so no level can hide it.
    if (group == 0 || parameters.lodDataSets == nullptr)
        return true;
    const LODDataSet& lod = parameters.lodDataSets[node.lodDataIndex];
    // The group is checked before it indexes activeMasks. In group 5 with levels 0 and 1 active
    // (mask 3), a node with lodMask 2 stays, as 3 & 2 is 2; with only level 0 active, 1 & 2 is 0
    // and it goes.
    return group < lod.groupCount && (lod.activeMasks[group] & node.lodMask) != 0;
}

void CullNodesByFrustum(const SceneCullingParameters& parameters, const AABB* bounds, IndexList& list)
{
    CullIndicesByPlanes(parameters.cullingPlanes, parameters.cullingPlaneCount, bounds, list);
}

void CullIndicesByPlanes(const Plane* planes, int32_t count, const AABB* bounds, IndexList& list)
{
    // Input and output are the same array, which the keep loop allows because it reads an item
    // before writing at or below its position.
    const int32_t* indices = list.indices;
    list.size = KeepInsidePlanes(planes, count, bounds, [indices](int32_t i) { return indices[i]; }, list.size, list.indices);
}

void CullRangeByPlanes(const Plane* planes, int32_t count, const AABB* bounds, int32_t begin, int32_t end, IndexList& out)
{
    // Tests node indices directly, without an input list: begin 100 and end 103 test 100, 101 and
    // 102. Earlier contents of out are overwritten, its capacity is not checked, and a reversed
    // range gives size 0.
    out.size = KeepInsidePlanes(planes, count, bounds, [begin](int32_t i) { return begin + i; }, std::max(end - begin, 0), out.indices);
}

bool IsWithinLayerCullDistance(const SceneCullingParameters& parameters, const SceneNode& node, const AABB& bounds)
{
    // The mask keeps the array access in range by wrapping, so layer 33 would read entry 1.
    const float distance = parameters.layerCullDistances[node.layer & (kCullingLayerCount - 1)];
    // Squares are compared to avoid a root. Only the box's centre counts, not its extent: with a
    // limit of 10, a centre 10 away stays (100 <= 100) and one 10.01 away goes, even if its near
    // side is closer.
    if (parameters.layerCullMode == kLayerCullSpherical)
        return distance == 0.0f || SqrMagnitude(bounds.m_Center - parameters.position) <= distance * distance;
    if (parameters.layerCullMode == kLayerCullPlanar)
    {
        // Entry 5 is read whatever cullingPlaneCount says, so planar mode needs it filled. The
        // box's extent counts here: with normal (-1, 0, 0) and distance 9, the plane keeps x <= 9,
        // and a box spanning 9 to 11 touches it and stays. A distance of 0 is an ordinary plane
        // here, not "no limit".
        const Plane layerPlane(parameters.cullingPlanes[5].normal, distance);
        return IntersectAABBPlaneBounds(bounds, &layerPlane, 1);
    }
    return true;
}

void CullNodesByLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds, IndexList& list)
{
    // Without a layer mode the list is left untouched, which matches the per-node test returning
    // true, but without the loop.
    if (parameters.layerCullMode != kLayerCullPlanar && parameters.layerCullMode != kLayerCullSpherical)
        return;
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
    {
        const int32_t index = list.indices[i];
        // Compacts in place; kept never passes i, so no unread index is lost and the order is
        // preserved.
        if (IsWithinLayerCullDistance(parameters, nodes[index], bounds[index]))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

MinMaxAABB CalculateCasterBounds(const AABB* bounds, const IndexList& list)
{
    // The inverted start lets the first box replace both corners, and it is also the result for an
    // empty list.
    MinMaxAABB result(Vector3f::infinity, -Vector3f::infinity);
    for (int32_t i = 0; i < list.size; ++i)
    {
        const AABB& box = bounds[list.indices[i]];
        const Vector3f low = box.m_Center - box.m_Extent;
        const Vector3f high = box.m_Center + box.m_Extent;
        // fmin and fmax return the other operand when one is NaN, so a NaN coordinate does not
        // spoil the union.
        result.m_Min = Vector3f(std::fmin(result.m_Min.x, low.x), std::fmin(result.m_Min.y, low.y), std::fmin(result.m_Min.z, low.z));
        result.m_Max = Vector3f(std::fmax(result.m_Max.x, high.x), std::fmax(result.m_Max.y, high.y), std::fmax(result.m_Max.z, high.z));
    }
    return result;
}
