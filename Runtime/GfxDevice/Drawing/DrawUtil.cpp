/*
 * Draws meshes, and geometry without vertex buffers, through the current graphics device. A mesh
 * draw narrows step by step: the world matrix is set and later restored, the buffers for the
 * wanted channels are prepared, and one sub mesh's index range is drawn. The dynamic path copies a
 * whole mesh into a chunk on some renderers and uses the ordinary path on the others. The
 * procedural draws check the device's capabilities first, log an error instead of drawing when one
 * is missing, and update the frame statistics themselves.
 */
#include "Runtime/GfxDevice/Drawing/DrawUtil.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// The layouts of the engine's own quads (position, colour, texture coordinate 0) and overlays
// (position, normal, tangent, colour, texture coordinate 0).
StaticVertexFormat s_QuadVertexFormat(25);
StaticVertexFormat s_OverlayVertexFormat(31);

void LogDrawError(const char* message)
{
    // The message is passed as an argument, so a percent sign in it is not taken for a format.
    LogFormatted(kLogModeError, 0, __LINE__, "%s", message);
}

// Renderers whose dynamic geometry takes a whole mesh more cheaply than binding its buffers.
bool PrefersDynamicGeometry(int32_t renderer)
{
    return renderer == kGfxRendererMetal || renderer == 18 || renderer == 23;
}
}

