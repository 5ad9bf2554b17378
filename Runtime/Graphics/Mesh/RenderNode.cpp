/*
 * Releases what the nodes of a render-node queue hold, grouping neighbours so that shared
 * reference counts are touched less often. Clear first waits for the work that reads the nodes,
 * then ReleaseAllNodes deals out chunks to jobs and to the calling thread, and only after that do
 * the storage and pages go. In a chunk, ReleaseNodeRange hands runs of nodes to a registered run
 * form and collects sheet and material references in PendingRelease. A queue that owns its nodes
 * has a page allocator; a borrowing one has none, and its release calls do nothing. The last
 * functions allocate per-frame node data, set the object matrix and choose a replacement
 * sub-shader.
 */
#include "Runtime/Graphics/Mesh/RenderNode.h"

#include <algorithm>
#include <atomic>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
enum : int32_t
{
    kMinNodesPerReleaseJob = 256,
    // Twice kMaxRunLength, so a full chunk of nodes with one callback makes two full runs.
    kNodesPerReleaseChunk = 128,
    kMaxRunLength = 64,                // a run's nodes are still in the cache when its form reads them
    kMaxRunReleases = 8,
    kBatchedMaterialSlots = 4,         // slots whose references neighbours drop together
};

struct RunReleaseEntry
{
    RenderNodeReleaseCallback releaseCallback;
    RenderNodeRunReleaseCallback runRelease;
};

// Release jobs scan this table without a lock, so it must not change while a queue releases. A
// slot is free while its releaseCallback is null.
RunReleaseEntry s_RunReleases[kMaxRunReleases] = {};

RenderNodeRunReleaseCallback FindRunRelease(RenderNodeReleaseCallback releaseCallback)
{
    if (releaseCallback == nullptr)
        return nullptr;
    for (const RunReleaseEntry& entry : s_RunReleases)
    {
        if (entry.releaseCallback == releaseCallback)
            return entry.runRelease;
    }
    return nullptr;
}

// References that neighbouring nodes hold on one shared record, dropped with one subtraction.
template<class T>
class PendingRelease
{
public:
    ~PendingRelease() { Flush(); }

    void Add(T* object)
    {
        if (object == nullptr)
            return;
        // Only a different object forces a flush; a null in between does not. For A, null, A, B
        // the record A gets one Release(2) when B arrives, and B gets Release(1) from the
        // destructor.
        if (object != m_Object)
        {
            Flush();
            m_Object = object;
        }
        ++m_Count;
    }

    void Flush()
    {
        if (m_Object != nullptr)
            m_Object->Release(m_Count);
        m_Object = nullptr;
        m_Count = 0;
    }

private:
    T* m_Object = nullptr;
    int32_t m_Count = 0;
};

// One release on the jobs: every job takes chunks of nodes until none is left, so a thread that
// is held up keeps back one chunk at most.
struct NodeReleaseJobData
{
    RenderNodeQueue* queue = nullptr;
    uint32_t count = 0;
    std::atomic<uint64_t> nextNode { 0 };   // first node of the next chunk
};
}

void RegisterRenderNodeRunRelease(RenderNodeReleaseCallback releaseCallback, RenderNodeRunReleaseCallback runRelease)
{
    if (releaseCallback == nullptr)
        return;
    RunReleaseEntry* unused = nullptr;
    for (RunReleaseEntry& entry : s_RunReleases)
    {
        if (entry.releaseCallback == releaseCallback)
        {
            entry.runRelease = runRelease;
            // A null key marks the slot as free for a later registration.
            if (runRelease == nullptr)
                entry.releaseCallback = nullptr;
            return;
        }
        // The scan goes on after the first free slot, because a removal can leave a hole in front
        // of the entry that already has this callback.
        if (entry.releaseCallback == nullptr && unused == nullptr)
            unused = &entry;
    }
    // With the table full the nodes are released one by one, as without a run form.
    if (unused != nullptr && runRelease != nullptr)
        *unused = RunReleaseEntry { releaseCallback, runRelease };
}

RenderNodeQueue::RenderNodeQueue(MemLabelId label)
    : m_Storage(label)
{
    m_Pages = NewObjectWithLabel<PageAllocator>(label, "RenderNodeQueue", label);
    m_Allocator.Initialize(*m_Pages);
}

