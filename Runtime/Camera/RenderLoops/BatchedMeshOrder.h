#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"

// The order steps the forward and deferred sorts share, as three-way results (negative: a
// first; 0: a tie on these steps).

// Sorting key, then render queue.
inline int32_t CompareKeyAndQueue(const ObjectListEntry& a, const ObjectListEntry& b)
{
    if (a.sortingKey != b.sortingKey)
        return static_cast<uint32_t>(a.sortingKey) < static_cast<uint32_t>(b.sortingKey) ? -1 : 1;
    if (a.renderQueue != b.renderQueue)
        return a.renderQueue < b.renderQueue ? -1 : 1;
    return 0;
}

// Static-batched nodes before the rest, among them by material, mesh and first sub-mesh; the
// rest by lightmap. True when the order is decided here: always for two batched nodes (a tie
// there ends the sort's steps), else when the lightmaps differ.
inline bool CompareBatchedMeshes(const ObjectListEntry& a, const ObjectListEntry& b, const RenderNode& nodeA, const RenderNode& nodeB, int32_t& order)
{
    const bool batchedA = nodeA.subMeshCount != 0;
    const bool batchedB = nodeB.subMeshCount != 0;
    order = 0;
    if (batchedA && batchedB)
    {
        if (a.materialKey != b.materialKey)
            order = a.materialKey < b.materialKey ? -1 : 1;
        else if (nodeA.meshID != nodeB.meshID)
            order = nodeA.meshID < nodeB.meshID ? -1 : 1;
        else if (nodeA.firstSubMesh != nodeB.firstSubMesh)
            order = nodeA.firstSubMesh < nodeB.firstSubMesh ? -1 : 1;
        return true;
    }
    if (batchedA != batchedB)
    {
        order = batchedA ? -1 : 1;
        return true;
    }
    const uint32_t lightmapA = nodeA.lightmapIndex | (static_cast<uint32_t>(nodeA.lightmapIndexDynamic) << 16);
    const uint32_t lightmapB = nodeB.lightmapIndex | (static_cast<uint32_t>(nodeB.lightmapIndexDynamic) << 16);
    if (lightmapA != lightmapB)
        order = lightmapA < lightmapB ? -1 : 1;
    return order != 0;
}