namespace DrawUtil
{
void ApplySubMeshProperties(GfxDevice& device, const RenderNode& node, int32_t subMesh)
{
    ShaderPropertySheet* sheet = node.sheet;
    // The array starts at the node's first sub mesh: with firstSubMesh 2, sub mesh 3 uses
    // sheets[1]. It must reach as far as the sub mesh asked for. A missing array or an earlier sub
    // mesh gives no sheet at all, not the node's single one.
    if (node.sheetFlags & RenderNode::kSheetPerSubMesh)
    {
        const int32_t index = subMesh - node.firstSubMesh;
        sheet = node.sheets != nullptr && index >= 0 ? node.sheets[index] : nullptr;
    }
    if (sheet != nullptr)
        device.SetShaderPropertiesShared(sheet);
}

void DrawMeshSubset(const MeshBuffers& buffers, const Mesh& mesh, int32_t subMesh)
{
    const int32_t subMeshCount = mesh.GetSubMeshCount();
    if (subMeshCount == 0)
        return;
    // Out-of-range numbers are clamped: with 3 sub meshes, -1 becomes 0 and 7 becomes 2. The empty
    // mesh has to return first, as its clamp would yield -1.
    subMesh = subMesh < 0 ? 0 : subMesh >= subMeshCount ? subMeshCount - 1 : subMesh;
    GfxDevice& device = GetGfxDevice();
    const DrawBuffersRange range = mesh.GetSubMeshDrawRange(subMesh, IsTessellationActive(device));
    if (range.indexCount == 0)
        return;
    device.DrawBuffersWithIndexStride(buffers.indexBuffer, buffers.streams, static_cast<int32_t>(buffers.streamCount), &range, 1, buffers.declaration);
}

void DrawMeshRaw(uint32_t channels, const Mesh& mesh, int32_t subMesh)
{
    MeshBuffers buffers;
    PrepareMeshBuffers(buffers, GetGfxDevice(), mesh.GetSharedData(), mesh.GetRenderingData(), channels);
    // A mesh whose preparation yields no index buffer is skipped without an error.
    if (buffers.indexBuffer != nullptr)
        DrawMeshSubset(buffers, mesh, subMesh);
}

void DrawMeshWithMatrix(uint32_t channels, const Mesh& mesh, int32_t subMesh, const Matrix4x4f& matrix, uint32_t transformFlags)
{
    GfxDevice& device = GetGfxDevice();
    // Kept as a copy from before the object matrix is set, so that the caller's world matrix can
    // be put back after the last draw.
    const Matrix4x4f saved = device.GetWorldMatrix();
    SetupObjectMatrix(matrix, transformFlags);
    // -1 stands for all sub meshes and has to be resolved here, because DrawMeshSubset would clamp
    // it to sub mesh 0.
    if (subMesh == -1)
    {
        for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshRaw(channels, mesh, i);
    }
    else
        DrawMeshRaw(channels, mesh, subMesh);
    device.SetWorldMatrix(saved);
}

void DrawMesh(uint32_t channels, const Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh)
{
    DrawMeshWithMatrix(channels, mesh, subMesh, matrix, 1);
}

// On renderers that prefer dynamic geometry the whole index buffer goes out as one triangle list,
// while the others draw sub mesh 0. The two agree for a mesh with a single sub mesh made of
// triangles.
void DrawMeshThroughDynamicVBO(uint32_t channels, const Mesh& mesh, MeshVertexFormat& format)
{
    const dynamic_array<uint8_t>& indices = mesh.GetIndexBuffer();
    if (indices.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!PrefersDynamicGeometry(device.GetRenderer()))
    {
        DrawMeshRaw(channels, mesh, 0);
        return;
    }
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    const VertexData& vertices = mesh.GetVertexData();
    const uint32_t indexSize = mesh.GetIndexFormat() == kIndexFormat32 ? 4 : 2;
    // The index buffer is held as bytes: 600 bytes are 300 indices of 16 bits or 150 of 32 bits.
    const uint32_t indexCount = static_cast<uint32_t>(indices.size() / indexSize);
    DynamicVBOChunkHandle chunk;
    if (!vbo->GetChunk(vertices.stride, vertices.vertexCount, indexSize, indexCount, kPrimitiveTriangles, &chunk))
        return;
    // Copied only if the mesh really holds stride times count bytes, so the copy cannot read past
    // its vertex data.
    if (chunk.vbPtr != nullptr && vertices.bytes.size() >= size_t(vertices.stride) * vertices.vertexCount)
        std::memcpy(chunk.vbPtr, vertices.bytes.data(), size_t(vertices.stride) * vertices.vertexCount);
    if (indexCount != 0 && chunk.ibPtr != nullptr)
        std::memcpy(chunk.ibPtr, indices.data(), size_t(indexCount) * indexSize);
    // Writing ends here: the chunk is handed back with its final counts, and then drawn through
    // the same handle.
    vbo->ReleaseChunk(chunk, vertices.vertexCount, indexCount);
    vbo->DrawChunk(chunk, format.GetVertexDeclaration(device, channels), nullptr, 0);
}

void DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxDevice& device = GetGfxDevice();
    // Counts of 0 and 1 need no instancing, so they pass on any device.
    if (instanceCount >= 2 && (caps.shaderCapabilities & kShaderCapabilityInstancing) == 0)
    {
        LogDrawError("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    if (topology != kPrimitiveQuads || caps.hasNativeQuads)
        device.DrawNullGeometry(topology, vertexCount, instanceCount);
    else
    {
        // Without native quads each group of four vertices is drawn as two triangles through a
        // shared index buffer. Leftover vertices are dropped: 10 vertices make 2 quads and 12
        // indices.
        if (vertexCount < 4)
            return;
        const int32_t quads = vertexCount / 4;
        // Past this many quads the vertex numbers no longer fit in 16-bit indices.
        if (quads > kMaxQuads16BitIndices && !caps.Supports32BitIndices())
        {
            LogDrawError("Too much quads for DrawProcedural (platform does not support 32bits index buffer)");
            return;
        }
        GfxBuffer* indexBuffer = device.GetQuadIndexBuffer(quads);
        if (indexBuffer == nullptr)
        {
            LogDrawError("Unable to create ProceduralQuad Index Buffer");
            return;
        }
        device.DrawNullGeometryIndexed(kPrimitiveTriangles, indexBuffer, quads * 6, instanceCount, 0);
    }
    // Reached only after a draw was issued; the error paths and the return for fewer than four
    // vertices leave the statistics alone.
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.drawCalls += 1;
    // Negative counts add nothing, and the product is formed in 64 bits so that it cannot
    // overflow. It uses the vertices asked for, not the quad indices: 10 vertices in 3 instances
    // add 30.
    stats.vertices += uint64_t(instanceCount > 0 ? instanceCount : 0) * uint64_t(vertexCount > 0 ? vertexCount : 0);
}

void DrawProceduralIndirect(int32_t topology, uint32_t argumentsBufferID, uint32_t argumentOffset)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t needed = kShaderCapabilityInstancing | kShaderCapabilityDrawIndirect;
    // Compared with the full mask because both capabilities are required; a plain non-zero test
    // would accept either one alone.
    if ((caps.shaderCapabilities & needed) != needed)
    {
        LogDrawError("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (argumentsBufferID == 0)
    {
        LogDrawError("Graphics.DrawProceduralIndirect with invalid buffer");
        return;
    }
    // DrawProcedural turns quads into triangles from the vertex count, but here that count is in
    // the arguments buffer, so no index buffer can be sized for it.
    if (topology == kPrimitiveQuads && !caps.hasNativeQuads)
    {
        LogDrawError("DrawProceduralIndirect can't draw quads if platform does not support quad topology");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, argumentsBufferID, argumentOffset);
    // The real counts are in the arguments buffer and unknown here, so each statistic goes up by a
    // nominal one.
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.drawCalls += 1;
    stats.batches += 1;
    stats.triangles += 1;
    stats.primitives += 1;
    stats.vertices += 1;
}
}
