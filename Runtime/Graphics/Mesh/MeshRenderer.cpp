#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"

TypeRecord MeshRenderer::s_TypeRecord {};

bool MeshRenderer::DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh)
{
    const RenderNode& node = queue.nodes[nodeIndex];
    if (node.meshData == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    MeshBuffers buffers;
    DrawBuffersRange range;
    if (!MeshBuffers::PrepareSubMeshDraw(buffers, range, device, *node.meshData, channels, subMesh))
        return false;
    DrawUtil::ApplySubMeshProperties(device, node, subMesh);
    device.DrawBuffersWithIndexStride(buffers.indexBuffer, buffers.streams, static_cast<int32_t>(buffers.streamCount), &range, 1, buffers.declaration);
    return true;
}

void MeshRenderer::ReleaseNodeData(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    MeshRenderingData* data = queue.nodes[nodeIndex].meshData;
    if (data != nullptr)
        ReleaseMeshRenderingDataRefs(*data);
}

bool MeshRenderer::PrepareInstancedSubMesh(const MeshRenderingData& data, int32_t channels, int32_t subMesh, MeshBuffers& buffers, DrawBuffersRange& range)
{
    return MeshBuffers::PrepareSubMeshDraw(buffers, range, GetGfxDevice(), data, static_cast<uint32_t>(channels), subMesh);
}

void RegisterMeshRendererType()
{
    RegisterObjectClass<MeshRenderer>({ "MeshRenderer", "", "Core", 23, kConcreteClass });
}
