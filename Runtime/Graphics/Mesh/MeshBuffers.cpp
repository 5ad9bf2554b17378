#include "Runtime/Graphics/Mesh/MeshBuffers.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

void FillMeshRenderingData(MeshRenderingData& record, const Mesh& mesh, int32_t instanceID)
{
    record.sharedData = mesh.AcquireSharedMeshData();
    record.renderingData = mesh.AcquireSharedRenderingData();
    record.instanceID = instanceID;
}

void ReleaseMeshRenderingDataRefs(MeshRenderingData& record)
{
    if (record.sharedData != nullptr)
        record.sharedData->Release();
    if (record.renderingData != nullptr)
        record.renderingData->Release();
    record.sharedData = nullptr;
    record.renderingData = nullptr;
}

bool IsTessellationActive(GfxDevice& device)
{
    return device.IsShaderActive(4) || device.IsShaderActive(5);
}

DrawBuffersRange GetSubMeshDrawRange(const SharedMeshData& data, int32_t subMeshIndex, bool tessellation)
{
    return MakeSubMeshDrawRange(data.subMeshes[subMeshIndex], tessellation);
}

DrawBuffersRange MakeSubMeshDrawRange(const SubMesh& subMesh, bool tessellation)
{
    DrawBuffersRange range;
    range.topology = subMesh.topology;
    range.firstIndexByte = static_cast<int32_t>(subMesh.firstByte);
    range.indexCount = static_cast<int32_t>(subMesh.indexCount);
    range.baseVertex = static_cast<int32_t>(subMesh.baseVertex);
    range.firstVertex = static_cast<int32_t>(subMesh.firstVertex);
    range.vertexCount = static_cast<int32_t>(subMesh.vertexCount);
    const bool triangulate = tessellation ? subMesh.topology == kPrimitiveTriangleStrip : subMesh.topology == kPrimitiveQuads;
    if (triangulate)
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = static_cast<int32_t>(subMesh.triangulatedFirstByte);
        range.indexCount = static_cast<int32_t>(subMesh.triangulatedIndexCount);
    }
    return range;
}

bool PrepareMeshBuffers(MeshBuffers& buffers, GfxDevice& device, const SharedMeshData& data, const SharedMeshRenderingData& rendering, uint32_t channels)
{
    buffers = MeshBuffers();
    if (rendering.vertexFormat == nullptr || data.vertexData.vertexCount == 0)
        return false;
    buffers.indexBuffer = rendering.indexBuffer;
    while (buffers.streamCount < 4 && rendering.streams[buffers.streamCount].buffer != nullptr)
    {
        buffers.streams[buffers.streamCount] = rendering.streams[buffers.streamCount];
        ++buffers.streamCount;
    }
    const uint32_t available = data.vertexData.channelMask;
    if (NeedsDefaultStream(channels, available) && buffers.streamCount < 4)
    {
        GfxBuffer* defaults = device.GetDefaultVertexBuffer(0, static_cast<int32_t>(data.vertexData.vertexCount));
        if (defaults != nullptr)
            buffers.streams[buffers.streamCount++] = VertexStreamSource{defaults, defaults->desc.stride, 0};
    }
    buffers.declaration = rendering.vertexFormat->GetVertexDeclaration(device, channels);
    return buffers.indexBuffer != nullptr || buffers.streamCount != 0;
}

bool MeshBuffers::PrepareSubMeshDraw(MeshBuffers& buffers, DrawBuffersRange& range, GfxDevice& device, const MeshRenderingData& record, uint32_t channels, int32_t subMesh)
{
    if (record.sharedData == nullptr || record.renderingData == nullptr)
        return false;
    if (!PrepareMeshBuffers(buffers, device, *record.sharedData, *record.renderingData, channels))
        return false;
    const int32_t subMeshCount = static_cast<int32_t>(record.sharedData->subMeshes.size());
    if (subMeshCount == 0)
        return false;
    subMesh = subMesh < 0 ? 0 : subMesh >= subMeshCount ? subMeshCount - 1 : subMesh;
    range = GetSubMeshDrawRange(*record.sharedData, subMesh, IsTessellationActive(device));
    return true;
}
