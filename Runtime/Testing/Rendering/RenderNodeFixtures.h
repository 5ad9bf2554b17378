#pragma once

#include <cstdint>

#include "Runtime/Graphics/Mesh/RenderNode.h"

// Appends a prepared node: a box of half-size 0.5 at center, unrotated, with the lightmap index.
inline RenderNode& AddBoxNode(RenderNodeQueue& queue, const Vector3f& center, uint16_t lightmapIndex = 0xFFFF)
{
    const uint32_t index = queue.AddNode();
    RenderNode& node = queue.nodes[index];
    node.worldMatrix.SetTranslate(center);
    node.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
    node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    node.lightmapIndex = lightmapIndex;
    queue.m_PreparedCount = queue.nodeCount;
    return node;
}
