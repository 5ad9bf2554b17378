#pragma once

#include <cstdint>

#include "Runtime/Allocator/Temporary/PageAllocator.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/WorkRanges.h"

class RenderNodeJobContext;
class RenderNodeQueue;
struct RenderSettingsSnapshot;

enum RenderNodePrepareFlags : uint32_t
{
    kPrepareProjectors = 1u << 0,
    kPrepareProbeData = 1u << 1,
};

enum : int32_t
{
    kMinRenderersPerPreparationJob = 128,
    kMinRenderersPerPreparationChunk = 128,
};

// What node preparation reads of a camera's culling: per renderer list, the visible indices and
// the scene nodes they index.
struct RenderNodeSourceLists
{
    const IndexList* visible[kRendererListCount] = {};
    const SceneNode* nodes[kRendererListCount] = {};
    const LODDataSet* lodDataSets = nullptr;   // the culling camera's LOD state; null: no LOD fades
    const RenderSettingsSnapshot* lightProbes = nullptr;   // where nodes look up their probes; may be null
};

// A renderer left to the main thread: its list and its position in that list's visible indices.
struct RenderNodeDeferredEntry
{
    uint32_t list;
    uint32_t position;
};

// One job's share of a preparation, as a renderer type's callback sees it: the visible
// renderers [position, end) of one list (the callback advances position past the renderers of
// its type it handled), where its nodes go, its own page allocator and the renderers it leaves
// to the main thread. On the main thread a row appends to the queue instead.
class RenderNodeJobRow
{
public:
    const SceneNode& GetSceneNode() const { return nodes[indices[position]]; }
    BaseRenderer* GetRenderer() const;
    uint32_t GetFlags() const;
    RenderNodeQueue& GetQueue() const { return *queue; }
    // The node LOD fade of the renderer at the current position.
    float GetLODFade() const;
    // The light-probe data the nodes look their probes up in; null for none.
    const RenderSettingsSnapshot* GetLightProbeContext() const;

    // A default node at the row's output position; returns its index. Each renderer makes at
    // most one node.
    uint32_t AddNode();
    // Releases and drops the node AddNode made last, for a renderer whose preparation failed.
    void RemoveLastNode();
    // Leaves the renderer at the current position to the main thread.
    void DeferRendererToMainThread();

    RenderNodeJobContext* context = nullptr;
    RenderNodeQueue* queue = nullptr;
    const SceneNode* nodes = nullptr;
    const int32_t* indices = nullptr;
    uint32_t list = 0;
    uint32_t position = 0;
    uint32_t end = 0;
    uint32_t outputPosition = 0;        // next node written by a job row
    bool mainThread = false;
    PageBumpAllocator allocator;
    dynamic_array<RenderNodeDeferredEntry> deferred { kMemTempJobAlloc };
};

typedef void (*RenderNodePrepareCallback)(RenderNodeJobRow& row);
// Per-preparation data a renderer type's callbacks share (made before the jobs run, destroyed
// after the main-thread pass).
typedef void* (*RenderNodeCreateJobScratch)(RenderNodeJobContext& context);
typedef void (*RenderNodeDestroyJobScratch)(void* scratch);

// A renderer type's node preparation: the main-thread form and the job form (which may defer
// renderers to the main thread), and its scratch. Null preparation entries fall back to the
// renderer's own AddAsRenderNode on the main thread.
void RegisterRendererTypeCallbacks(RendererType type, RenderNodePrepareCallback prepareMainThread, RenderNodePrepareCallback prepareJob,
    RenderNodeCreateJobScratch createJobScratch = nullptr, RenderNodeDestroyJobScratch destroyJobScratch = nullptr);

// A preparation in flight: the jobs' rows over the visible renderers (at least 128 per job, at
// most 16 jobs), the chunks they claim (at least 128 renderers each, at most 64), the nodes each
// chunk made, and the fence of the jobs and their combine step.
class RenderNodeJobContext
{
public:
    RenderNodeJobContext(RenderNodeQueue& queue, const RenderNodeSourceLists& lists, uint32_t flags);

    void DeferRendererToMainThread(RenderNodeJobRow& row) { row.deferred.push_back({ row.list, row.position }); }

    RenderNodeQueue& queue;
    RenderNodeSourceLists lists;
    uint32_t flags;
    uint32_t total = 0;                       // visible renderers of all lists
    int32_t jobCount = 0;
    WorkChunkRuns chunks;
    uint32_t madeCounts[kMaxWorkChunks] = {};
    RenderNodeJobRow rows[kMaxJobsPerWorkload];
    void* typeScratch[kRendererTypeCount] = {};   // each type's scratch, or null
    JobFence fence;
};

// Schedules the preparation of the visible renderers' nodes into the queue (emptied first when
// it holds nodes) after the dependency; null, with the queue left as it is, when nothing is
// visible.
RenderNodeJobContext* ScheduleRenderNodePreparation(RenderNodeQueue& queue, const RenderNodeSourceLists& lists, uint32_t flags, const JobFence* dependency = nullptr);
// Waits for the jobs, prepares the deferred renderers on the main thread, sets the queue's
// prepared count and frees the context. True when fewer nodes were made than renderers were
// visible.
bool FinishRenderNodePreparation(RenderNodeJobContext* context);
// Both steps at once; nothing for nothing visible.
void PrepareRenderNodes(const RenderNodeSourceLists& lists, uint32_t flags, RenderNodeQueue& queue);
