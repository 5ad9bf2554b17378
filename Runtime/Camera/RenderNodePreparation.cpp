/*
 * Turns the visible renderers of a camera's culling into a contiguous array of render nodes.
 * Scheduling treats the renderer lists as one long sequence, sizes the queue for one node per
 * renderer and splits the sequence into chunks. Job rows claim chunks and hand runs of renderers
 * to the job callback of their type, which makes nodes or defers renderers; a combine step then
 * closes the gaps. Finishing waits for that, prepares the deferred renderers on the calling thread
 * and frees the context, so each non-null context must be finished exactly once.
 */
#include "Runtime/Camera/RenderNodePreparation.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Jobs/JobSystem.h"

namespace
{
struct RendererTypeCallbacks
{
    RenderNodePrepareCallback prepareMainThread;
    RenderNodePrepareCallback prepareJob;
    RenderNodeCreateJobScratch createJobScratch;
    RenderNodeDestroyJobScratch destroyJobScratch;
};

// Indexed by renderer type; a type that was not registered has null entries. Jobs read the table
// without a lock, so registration must not overlap a preparation in flight.
RendererTypeCallbacks s_Callbacks[kRendererTypeCount] = {};

RendererType TypeOf(const SceneNode& node)
{
    return node.renderer->GetRendererType();
}

// Without a job form the renderers go to the main thread, except those about to leave the scene.
void DeferJobCallback(RenderNodeJobRow& row)
{
    const RendererType type = TypeOf(row.GetSceneNode());
    for (; row.position < row.end; ++row.position)
    {
        const SceneNode& node = row.GetSceneNode();
        // Stopping at the first renderer of another type lets PrepareChunk look up that type's own
        // callback.
        if (TypeOf(node) != type)
            return;
        if ((node.flags & kSceneNodeRemovalPending) == 0)
            row.DeferRendererToMainThread();
    }
}

// Without a main-thread form the renderer fills its node itself.
void AddAsRenderNodeCallback(RenderNodeJobRow& row)
{
    const SceneNode& node = row.GetSceneNode();
    RenderNodeQueue& queue = row.GetQueue();
    RenderNodeContext context;
    context.lodFade = row.GetLODFade();
    // The node is added before the renderer is asked, because the renderer writes into it by
    // index. A negative answer means it made nothing, and the node is dropped again; the position
    // moves on either way.
    context.nodeIndex = static_cast<int32_t>(row.AddNode());
    context.allocator = &row.allocator;
    context.lightProbeContext = row.GetLightProbeContext();
    if (node.renderer->AddAsRenderNode(queue, context) < 0)
        row.RemoveLastNode();
    else
        queue.nodes[context.nodeIndex].lodMask = static_cast<uint8_t>(node.lodMask);
    ++row.position;
}

// A missing index list, a missing node array and a size of zero or less all count as 0. Scheduling
// and PrepareChunk must both measure lists this way, or chunk offsets would point at the wrong
// renderers.
uint32_t ListSize(const RenderNodeSourceLists& lists, uint32_t list)
{
    const IndexList* visible = lists.visible[list];
    return visible != nullptr && lists.nodes[list] != nullptr && visible->size > 0 ? static_cast<uint32_t>(visible->size) : 0;
}

// Walks one chunk of the concatenated lists for a row, handing each run of renderers to its
// type's job callback; the chunk's nodes go to the matching slice of the queue.
void PrepareChunk(RenderNodeJobContext& context, RenderNodeJobRow& row, int32_t chunk)
{
    const WorkRange& range = context.chunks.GetChunk(chunk);
    // A renderer makes at most one node, so the index of the chunk's first renderer also serves as
    // its first output position. The slice of itemCount nodes from there belongs to this chunk
    // alone, and jobs can write without a lock.
    row.outputPosition = static_cast<uint32_t>(range.startIndex);
    uint64_t remaining = static_cast<uint64_t>(range.itemCount);
    uint64_t skip = static_cast<uint64_t>(range.startIndex);
    for (uint32_t list = 0; list < kRendererListCount && remaining > 0; ++list)
    {
        const uint32_t size = ListSize(context.lists, list);
        if (skip >= size)
        {
            skip -= size;
            continue;
        }
        row.list = list;
        row.nodes = context.lists.nodes[list];
        row.indices = context.lists.visible[list]->indices;
        row.position = static_cast<uint32_t>(skip);
        // A chunk may span lists. With two lists of 150 and a chunk of 100 starting at 100, the
        // first list gives positions 100 up to 150 and leaves 50 remaining; the second then gives
        // 0 up to 50.
        row.end = static_cast<uint32_t>(std::min<uint64_t>(size, skip + remaining));
        remaining -= row.end - row.position;
        skip = 0;
        while (row.position < row.end)
        {
            const uint32_t before = row.position;
            RenderNodePrepareCallback callback = s_Callbacks[TypeOf(row.GetSceneNode())].prepareJob;
            (callback != nullptr ? callback : DeferJobCallback)(row);
            // A callback that took nothing leaves its renderer to the main thread.
            if (row.position == before)
            {
                row.DeferRendererToMainThread();
                // Moving on by one is also what ends the loop when a callback never advances.
                ++row.position;
            }
        }
    }
    // Counted per chunk and not per row, since one row may claim several chunks and CombineRows
    // works on chunks.
    context.madeCounts[chunk] = row.outputPosition - static_cast<uint32_t>(range.startIndex);
}

// Each row prepares the chunks its job claims.
void PrepareRowJob(void* userData, uint32_t rowIndex)
{
    RenderNodeJobContext& context = *static_cast<RenderNodeJobContext*>(userData);
    // The row's allocator and deferred list belong to this job alone and carry over from one
    // claimed chunk to the next.
    RenderNodeJobRow& row = context.rows[rowIndex];
    context.chunks.Run(rowIndex, [&](int32_t chunk) { PrepareChunk(context, row, chunk); });
}

// Chunks may have made fewer nodes than they hold: each gap before the next chunk is filled
// with nodes taken from the end of the last chunks, so the nodes end up contiguous.
void CombineRows(void* userData)
{
    RenderNodeJobContext& context = *static_cast<RenderNodeJobContext*>(userData);
    RenderNode* nodes = context.queue.nodes;
    const int32_t chunkCount = context.chunks.GetChunkCount();
    WorkRange made[kMaxWorkChunks];
    for (int32_t chunk = 0; chunk < chunkCount; ++chunk)
    {
        made[chunk] = context.chunks.GetChunk(chunk);
        made[chunk].itemCount = context.madeCounts[chunk];
    }
    // With 300 renderers in chunks of 100 and only 90 nodes made in the first, positions 90 to 99
    // are filled from 299 down to 290, and 290 nodes remain. The last chunk needs no filling, as
    // nothing follows it.
    for (int32_t chunk = 0; chunk + 1 < chunkCount; ++chunk)
    {
        const int64_t gapEnd = context.chunks.GetChunk(chunk + 1).startIndex;
        while (made[chunk].startIndex + made[chunk].itemCount < gapEnd)
        {
            // A negative index means no node is left to move, so the gap stays open as the end of
            // the array.
            const int64_t source = PopIndexFromRanges(made, chunkCount, chunk);
            if (source < 0)
                break;
            nodes[made[chunk].startIndex + made[chunk].itemCount] = nodes[source];
            ++made[chunk].itemCount;
        }
    }
    context.queue.m_PreparedCount = static_cast<uint32_t>(GetRangesEnd(made, chunkCount));
}
}

