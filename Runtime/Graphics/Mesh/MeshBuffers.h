#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class Mesh;
class SharedMeshData;
class SharedMeshRenderingData;
class StaticVertexFormat;
class VertexDeclaration;
struct SubMesh;

// What a render node holds of its mesh until it is drawn: references to the mesh's data blocks,
// so the draw stays valid while the mesh changes.
struct MeshRenderingData
{
    SharedMeshData* sharedData = nullptr;
    SharedMeshRenderingData* renderingData = nullptr;
    int32_t instanceID = 0;
    SharedMeshData* additionalSharedData = nullptr;            // a second mesh's extra streams, or null
    SharedMeshRenderingData* additionalRenderingData = nullptr;
    GfxBuffer* firstStreamReplacement = nullptr;               // stands in for stream 0 (skinned vertices), or null
    GfxBuffer* extraStream = nullptr;                          // previous positions, or null
};

// Takes references on the mesh's blocks.
void FillMeshRenderingData(MeshRenderingData& record, const Mesh& mesh, int32_t instanceID);
// With an additional mesh whose streams follow the mesh's, and the skinned buffers.
void FillMeshRenderingData(MeshRenderingData& record, const Mesh& mesh, const Mesh* additional, int32_t instanceID, GfxBuffer* firstStreamReplacement,
    GfxBuffer* extraStream);
// Drops the references the record holds.
void ReleaseMeshRenderingDataRefs(MeshRenderingData& record);

// Drops the references of many records, those of neighbours on the same blocks with one
// subtraction per block (threads releasing at once then rarely meet on one count). A record's
// references go at the latest in End or the destruction, never before Add.
class MeshRenderingDataRelease
{
public:
    MeshRenderingDataRelease() = default;
    MeshRenderingDataRelease(const MeshRenderingDataRelease&) = delete;
    MeshRenderingDataRelease& operator=(const MeshRenderingDataRelease&) = delete;
    ~MeshRenderingDataRelease() { End(); }

    // Takes over the record's references and clears it, as ReleaseMeshRenderingDataRefs does.
    void Add(MeshRenderingData& record);
    void End();

private:
    MeshRenderingData m_Blocks;       // the blocks of the run being counted
    int32_t m_Count = 0;              // records of the run whose references are still held
};

// The buffers and declaration of one mesh draw.
struct MeshBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    uint32_t streamCount = 0;
    VertexStreamSource streams[4];
    VertexDeclaration* declaration = nullptr;

    // The buffers of the record's mesh for the channels on the device, and the range of one
    // submesh (clamped to the last). False when there is nothing to draw.
    static bool PrepareSubMeshDraw(MeshBuffers& buffers, DrawBuffersRange& range, GfxDevice& device, const MeshRenderingData& record, uint32_t channels, int32_t subMesh);
};

// The buffers of a mesh for the channels: index buffer, streams (with the device's default
// stream for channels the mesh lacks) and declaration. False without vertices.
bool PrepareMeshBuffers(MeshBuffers& buffers, GfxDevice& device, const SharedMeshData& data, const SharedMeshRenderingData& rendering, uint32_t channels);
// The full form: an additional mesh's streams and an extra stream of previous positions follow
// the mesh's own while slots remain; append keeps the index buffer and streams already in
// buffers and adds no default stream or declaration. False when there is nothing to draw.
bool FillMeshBuffers(MeshBuffers& buffers, GfxDevice& device, const SharedMeshData& data, const SharedMeshRenderingData& rendering,
    const SharedMeshData* additionalData, const SharedMeshRenderingData* additionalRendering, uint32_t channels, GfxBuffer* extraStream, bool append);
// FillMeshBuffers over a record; its first-stream replacement stands in for stream 0.
bool PrepareMeshBuffers(MeshBuffers& buffers, GfxDevice& device, const MeshRenderingData& record, uint32_t channels, bool append, bool withExtraStream);
// The layout of the previous-position stream: texture coordinate 4 as float 3 in stream 0.
const StaticVertexFormat& GetPreviousPositionVertexFormat();
// The range of a submesh; strips under tessellation and quads without it as triangles.
DrawBuffersRange GetSubMeshDrawRange(const SharedMeshData& data, int32_t subMesh, bool tessellation);
DrawBuffersRange MakeSubMeshDrawRange(const SubMesh& subMesh, bool tessellation);
// Whether the device has a program bound on a tessellation stage.
bool IsTessellationActive(GfxDevice& device);