// m_Pages stays null, and that is how the destructor, Clear, ResizeNodes and the release methods
// know that the nodes belong to someone else.
RenderNodeQueue::RenderNodeQueue(RenderNode* borrowedNodes, uint32_t count)
    : nodes(borrowedNodes), nodeCount(count), m_PreparedCount(count), m_Storage(kMemRenderer)
{
}

RenderNodeQueue::~RenderNodeQueue()
{
    if (m_Pages == nullptr)
        return;
    // Clear needs the pages, both for the node arrays it reads and to give them back, so the
    // allocator is deleted after it.
    Clear(false);
    DeleteObjectWithLabel(m_Pages, m_Storage.get_memory_label());
}

uint32_t RenderNodeQueue::AddNode()
{
    m_Storage.emplace_back();
    // Growing the array can move it, so the public pointer is taken again after every change of
    // size.
    nodes = m_Storage.data();
    nodeCount = static_cast<uint32_t>(m_Storage.size());
    m_PreparedCount = nodeCount;
    return nodeCount - 1;
}

void RenderNodeQueue::ReleaseNode(uint32_t index)
{
    if (m_Pages == nullptr || index >= m_Storage.size())
        return;
    // The node keeps its sheet and material pointers, so it has to leave the array before Clear,
    // or its references would be dropped twice.
    ReleaseNodeRange(index, 1);
}

void RenderNodeQueue::RemoveLastNode()
{
    if (m_Pages == nullptr || m_Storage.empty())
        return;
    ReleaseNode(nodeCount - 1);
    m_Storage.pop_back();
    nodes = m_Storage.data();
    nodeCount = static_cast<uint32_t>(m_Storage.size());
    m_PreparedCount = nodeCount;
}

void RenderNodeQueue::ResizeNodes(uint32_t count)
{
    if (m_Pages == nullptr)
        return;
    // Added nodes are raw memory and must be constructed before anything releases them.
    // m_PreparedCount keeps its old value here, unlike in AddNode.
    m_Storage.resize_uninitialized(count);
    nodes = m_Storage.data();
    nodeCount = static_cast<uint32_t>(m_Storage.size());
}

void RenderNodeQueue::Clear(bool keepMemory)
{
    if (m_Pages == nullptr)
        return;
    SyncDependencies();
    ReleaseAllNodes();
    if (keepMemory)
        m_Storage.clear();
    else
        m_Storage.clear_dealloc();
    nodes = m_Storage.data();
    nodeCount = 0;
    m_PreparedCount = 0;
    m_ProjectorCount = 0;
    m_Pages->ReleaseAllPages();
    m_Allocator.Clear();
}

void RenderNodeQueue::ReleaseAllNodes()
{
    // The jobs work on this stack object, so the fence must complete before the function returns.
    NodeReleaseJobData data;
    data.queue = this;
    data.count = std::min<uint32_t>(nodeCount, static_cast<uint32_t>(m_Storage.size()));
    const int32_t jobCount = data.count <= uint32_t(INT32_MAX) ? ComputeJobCount(static_cast<int32_t>(data.count), kMinNodesPerReleaseJob) : 1;
    if (jobCount > 1)
    {
        JobFence fence;
        ScheduleParallelJob(fence, ReleaseNodeChunksJob, &data, jobCount, nullptr);
        CompleteJobFence(fence);
    }
    // Without workers, or after a stopping job queue retired the jobs unrun, the rest goes here.
    ReleaseNodeChunksJob(&data, 0);
}

void RenderNodeQueue::ReleaseNodeChunksJob(void* userData, uint32_t)
{
    NodeReleaseJobData& data = *static_cast<NodeReleaseJobData*>(userData);
    for (;;)
    {
        // Relaxed order is enough, since the counter only has to give each chunk to one taker. It
        // runs on past count as every taker makes a last failing grab, and 64 bits keep it from
        // wrapping back to node 0.
        const uint64_t first = data.nextNode.fetch_add(kNodesPerReleaseChunk, std::memory_order_relaxed);
        if (first >= data.count)
            return;
        // With 300 nodes the chunks start at 0, 128 and 256, and the last one holds 44.
        const uint64_t count = std::min<uint64_t>(kNodesPerReleaseChunk, data.count - first);
        data.queue->ReleaseNodeRange(static_cast<uint32_t>(first), static_cast<uint32_t>(count));
    }
}

