#include "Runtime/Graphics/Mesh/Mesh.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/TriangleStripToList.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord Mesh::s_TypeRecord {};

void SharedMeshData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        DeleteObjectWithLabel(this, kMemGeometry);
}

void SharedMeshRenderingData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (IsGfxDevice())
        ReleaseBuffers(GetGfxDevice());
    DeleteObjectWithLabel(this, kMemGeometry);
}

void SharedMeshRenderingData::ReleaseBuffers(GfxDevice& device)
{
    if (indexBuffer != nullptr)
        device.DeleteBuffer(indexBuffer);
    indexBuffer = nullptr;
    for (VertexStreamSource& stream : streams)
    {
        if (stream.buffer != nullptr)
            device.DeleteBuffer(stream.buffer);
        stream = VertexStreamSource();
    }
    vertexFormat = nullptr;
}

Mesh::Mesh(MemLabelId label)
    : NamedObject(label)
    , m_SharedData(NewObjectWithLabel<SharedMeshData>(kMemGeometry))
    , m_RenderingData(NewObjectWithLabel<SharedMeshRenderingData>(kMemGeometry))
{
}

Mesh::~Mesh()
{
    m_RenderingData->Release();
    m_SharedData->Release();
}

void Mesh::SetVertexData(const VertexChannelsInfo& layout, const void* vertices, uint32_t vertexCount)
{
    VertexData& data = m_SharedData->vertexData;
    data.channels = layout;
    data.vertexCount = vertexCount;
    data.UpdateStreams();
    data.FreeData();
    data.ReallocateData(data.dataSize);
    const size_t size = std::min<size_t>(size_t(data.stride) * vertexCount, data.bytes.size());
    if (size != 0)
        std::memcpy(data.bytes.data(), vertices, size);
}

void Mesh::SetIndexData(MeshIndexFormat format, const void* indices, uint32_t indexCount, const SubMesh* subMeshes, int32_t subMeshCount)
{
    const size_t size = size_t(indexCount) * (format == kIndexFormat32 ? 4 : 2);
    m_SharedData->indexFormat = format;
    m_SharedData->indexBuffer.resize_uninitialized(size);
    if (size != 0)
        std::memcpy(m_SharedData->indexBuffer.data(), indices, size);
    m_SharedData->subMeshes.resize_uninitialized(0);
    for (int32_t i = 0; i < subMeshCount; ++i)
        m_SharedData->subMeshes.push_back(subMeshes[i]);
}

void Mesh::DiscardVertexData()
{
    m_SharedData->vertexData.FreeData();
}

namespace
{
// Appends the triangles of a strip or quad submesh to the index bytes and records their range.
template<class Index>
void AppendTriangulated(dynamic_array<uint8_t>& bytes, SubMesh& subMesh)
{
    const Index* source = reinterpret_cast<const Index*>(bytes.data() + subMesh.firstByte);
    dynamic_array<Index> triangles(kMemTempAlloc);
    if (subMesh.topology == kPrimitiveQuads)
    {
        for (uint32_t i = 0; i + 3 < subMesh.indexCount; i += 4)
        {
            const Index quad[6] = {source[i], source[i + 1], source[i + 2], source[i], source[i + 2], source[i + 3]};
            for (Index index : quad)
                triangles.push_back(index);
        }
    }
    else
    {
        triangles.resize_uninitialized(size_t(CountStripTriangles(source, subMesh.indexCount)) * 3);
        ConvertStripToTriangles(source, subMesh.indexCount, triangles.data());
    }
    subMesh.triangulatedFirstByte = static_cast<uint32_t>(bytes.size());
    subMesh.triangulatedIndexCount = static_cast<uint32_t>(triangles.size());
    const size_t added = triangles.size() * sizeof(Index);
    bytes.resize_uninitialized(bytes.size() + added);
    if (added != 0)
        std::memcpy(bytes.data() + subMesh.triangulatedFirstByte, triangles.data(), added);
}
}

void Mesh::UploadMeshData(GfxDevice& device)
{
    m_RenderingData->ReleaseBuffers(device);
    dynamic_array<uint8_t> indices(kMemTempAlloc);
    indices = m_SharedData->indexBuffer;
    for (SubMesh& subMesh : m_SharedData->subMeshes)
    {
        if (subMesh.topology != kPrimitiveTriangleStrip && subMesh.topology != kPrimitiveQuads)
            continue;
        if (m_SharedData->indexFormat == kIndexFormat32)
            AppendTriangulated<uint32_t>(indices, subMesh);
        else
            AppendTriangulated<uint16_t>(indices, subMesh);
    }
    const VertexData& vertices = m_SharedData->vertexData;
    if (!indices.empty())
    {
        GfxBufferDesc desc;
        desc.target = GfxBufferDesc::kTargetIndex;
        desc.stride = m_SharedData->indexFormat == kIndexFormat32 ? 4 : 2;
        desc.size = static_cast<uint32_t>(indices.size());
        m_RenderingData->indexBuffer = device.CreateBuffer(desc);
        if (m_RenderingData->indexBuffer != nullptr)
            device.InitializeBuffer(m_RenderingData->indexBuffer, indices.data(), 0);
    }
    if (!vertices.bytes.empty())
    {
        GfxBufferDesc desc;
        desc.target = GfxBufferDesc::kTargetVertex;
        desc.stride = vertices.stride;
        desc.size = static_cast<uint32_t>(vertices.bytes.size());
        VertexStreamSource& stream = m_RenderingData->streams[0];
        stream.buffer = device.CreateBuffer(desc);
        stream.stride = vertices.stride;
        if (stream.buffer != nullptr)
            device.InitializeBuffer(stream.buffer, vertices.bytes.data(), 0);
    }
    m_RenderingData->vertexFormat = &GetMeshVertexFormat(vertices.channels);
}

DrawBuffersRange Mesh::GetSubMeshDrawRange(int32_t subMeshIndex, bool tessellation) const
{
    return ::GetSubMeshDrawRange(*m_SharedData, subMeshIndex, tessellation);
}

void RegisterMeshType()
{
    RegisterObjectClass<Mesh>({ "Mesh", "", "Core", 43, kConcreteClass }, {}, kNoVisitClassAttributes);
}
