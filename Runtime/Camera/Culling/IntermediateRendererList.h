#pragma once

#include <cstdint>

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/AABB.h"

class BaseRenderer;

// One-frame draws queued by script code: a scene node and world bounds per renderer, in the
// order they were added, handed as they stand to scene culling. The list owns its renderers
// and destroys them when it is emptied. Main thread only; culling jobs read the arrays while
// the main thread waits, and the lock count keeps additions out while a walk is in progress.
class IntermediateRendererList
{
public:
    IntermediateRendererList();
    ~IntermediateRendererList();

    IntermediateRendererList(const IntermediateRendererList&) = delete;
    IntermediateRendererList& operator=(const IntermediateRendererList&) = delete;

    // Takes ownership of the renderer. While locked the renderer is refused with an error and
    // stays the caller's.
    void Add(BaseRenderer* renderer, uint64_t sceneMask = 0x8000000000000000ull);
    // Destroys the renderers from firstIndex on and shortens both arrays to firstIndex; an index
    // at or past the end changes nothing.
    void ClearFrom(uint32_t firstIndex);
    // A new node with the defaults, its bounds slot appended too.
    SceneNode& AppendNode();

    void Lock() { ++m_LockCount; }
    void Unlock() { --m_LockCount; }
    bool IsLocked() const { return m_LockCount != 0; }

    uint32_t GetCount() const { return static_cast<uint32_t>(m_Nodes.size()); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;   // parallel to m_Nodes
    int32_t m_LockCount = 0;
};
