#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/AABB.h"

class BaseRenderer;
class IntermediateRendererList;
class Renderer;
struct IndexList;

// Index of a node in the renderer scene; -1 is no node (also the answer while an addition is
// queued).
typedef int32_t SceneHandle;
enum : SceneHandle { kInvalidSceneHandle = -1 };

enum SceneNodeFlags : uint32_t
{
    kSceneNodeLODGroupMask = 0x0FFFFFFF,   // index of the renderer's LOD group; 0 = none
    kSceneNodeWillRenderCallback = 1u << 28,
    kSceneNodeRemovalPending = 1u << 29,   // culling skips the node
    kSceneNodeShadowModeShift = 30,        // bits 30-31: the renderer's shadow-casting mode
};

// What culling tests of one renderer.
struct SceneNode
{
    uint64_t sceneCullingMask = 0x8000000000000000ull;
    BaseRenderer* renderer = nullptr;   // null only for a freed static node
    int32_t layer = 0;                  // 0-31
    int32_t remapIndex = -1;            // scratch while derived data is rebuilt
    uint16_t lodDataIndex = 0;
    uint8_t dynamicOccludee = 1;
    uint32_t lodMask = 0;               // bit k: the renderer is in level k of its LOD group
    uint32_t flags = 0;                 // SceneNodeFlags
};

// Bits of a node's visibility byte.
enum SceneVisibilityBits : uint8_t
{
    kSeenThisFrame = 1,
    kSeenLastFrame = 2,
    kBecameVisibleSent = 4,
};

// The flat table of every active renderer that cameras cull: nodes, their world bounds and one
// visibility byte each, in three arrays of equal length. Culling jobs read the arrays directly,
// so while a camera renders (the nesting count is above zero) additions and removals are queued
// and applied at fixed points between cameras. Main thread only.
class RendererScene
{
public:
    RendererScene();
    ~RendererScene();

    // Adds a node now and returns its handle, or queues the renderer and returns -1.
    SceneHandle AddRenderer(Renderer& renderer);
    // Appends a node with the defaults, the renderer and the layer; its bounds slot is the
    // renderer's to fill. Returns the old node count.
    SceneHandle AddNode(BaseRenderer* renderer, int32_t layer);
    // The renderer that owned the node; null with the error "Invalid SceneHandle" for a handle
    // outside the table. While rendering the node is only marked and queued for removal.
    Renderer* RemoveRenderer(SceneHandle handle);
    // Forgets a queued addition of a renderer deactivated before the queue was applied.
    void CancelPendingRenderer(Renderer& renderer);
    void ApplyPendingChanges();
    void BeginCameraRender();
    void EndCameraRender();
    // True raises, false lowers the nesting count that defers additions and removals.
    void SetPreventAddRemoveRenderer(bool prevent);
    bool IsAddRemovePrevented() const { return m_RenderNesting > 0; }
    // Raised while cameras send their pre-render and will-render messages: besides deferring
    // additions and removals, the scene's intermediate renderers refuse new draws.
    void SetCallbackLock(bool lock);

    // Draws queued for this frame and every camera; emptied at the start of the next frame.
    IntermediateRendererList& GetIntermediateRenderers() { return *m_Intermediates; }
    void ClearIntermediateRenderers();

    // After a camera's culling, with its five visible index lists: marks the nodes of the static
    // and dynamic lists as seen and sends became-visible once per frame to those not seen in the
    // previous frame.
    void NotifyVisible(const IndexList* visibleLists);
    // At the start of a frame: became-invisible to the nodes seen in the previous frame only,
    // then the frame's bits shift down.
    void NotifyInvisible();

    // The renderers whose recorded update frame equals frame (and, for the second, whose type
    // matches) store their world matrix as the previous one.
    void StorePreviousMatricesForFrame(int32_t frame);
    void StorePreviousMatricesForFrameAndType(int32_t frame, int32_t rendererType);

    // Drops the occlusion block and every node left without a renderer.
    void RebuildDerivedData();
    // Derived data is rebuilt at the next BeginCameraRender.
    void SetDirty() { m_Dirty = true; }

    // What culling reads. Static nodes (those of the occlusion module) come first; without that
    // module there are none.
    uint32_t GetNodeCount() const { return static_cast<uint32_t>(m_Nodes.size()); }
    uint32_t GetStaticNodeCount() const { return m_StaticNodeCount; }
    const SceneNode* GetDynamicNodes() const { return m_Nodes.data() + m_StaticNodeCount; }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + m_StaticNodeCount; }
    uint32_t GetDynamicNodeCount() const { return GetNodeCount() - m_StaticNodeCount; }
    SceneNode& GetNode(SceneHandle handle) { return m_Nodes[handle]; }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    AABB* GetBounds() { return m_Bounds.data(); }
    uint8_t GetVisibility(SceneHandle handle) const { return m_Visibility[handle]; }
    uint32_t GetPendingCount() const { return static_cast<uint32_t>(m_Pending.size()); }

    // Frees every array; the table is empty afterwards.
    void FreeStorage();

private:
    struct PendingRenderer
    {
        Renderer* renderer;      // null once cancelled
        bool addBeforeRemovals;
    };

    void StorePreviousMatrices(int32_t frame, int32_t rendererType);

    dynamic_array<PendingRenderer> m_Pending;
    dynamic_array<SceneHandle> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    void* m_OcclusionBuffer = nullptr;        // the occlusion module's working buffer ("Culling")
    const void* m_OcclusionData = nullptr;    // static occlusion data; none in this system
    uint32_t m_StaticNodeCount = 0;           // nodes the occlusion data orders at the front
    int32_t m_RenderNesting = 0;
    bool m_Dirty = false;
    IntermediateRendererList* m_Intermediates;  // owned; never null
};

RendererScene& GetRendererScene();
