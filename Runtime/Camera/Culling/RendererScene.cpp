/*
 * Maintains the table of nodes, bounds and visibility bytes that cameras cull; a handle is an
 * index into all three arrays. With the nesting count at zero, AddRenderer appends and
 * RemoveRenderer fills the hole with the last node. Above zero both only queue, and
 * ApplyPendingChanges carries the queue out when a camera begins or ends and in NotifyInvisible.
 * Visibility runs per frame: the culling callback leads to NotifyVisible, which sets the seen
 * bits, and NotifyInvisible compares and shifts them.
 */
#include "Runtime/Camera/Culling/RendererScene.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Camera/Culling/IntermediateRendererList.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
// Only a culling of this scene's nodes says anything about their visibility.
void NotifyVisibleAfterCulling(const IndexList* visibleLists, const CullingRendererList* sources)
{
    RendererScene& scene = GetRendererScene();
    // The address of the node array identifies the scene that was culled.
    if (sources[kRendererListDynamic].nodes == scene.GetDynamicNodes())
        scene.NotifyVisible(visibleLists);
}

// Draws queued for every camera do not outlive play.
void ClearIntermediatesWhenPlayEnds()
{
    GetRendererScene().ClearIntermediateRenderers();
}

void RegisterRendererSceneCallbacks(void*)
{
    GetGlobalCallbacks().afterCulling.Register(NotifyVisibleAfterCulling);
    GetGlobalCallbacks().exitingPlayMode.Register(ClearIntermediatesWhenPlayEnds);
}

void FreeRendererScene(void*)
{
    GetGlobalCallbacks().exitingPlayMode.Unregister(ClearIntermediatesWhenPlayEnds);
    GetGlobalCallbacks().afterCulling.Unregister(NotifyVisibleAfterCulling);
    // The scene is a function-local static whose destructor runs only at process exit, so its
    // arrays are released here, after the callbacks that use them are gone.
    GetRendererScene().FreeStorage();
}

StaticInitRegistration s_RendererSceneCleanup(&RegisterRendererSceneCallbacks, &FreeRendererScene, 0);

// The cast is unchecked: it relies on the table's nodes holding Renderer objects, as AddRenderer
// puts there. Intermediate renderers stay in their own list.
Renderer* AsRenderer(BaseRenderer* renderer)
{
    return renderer != nullptr ? static_cast<Renderer*>(renderer) : nullptr;
}
}

RendererScene::RendererScene()
    : m_Pending(kMemDynamicArray), m_PendingRemovals(kMemDynamicArray), m_Nodes(kMemRenderer), m_Bounds(kMemRenderer), m_Visibility(kMemRenderer)
    , m_Intermediates(NewObjectWithLabel<IntermediateRendererList>(kMemRenderer))
{
}

RendererScene::~RendererScene()
{
    // Must come before the delete, because FreeStorage empties the intermediate list through its
    // pointer.
    FreeStorage();
    DeleteObjectWithLabel(m_Intermediates, kMemRenderer);
}

void RendererScene::ClearIntermediateRenderers()
{
    m_Intermediates->ClearFrom(0);
}

// Both locks are counts, so each true needs a matching false; after two raises, one release still
// leaves the scene locked.
void RendererScene::SetCallbackLock(bool lock)
{
    SetPreventAddRemoveRenderer(lock);
    if (lock)
        m_Intermediates->Lock();
    else
        m_Intermediates->Unlock();
}

// Runs at engine shutdown and again from the destructor, so pointers and the static count are
// reset. The intermediate list is emptied but not deleted, which keeps references to it valid.
void RendererScene::FreeStorage()
{
    ClearIntermediateRenderers();
    FreeWithLabel(m_OcclusionBuffer, kMemCulling);
    m_OcclusionBuffer = nullptr;
    m_OcclusionData = nullptr;
    m_StaticNodeCount = 0;
    m_Pending.clear_dealloc();
    m_PendingRemovals.clear_dealloc();
    m_Nodes.clear_dealloc();
    m_Bounds.clear_dealloc();
    m_Visibility.clear_dealloc();
}

SceneHandle RendererScene::AddRenderer(Renderer& renderer)
{
    if (m_RenderNesting == 0)
        return AddNode(&renderer, renderer.GetLayer());

    // A renderer queued twice reuses its entry. Cancelled entries hold null and never match, so a
    // renderer added again after a cancel gets a new one.
    PendingRenderer* entry = nullptr;
    for (size_t i = m_Pending.size(); i-- > 0;)
    {
        if (m_Pending[i].renderer == &renderer)
        {
            entry = &m_Pending[i];
            break;
        }
    }
    if (entry == nullptr)
    {
        m_Pending.push_back(PendingRenderer { &renderer, true });
        entry = &m_Pending.back();
    }
    entry->renderer = &renderer;
    entry->addBeforeRemovals = true;
    // An old node of the renderer still waiting for removal must go first.
    for (SceneHandle handle : m_PendingRemovals)
    {
        if (m_Nodes[handle].renderer == static_cast<BaseRenderer*>(&renderer))
            entry->addBeforeRemovals = false;
    }
    return kInvalidSceneHandle;
}

