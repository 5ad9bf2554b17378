#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

class GfxDevice;
class MeshVertexFormat;

enum MeshIndexFormat : uint32_t
{
    kIndexFormat16 = 0,
    kIndexFormat32 = 1,
};

// One submesh: a range of the mesh's index buffer.
struct SubMesh
{
    uint32_t triangulatedFirstByte = 0;    // strips and quads as triangles, appended at upload
    uint32_t triangulatedIndexCount = 0;
    uint32_t firstByte = 0;                // byte offset into the index buffer
    uint32_t indexCount = 0;
    int32_t topology = 0;                  // GfxPrimitiveType
    uint32_t baseVertex = 0;               // added to every index when drawing
    uint32_t firstVertex = 0;              // the vertices the indices touch, without baseVertex
    uint32_t vertexCount = 0;
};

// A mesh's CPU data, shared by reference with the draws that read it.
class SharedMeshData
{
public:
    SharedMeshData() : indexBuffer(kMemGeometry), subMeshes(kMemGeometry) {}

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the block with the last reference.
    void Release();

    VertexData vertexData;
    dynamic_array<uint8_t> indexBuffer;
    dynamic_array<SubMesh> subMeshes;
    uint32_t indexFormat = kIndexFormat16;

private:
    std::atomic<int32_t> m_RefCount{1};
};

// The device buffers made from a mesh's data, shared by reference like the data.
class SharedMeshRenderingData
{
public:
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // With the last reference the buffers go through the current device, then the block.
    void Release();
    // Deletes the buffers through the device.
    void ReleaseBuffers(GfxDevice& device);

    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource streams[4];
    MeshVertexFormat* vertexFormat = nullptr;

private:
    std::atomic<int32_t> m_RefCount{1};
};
