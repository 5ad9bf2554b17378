/*
 * Keeps two parallel arrays, nodes and bounds, in step: Add appends through AppendNode and fills
 * the new last slot of each, and ClearFrom deletes renderers before shortening both. The
 * destructor takes the same path, so draws still queued die with the list.
 */
#include "Runtime/Camera/Culling/IntermediateRendererList.h"

#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Logging/LogSystem.h"

IntermediateRendererList::IntermediateRendererList()
    : m_Nodes(kMemDynamicArray), m_Bounds(kMemDynamicArray)
{
}

IntermediateRendererList::~IntermediateRendererList()
{
    ClearFrom(0);
}

void IntermediateRendererList::Add(BaseRenderer* renderer, uint64_t sceneMask)
{
    if (renderer == nullptr)
        return;
    if (IsLocked())
    {
        LogFormatted(kLogModeError, 0, 0,
            "Unable to add Renderer to the Scene after Culling.\nPossible cause: A Camera callback, such as OnPreRender, called Graphics.DrawMesh.\n"
            "Solution: If this is the cause, move the callback to earlier in the frame, to in OnPreCull, for example.");
        return;
    }
    SceneNode& node = AppendNode();
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    node.sceneCullingMask = sceneMask;
    // Clearing the two top bits before the mode is or-ed in leaves the lower flags alone; mode 2
    // gives 0x80000000.
    node.flags = (node.flags & ~(3u << kSceneNodeShadowModeShift)) | (renderer->GetCastShadows() << kSceneNodeShadowModeShift);
    m_Bounds.back() = renderer->m_WorldAABB;
}

SceneNode& IntermediateRendererList::AppendNode()
{
    if (m_Nodes.size() == m_Nodes.capacity())
    {
        // Doubling a capacity of zero would stay at zero, hence the 1; the requests then run 1, 2,
        // 4, 8.
        const size_t grown = m_Nodes.empty() ? 1 : m_Nodes.capacity() * 2;
        m_Nodes.reserve(grown);
        m_Bounds.reserve(grown);
    }
    m_Nodes.emplace_back();
    m_Bounds.push_back(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    return m_Nodes.back();
}

void IntermediateRendererList::ClearFrom(uint32_t firstIndex)
{
    if (firstIndex >= m_Nodes.size())
        return;
    for (size_t i = firstIndex; i < m_Nodes.size(); ++i)
        delete m_Nodes[i].renderer;
    // Until this cut the tail still holds pointers to deleted renderers.
    m_Nodes.resize_uninitialized(firstIndex);
    m_Bounds.resize_uninitialized(firstIndex);
}
