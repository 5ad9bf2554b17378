#pragma once

#include "Runtime/Graphics/Renderer.h"

struct DrawBuffersRange;
struct MeshBuffers;
struct MeshRenderingData;
class RenderNodeQueue;

// Draws the mesh of its game object's mesh filter.
class MeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)
public:
    explicit MeshRenderer(MemLabelId label) : Renderer(label) {}

    // The render-node draw callback: one submesh of the node's mesh with its property sheet.
    // False when the node has nothing to draw.
    static bool DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh);
    // Drops the references the node's mesh data holds.
    static void ReleaseNodeData(const RenderNodeQueue& queue, uint32_t nodeIndex);
    // One submesh's buffers and range on the current device, for instanced draws.
    static bool PrepareInstancedSubMesh(const MeshRenderingData& data, int32_t channels, int32_t subMesh, MeshBuffers& buffers, DrawBuffersRange& range);
};

void RegisterMeshRendererType();