// Rows

BaseRenderer* RenderNodeJobRow::GetRenderer() const
{
    return GetSceneNode().renderer;
}

float RenderNodeJobRow::GetLODFade() const
{
    return GetSceneNodeLODFade(GetSceneNode(), context != nullptr ? context->lists.lodDataSets : nullptr);
}

uint32_t RenderNodeJobRow::GetFlags() const
{
    return context->flags;
}

uint32_t RenderNodeJobRow::AddNode()
{
    if (mainThread)
        return queue->AddNode();
    // Job rows write into the array that scheduling has already sized, so it does not grow while
    // other jobs use it. The node is constructed in place, whatever the slot held before.
    new (&queue->nodes[outputPosition]) RenderNode();
    return outputPosition++;
}

void RenderNodeJobRow::RemoveLastNode()
{
    if (mainThread)
    {
        queue->RemoveLastNode();
        return;
    }
    // Keeps the unsigned position from wrapping below 0.
    if (outputPosition == 0)
        return;
    queue->ReleaseNode(--outputPosition);
}

const RenderSettingsSnapshot* RenderNodeJobRow::GetLightProbeContext() const
{
    return context != nullptr ? context->lists.lightProbes : nullptr;
}

void RenderNodeJobRow::DeferRendererToMainThread()
{
    context->DeferRendererToMainThread(*this);
}

void RegisterRendererTypeCallbacks(RendererType type, RenderNodePrepareCallback prepareMainThread, RenderNodePrepareCallback prepareJob,
    RenderNodeCreateJobScratch createJobScratch, RenderNodeDestroyJobScratch destroyJobScratch)
{
    // All four entries are replaced at once, so registering a type with nulls takes its callbacks
    // out again.
    s_Callbacks[type] = RendererTypeCallbacks { prepareMainThread, prepareJob, createJobScratch, destroyJobScratch };
}

// Scheduling and finishing