SceneHandle RendererScene::AddNode(BaseRenderer* renderer, int32_t layer)
{
    // The handle is the count before the append. All three arrays grow together, or handles would
    // stop matching across them.
    const SceneHandle handle = static_cast<SceneHandle>(m_Nodes.size());
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    m_Visibility.push_back(0);
    return handle;
}

Renderer* RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || handle >= static_cast<SceneHandle>(m_Nodes.size()))
    {
        LogFormatted(kLogModeError, 0, 0, "Invalid SceneHandle");
        return nullptr;
    }
    Renderer* renderer = AsRenderer(m_Nodes[handle].renderer);
    if (m_RenderNesting > 0)
    {
        for (PendingRenderer& entry : m_Pending)
        {
            // A queued addition of the renderer with this handle is cancelled, so applying the
            // queue does not bring it back.
            if (entry.renderer != nullptr && entry.renderer->GetSceneHandle() == handle)
            {
                entry.renderer = nullptr;
                break;
            }
        }
        // The node keeps its place, since culling may be reading the arrays by index; the flag
        // makes NotifyVisible and StorePreviousMatrices skip it.
        m_Nodes[handle].flags |= kSceneNodeRemovalPending;
        // The renderer has left: it gets no further visibility notice through this node.
        m_Visibility[handle] = 0;
        // Each handle is queued once: a second removal would hit whichever node had been swapped
        // into the slot.
        if (std::find(m_PendingRemovals.begin(), m_PendingRemovals.end(), handle) == m_PendingRemovals.end())
            m_PendingRemovals.push_back(handle);
        return renderer;
    }

    // A freed static slot stays in the table with a null renderer until RebuildDerivedData
    // compacts it.
    if (static_cast<uint32_t>(handle) < m_StaticNodeCount)
    {
        // Static nodes keep their places in the occlusion data's order.
        m_Visibility[handle] = 0;
        m_Nodes[handle].renderer = nullptr;
        return renderer;
    }
    // With 5 nodes, removing handle 1 moves node 4 into slot 1 and tells its renderer the new
    // handle; removing handle 4 just pops.
    const SceneHandle last = static_cast<SceneHandle>(m_Nodes.size()) - 1;
    if (handle != last)
    {
        // The last node always fills the slot, with or without a renderer: leaving the removed
        // node there would keep a pointer to a renderer that has left.
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        m_Visibility[handle] = m_Visibility[last];
        if (m_Nodes[handle].renderer != nullptr)
            AsRenderer(m_Nodes[handle].renderer)->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
    return renderer;
}

// The queue holds plain pointers, so a renderer must be cancelled before it goes away. Entries are
// nulled rather than erased, which keeps the indices used by ApplyPendingChanges stable.
void RendererScene::CancelPendingRenderer(Renderer& renderer)
{
    for (PendingRenderer& entry : m_Pending)
    {
        if (entry.renderer == &renderer)
            entry.renderer = nullptr;
    }
}

// Works in three passes: additions with no old node waiting, then removals, then additions that
// had to wait for their old node to go. New nodes are appended, so the first pass leaves the
// queued removal handles valid.
void RendererScene::ApplyPendingChanges()
{
    // Entries are read by index: re-evaluating a renderer may queue nothing new (nesting is 0
    // here), but it may remove nodes, which never touches the pending list.
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        if (m_Pending[i].renderer != nullptr && m_Pending[i].addBeforeRemovals)
            m_Pending[i].renderer->RefreshSceneNode();
    }
    if (!m_PendingRemovals.empty())
    {
        // With 7 nodes and removals 2 and 6, handle 6 is popped first and node 5 then fills slot
        // 2. In the other order node 6 would move to slot 2 and handle 6 would be out of range.
        std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
        // From the largest handle down, so swap-removal never moves a node still to be removed.
        for (size_t i = m_PendingRemovals.size(); i-- > 0;)
            RemoveRenderer(m_PendingRemovals[i]);
        m_PendingRemovals.clear_dealloc();
    }
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        if (m_Pending[i].renderer != nullptr && !m_Pending[i].addBeforeRemovals)
            m_Pending[i].renderer->RefreshSceneNode();
    }
    m_Pending.clear_dealloc();
}

void RendererScene::BeginCameraRender()
{
    // Queued removals are stored as handles, so they must be applied before the rebuild moves
    // nodes around.
    ApplyPendingChanges();
    if (m_Dirty)
    {
        m_Dirty = false;
        RebuildDerivedData();
    }
}

