#pragma once

#include <cstdint>

#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"

class GfxDevice;
class Mesh;
class RenderNodeQueue;
class SharedMeshData;
class VertexDeclaration;
struct DrawBuffersRange;
struct Matrix4x4f;
struct MeshBuffers;
struct MeshRenderingData;
struct RenderNodeBatch;
struct SubMesh;
struct VertexChannelsInfo;
namespace Instancing { struct PropsLayout; }

// The open dynamic batch of a device.
struct DynamicBatchState
{
    uint64_t active = 0;              // non-zero while a batch is open
    uint64_t startTicks = 0;
    uint32_t renderFlags = 0;
    uint32_t channels = 0;            // vertex channel mask of the batch
    uint32_t vertexCount = 0;         // capacity asked for
    uint32_t indexCount = 0;          // capacity asked for, quads already as triangles
    uint64_t indicesWritten = 0;
    uint64_t verticesWritten = 0;
    uint32_t meshCount = 0;
    int32_t topology = 0;
    uint32_t stride = 0;              // bytes per batch vertex
    DynamicVBOChunkHandle chunk;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    VertexDeclaration* vertexDeclaration = nullptr;
};

// One draw of a batch: a render node and the submesh it draws.
struct BatchDrawEntry
{
    uint32_t nodeIndex;
    uint32_t subMeshIndex;
};

enum
{
    kDynamicBatchMaxVertices = 300,
    kDynamicBatchMaxAttributes = 900,
};

// Whether a mesh of vertexCount vertices may be transformed into a dynamic batch with the channels.
bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t channels, int32_t vertexCount, bool excluded);
// Position, normal and tangent (where present) as float 3, 3, 4 packed from offset 0 of stream 0,
// then the other channels of stream 0 without gaps in channel order, a multiple of 4 bytes.
bool IsVertexLayoutBatchFriendly(const VertexChannelsInfo& layout);
// Copies count indices, rebased from firstVertex to verticesSoFar. A strip after earlier
// vertices is joined by two repeated indices, and an odd strip gets its last index twice more
// so the next one keeps the winding. Returns the indices written.
int32_t CopyBatchIndices(uint16_t* destination, const uint16_t* source, int32_t count, int32_t firstVertex, int32_t verticesSoFar, bool strip);
// Draws the entries' submeshes of one combined mesh with the matrix, merging neighbouring
// ranges of triangles or quads into one.
void DrawStaticBatch(GfxDevice& device, const Matrix4x4f& matrix, const SubMesh* subMeshes, int32_t subMeshCount,
    const MeshBuffers& buffers, const BatchDrawEntry* entries, int32_t entryCount);
// The most indices merged into one static-batch draw.
uint32_t GetStaticBatchIndexLimit();

// Whether a submesh may join a dynamic batch of the channels: the vertex limits, a non-empty
// 16-bit index buffer, a batch-friendly layout with its vertices on the CPU, base vertex 0.
bool IsMeshBatchable(const SharedMeshData& data, const SubMesh& subMesh, uint32_t channels);

// Prepares one node's submesh for an instanced draw: its buffers and range.
typedef bool (*InstancedSubMeshCallback)(const MeshRenderingData& data, int32_t channels, int32_t subMesh, MeshBuffers& buffers, DrawBuffersRange& range);

// Render nodes drawn with instancing: the device draws the entries with the pass's per-instance
// layout and asks prepareSubMesh for each group's buffers and range. Drawn on the calling thread:
// what reaches another thread is the fills' fences and the recorded draws.
struct GfxInstancedBatch
{
    const Instancing::PropsLayout* propsLayout = nullptr;
    const RenderNodeQueue* queue = nullptr;
    const BatchDrawEntry* entries = nullptr;
    int32_t entryCount = 0;
    uint32_t channels = 0;
    InstancedSubMeshCallback prepareSubMesh = nullptr;
};

// Hands a batch of render nodes whose pass is instanced to the device's instanced drawing, with
// the renderer type's per-node filler.
void DrawInstancedRenderNodes(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels,
    InstancedSubMeshCallback prepareSubMesh);