RenderNodeJobContext::RenderNodeJobContext(RenderNodeQueue& nodeQueue, const RenderNodeSourceLists& sourceLists, uint32_t prepareFlags)
    : queue(nodeQueue), lists(sourceLists), flags(prepareFlags)
{
    for (RenderNodeJobRow& row : rows)
    {
        // Rows hold a raw pointer to their context, so a context must stay at the address where it
        // was constructed.
        row.context = this;
        row.queue = &nodeQueue;
    }
}

RenderNodeJobContext* ScheduleRenderNodePreparation(RenderNodeQueue& queue, const RenderNodeSourceLists& lists, uint32_t flags, const JobFence* dependency)
{
    // Probe bounds read the anchors' cached positions.
    GetReflectionProbeAnchorManager().UpdateAnchors();
    // Summed in 64 bits, so the total cannot wrap before it is checked against the 32-bit limit of
    // the chunk split.
    uint64_t total = 0;
    for (uint32_t list = 0; list < kRendererListCount; ++list)
        total += ListSize(lists, list);
    if (total == 0 || total > INT32_MAX)
        return nullptr;

    RenderNodeJobContext* context = NewObjectWithLabel<RenderNodeJobContext>(kMemTempJobAlloc, queue, lists, flags);
    if (context == nullptr)
        return nullptr;
    if (queue.nodeCount != 0)
        queue.Clear(true);
    context->total = static_cast<uint32_t>(total);
    // Scratch is made once the total is known and before any job is scheduled, so a create
    // callback can read the total and the jobs can read the scratch pointers without locking.
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        if (s_Callbacks[type].createJobScratch != nullptr)
            context->typeScratch[type] = s_Callbacks[type].createJobScratch(*context);
    }
    queue.ResizeNodes(context->total);
    context->jobCount = context->chunks.Split(static_cast<int32_t>(total), ComputeJobCount(static_cast<int32_t>(total), kMinRenderersPerPreparationJob), kMinRenderersPerPreparationChunk);
    for (int32_t row = 0; row < context->jobCount; ++row)
        context->rows[row].allocator.Initialize(queue.GetPagePool());
    const JobFence none;
    // The fence also covers CombineRows, so whoever waits on it finds the nodes contiguous and the
    // jobs' prepared count set.
    ScheduleParallelJobAfter(context->fence, PrepareRowJob, context, context->jobCount, dependency != nullptr ? *dependency : none, CombineRows);
    return context;
}

bool FinishRenderNodePreparation(RenderNodeJobContext* context)
{
    if (context == nullptr)
        return false;
    CompleteJobFence(context->fence);
    RenderNodeQueue& queue = context->queue;
    // Main-thread nodes are appended after the jobs' ones.
    queue.ResizeNodes(queue.m_PreparedCount);

    RenderNodeJobRow mainRow;
    mainRow.context = context;
    mainRow.queue = &queue;
    mainRow.mainThread = true;
    bool anyDeferred = false;
    for (int32_t row = 0; row < context->jobCount; ++row)
        anyDeferred = anyDeferred || !context->rows[row].deferred.empty();
    if (anyDeferred)
        mainRow.allocator.Initialize(queue.GetPagePool());
    for (int32_t row = 0; row < context->jobCount; ++row)
    {
        for (const RenderNodeDeferredEntry& entry : context->rows[row].deferred)
        {
            mainRow.list = entry.list;
            mainRow.nodes = context->lists.nodes[entry.list];
            mainRow.indices = context->lists.visible[entry.list]->indices;
            mainRow.position = entry.position;
            // The range holds just this renderer, so a callback that loops over its type cannot
            // run on into neighbours a job has already prepared.
            mainRow.end = entry.position + 1;
            RenderNodePrepareCallback callback = s_Callbacks[TypeOf(mainRow.GetSceneNode())].prepareMainThread;
            (callback != nullptr ? callback : AddAsRenderNodeCallback)(mainRow);
        }
    }
    queue.m_PreparedCount = queue.nodeCount;
    queue.m_ProjectorCount = 0;
    // Taken before the context, which holds the total, is deleted. Seven visible renderers of
    // which one is leaving the scene and one draws nothing give five nodes, hence true.
    const bool fewer = queue.nodeCount != context->total;
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        if (context->typeScratch[type] != nullptr && s_Callbacks[type].destroyJobScratch != nullptr)
            s_Callbacks[type].destroyJobScratch(context->typeScratch[type]);
    }
    DeleteObjectWithLabel(context, kMemTempJobAlloc);
    return fewer;
}

void PrepareRenderNodes(const RenderNodeSourceLists& lists, uint32_t flags, RenderNodeQueue& queue)
{
    // When nothing is visible the null context is passed on, and finishing returns at once without
    // touching the queue.
    FinishRenderNodePreparation(ScheduleRenderNodePreparation(queue, lists, flags));
}
