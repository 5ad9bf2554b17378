#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/Drawing/InstancedDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Shaders/FastPropertyName.h"

// Three copies of one quad, drawn by the devices' pixel tests as an instanced batch and as plain
// draws: a quad of half-size 0.25 around the origin (clockwise, indexed), where the copies go, and
// render nodes that batch together, one copy each.
namespace InstancedQuads
{
inline const float kQuad[8] = {-0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.25f, 0.25f, -0.25f};
inline const uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
inline const float kOffsets[3][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}};
inline const float kGreen[4] = {0, 1, 0, 1};

inline MeshBuffers& Buffers()
{
    static MeshBuffers s_Buffers;
    return s_Buffers;
}

inline int32_t NameId(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// The quad's buffers on the device, kept in Buffers() for the batch's set-up; Release deletes them.
inline void MakeBuffers(GfxDevice& device)
{
    GfxBufferDesc vertexDesc;
    vertexDesc.target = GfxBufferDesc::kTargetVertex;
    vertexDesc.size = sizeof(kQuad);
    vertexDesc.stride = 8;
    GfxBuffer* vertices = device.CreateBuffer(vertexDesc);
    device.InitializeBuffer(vertices, kQuad, 0);
    GfxBufferDesc indexDesc;
    indexDesc.target = GfxBufferDesc::kTargetIndex;
    indexDesc.size = sizeof(kQuadIndices);
    indexDesc.stride = 2;
    GfxBuffer* indices = device.CreateBuffer(indexDesc);
    device.InitializeBuffer(indices, kQuadIndices, 0);
    VertexChannelsInfo channels;
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[0] = {0, 0, 0, 2};   // two floats of position
    MeshBuffers& buffers = Buffers();
    buffers = MeshBuffers();
    buffers.indexBuffer = indices;
    buffers.streamCount = 1;
    buffers.streams[0] = VertexStreamSource{vertices, 8, 0};
    buffers.declaration = device.GetVertexDeclaration(channels);
}

inline void ReleaseBuffers(GfxDevice& device)
{
    MeshBuffers& buffers = Buffers();
    if (buffers.indexBuffer != nullptr)
        device.DeleteBuffer(buffers.indexBuffer);
    if (buffers.streams[0].buffer != nullptr)
        device.DeleteBuffer(buffers.streams[0].buffer);
    buffers = MeshBuffers();
}

inline DrawBuffersRange QuadRange()
{
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    return range;
}

inline bool SetupQuad(const MeshRenderingData&, int32_t, int32_t, MeshBuffers& outBuffers, DrawBuffersRange& outRange)
{
    outBuffers = Buffers();
    outRange = QuadRange();
    return true;
}

// One quad drawn plainly, with the current programs.
inline void DrawQuad(GfxDevice& device)
{
    const DrawBuffersRange range = QuadRange();
    const MeshBuffers& buffers = Buffers();
    device.DrawBuffersWithIndexStride(buffers.indexBuffer, buffers.streams, 1, &range, 1, buffers.declaration);
}

// The three copies as one render-loop batch on the device, with the current programs.
inline void DrawBatch(GfxDevice& device, const Instancing::PropsLayout& layout)
{
    static MeshRenderingData s_Data;
    std::vector<RenderNode> nodes(3);
    std::vector<Instancing::InstanceEntry> entries(3, Instancing::InstanceEntry {});
    for (uint32_t i = 0; i < 3; ++i)
    {
        nodes[i].worldMatrix.Get(0, 3) = kOffsets[i][0];
        nodes[i].worldMatrix.Get(1, 3) = kOffsets[i][1];
        nodes[i].meshData = &s_Data;
        entries[i].node.nodeIndex = i;
    }
    RenderNodeQueue queue(nodes.data(), 3);
    Instancing::DrawRenderLoopBatch(device, layout, queue, entries.data(), 3, 0, SetupQuad);
    queue.SyncDependencies();
}
}