// What ReleaseNode does for each node, except that a renderer type's run form takes runs of its
// nodes and references of neighbours on one record are dropped together.
void RenderNodeQueue::ReleaseNodeRange(uint32_t first, uint32_t count)
{
    // One slot per material position: two neighbours that both use A and B give Release(2) on
    // each, where a single slot would flush at every change between A and B. The destructors drop
    // what is still pending at the end.
    PendingRelease<SharedMaterialData> materials[kBatchedMaterialSlots];
    PendingRelease<ShaderPropertySheet> sheet;
    RenderNodeReleaseCallback runCallback = nullptr;
    RenderNodeRunReleaseCallback runRelease = nullptr;
    uint32_t runStart = first;
    const uint32_t end = first + count;
    for (uint32_t index = first; index < end; ++index)
    {
        RenderNode& node = m_Storage[index];
        // A run ends at a new callback or at full length. 100 nodes with one callback give a run
        // of 0 to 63 here and one of 64 to 99 after the loop.
        if (node.releaseCallback != runCallback || index - runStart == uint32_t(kMaxRunLength))
        {
            // The run form is called after the loop has passed its nodes, so their sheet and
            // material references may already be gone; it must not rely on them.
            if (runRelease != nullptr)
                runRelease(*this, runStart, index - runStart);
            runCallback = node.releaseCallback;
            runRelease = FindRunRelease(runCallback);
            runStart = index;
        }
        if (runRelease == nullptr && runCallback != nullptr)
            runCallback(*this, index);
        for (int32_t m = 0; node.materials != nullptr && m < node.materialCount; ++m)
        {
            if (m < kBatchedMaterialSlots)
                materials[m].Add(node.materials[m].sharedData);
            else if (node.materials[m].sharedData != nullptr)
                node.materials[m].sharedData->Release();
        }
        // The flag tells which member of the union is valid; the other one would read an array as
        // a sheet or the reverse.
        if (node.sheetFlags & RenderNode::kSheetPerSubMesh)
        {
            for (int32_t s = 0; node.sheets != nullptr && s < node.sheetCount; ++s)
            {
                if (node.sheets[s] != nullptr)
                    node.sheets[s]->Release();
            }
        }
        else
        {
            sheet.Add(node.sheet);
        }
    }
    // No later node closes the last run, so it is handed over here.
    if (runRelease != nullptr)
        runRelease(*this, runStart, end - runStart);
}

void RenderNodeQueue::AddDependency(const JobFence& fence)
{
    m_Dependencies.push_back(fence);
}

void RenderNodeQueue::SyncDependencies()
{
    if (m_Dependencies.empty())
        return;
    CompleteJobFences(m_Dependencies.data(), static_cast<int32_t>(m_Dependencies.size()));
    m_Dependencies.clear_dealloc();
}

void* AllocateRenderNodeData(PageBumpAllocator& allocator, uint32_t size)
{
    if (void* memory = allocator.Allocate(size))
        return memory;
    // A request larger than the default page gets a page of its own size, so that the second
    // attempt can fit.
    allocator.AcquireNewPage(static_cast<int32_t>(std::max<uint32_t>(size, PageBumpAllocator::kDefaultPageSize)));
    return allocator.Allocate(size);
}

void SetupObjectMatrix(const Matrix4x4f& matrix, uint32_t transformFlags)
{
    GetGfxDevice().SetWorldMatrixAndTransformFlags(matrix, transformFlags);
}

int32_t FindReplacementSubShader(const Shader* materialShader, const ShaderReplaceData& replace, const SharedMaterialData* material)
{
    if (replace.replacementShader == nullptr)
        return materialShader != nullptr ? materialShader->GetActiveSubShaderIndex() : 0;
    if (replace.replacementTag <= 0)
        return 0;
    const ShaderTagID tag { replace.replacementTag };
    ShaderTagID value;
    if (material != nullptr)
        value.id = material->GetTagOverride(tag.id);
    // The shader's own tag counts only when the material has no valid override. The active index
    // is checked against the sub-shader count before it is used.
    if (!value.IsValid() && materialShader != nullptr)
    {
        const Tintrix::RuntimeShader* runtime = materialShader->GetRuntime();
        const int32_t active = materialShader->GetActiveSubShaderIndex();
        if (runtime != nullptr && active >= 0 && active < runtime->GetSubShaderCount())
            value = runtime->GetSubShader(active).m_Tags.Find(tag);
    }
    if (!value.IsValid())
        return -1;
    return replace.replacementShader->FindSubShaderWithTagValue(tag, value);
}
