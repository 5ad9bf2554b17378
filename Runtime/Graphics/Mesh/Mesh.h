#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

// A mesh asset: vertices, indices and submeshes. Its data lives in shared blocks that draws
// hold by reference.
class Mesh : public NamedObject
{
    DECLARE_OBJECT_CLASS(Mesh, NamedObject)
public:
    explicit Mesh(MemLabelId label);
    ~Mesh() override;

    // Replaces the vertices: count vertices of the layout's stream 0.
    void SetVertexData(const VertexChannelsInfo& layout, const void* vertices, uint32_t vertexCount);
    // Replaces the index buffer (2 or 4 bytes per index by format) and the submeshes.
    void SetIndexData(MeshIndexFormat format, const void* indices, uint32_t indexCount, const SubMesh* subMeshes, int32_t subMeshCount);
    // Drops the CPU copy of the vertices, as an unreadable mesh does after upload.
    void DiscardVertexData();
    // Makes the device buffers from the data; strips and quads get a triangulated range.
    void UploadMeshData(GfxDevice& device);

    int32_t GetSubMeshCount() const { return static_cast<int32_t>(m_SharedData->subMeshes.size()); }
    const SubMesh& GetSubMesh(int32_t index) const { return m_SharedData->subMeshes[index]; }
    uint32_t GetVertexCount() const { return m_SharedData->vertexData.vertexCount; }
    uint32_t GetIndexFormat() const { return m_SharedData->indexFormat; }
    const VertexData& GetVertexData() const { return m_SharedData->vertexData; }
    const dynamic_array<uint8_t>& GetIndexBuffer() const { return m_SharedData->indexBuffer; }
    SharedMeshData& GetSharedData() const { return *m_SharedData; }
    SharedMeshRenderingData& GetRenderingData() const { return *m_RenderingData; }
    // The range that draws a submesh; strips (with tessellation) or quads (without) come as
    // their triangulated range.
    DrawBuffersRange GetSubMeshDrawRange(int32_t subMesh, bool tessellation) const;

    bool m_ExcludeFromDynamicBatching = false;

private:
    SharedMeshData* m_SharedData;
    SharedMeshRenderingData* m_RenderingData;
};

void RegisterMeshType();