void RendererScene::RebuildDerivedData()
{
    m_OcclusionData = nullptr;
    FreeWithLabel(m_OcclusionBuffer, kMemCulling);
    m_OcclusionBuffer = nullptr;
    m_StaticNodeCount = 0;
    for (SceneNode& node : m_Nodes)
        node.remapIndex = -1;
    // Swap-removal: the slot that received the moved node is examined again.
    for (size_t i = 0; i < m_Nodes.size();)
    {
        if (m_Nodes[i].renderer != nullptr)
        {
            ++i;
            continue;
        }
        // For slots A, null, null, B, node B moves into slot 1; slot 2 is then itself the last and
        // is popped, leaving A, B.
        const size_t last = m_Nodes.size() - 1;
        m_Nodes[i] = m_Nodes[last];
        m_Bounds[i] = m_Bounds[last];
        m_Visibility[i] = m_Visibility[last];
        if (i != last && m_Nodes[i].renderer != nullptr)
            AsRenderer(m_Nodes[i].renderer)->SetSceneHandle(static_cast<SceneHandle>(i));
        m_Nodes.pop_back();
        m_Bounds.pop_back();
        m_Visibility.pop_back();
    }
    // Without an occlusion module no static block is built.
}

void RendererScene::EndCameraRender()
{
    ApplyPendingChanges();
}

void RendererScene::SetPreventAddRemoveRenderer(bool prevent)
{
    // A count rather than a flag, because NotifyVisible and NotifyInvisible raise it themselves,
    // possibly inside a caller's own pair.
    m_RenderNesting += prevent ? 1 : -1;
}

void RendererScene::NotifyVisible(const IndexList* visibleLists)
{
    // Visible indices are relative to their list: with 3 static nodes, dynamic index 2 is node 5.
    // Results outside the list's range are ignored below.
    const uint32_t firstNode[2] = { 0, m_StaticNodeCount };
    const uint32_t listEnd[2] = { m_StaticNodeCount, GetNodeCount() };
    for (int32_t list = kRendererListStatic; list <= kRendererListDynamic; ++list)
    {
        const IndexList& visible = visibleLists[list];
        for (int32_t i = 0; i < visible.size; ++i)
        {
            const uint32_t node = firstNode[list] + static_cast<uint32_t>(visible.indices[i]);
            if (node < listEnd[list] && (m_Nodes[node].flags & kSceneNodeRemovalPending) == 0)
                m_Visibility[node] |= kSeenThisFrame;
        }
    }
    // A renderer may add or remove renderers from its message; raising the count queues that, so
    // the arrays do not change under the loop.
    SetPreventAddRemoveRenderer(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Only the exact value 1 qualifies. 3 means also seen last frame, and 5 means already told
        // this frame, for instance after an earlier camera.
        if (m_Visibility[i] != kSeenThisFrame)
            continue;
        m_Visibility[i] |= kBecameVisibleSent;
        AsRenderer(m_Nodes[i].renderer)->BecameVisible();
    }
    SetPreventAddRemoveRenderer(false);
}

void RendererScene::NotifyInvisible()
{
    SetPreventAddRemoveRenderer(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // A byte of exactly 2 means seen last frame but not in the one just ended.
        if (m_Visibility[i] == kSeenLastFrame && m_Nodes[i].renderer != nullptr)
            AsRenderer(m_Nodes[i].renderer)->BecameInvisible();
        // Only the seen-this-frame bit survives, moved up by one: 5 and 3 become 2, while 2
        // becomes 0. Dropping the sent bit allows a new message once the renderer has been out of
        // view.
        m_Visibility[i] = static_cast<uint8_t>((m_Visibility[i] & kSeenThisFrame) << 1);
    }
    SetPreventAddRemoveRenderer(false);
    ApplyPendingChanges();
}

void RendererScene::StorePreviousMatrices(int32_t frame, int32_t rendererType)
{
    for (const SceneNode& node : m_Nodes)
    {
        BaseRenderer* renderer = node.renderer;
        // The null test comes first, as freed static nodes have no renderer to ask for its frame.
        if (renderer == nullptr || (node.flags & kSceneNodeRemovalPending) != 0 || AsRenderer(renderer)->GetPreviousMatrixFrame() != frame)
            continue;
        // A negative type, passed by StorePreviousMatricesForFrame, accepts every type.
        if (rendererType >= 0 && static_cast<int32_t>(renderer->GetRendererType()) != rendererType)
            continue;
        AsRenderer(renderer)->StorePreviousMatrix();
    }
}

void RendererScene::StorePreviousMatricesForFrame(int32_t frame)
{
    StorePreviousMatrices(frame, -1);
}

void RendererScene::StorePreviousMatricesForFrameAndType(int32_t frame, int32_t rendererType)
{
    StorePreviousMatrices(frame, rendererType);
}

RendererScene& GetRendererScene()
{
    // Built on the first call, so it exists by the time the start-up and shutdown callbacks use
    // it.
    static RendererScene s_RendererScene;
    return s_RendererScene;
}
