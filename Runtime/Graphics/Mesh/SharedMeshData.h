#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexData.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"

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
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

    static const char* GetTypeString() { return "SubMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(topology, "topology");
        transfer.Transfer(baseVertex, "baseVertex");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
        // Older files mark strips with a flag instead of a topology.
        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (transfer.IsStoredVersionAtMost(1))
            {
                uint32_t isTriStrip = 0;
                transfer.Transfer(isTriStrip, "isTriStrip");
                topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
            }
        }
    }
};

// A mesh's CPU data, shared by reference with the draws that read it.
class SharedMeshData
{
public:
    SharedMeshData() : indexBuffer(kMemGeometry), subMeshes(kMemGeometry), bindPose(kMemGeometry) {}
    // A private copy of every array, with one reference.
    SharedMeshData(const SharedMeshData& other)
        : vertexData(other.vertexData), indexBuffer(other.indexBuffer), subMeshes(other.subMeshes), bindPose(other.bindPose), indexFormat(other.indexFormat)
    {
    }
    SharedMeshData& operator=(const SharedMeshData&) = delete;

    void AddRef(int32_t count = 1) { m_RefCount.fetch_add(count, std::memory_order_relaxed); }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    // Deletes the block with the last reference; count references go at once.
    void Release(int32_t count = 1);

    // Per-vertex bone influences for 1, 2 or 4 bones per vertex (an int32 index, a
    // BoneInfluence2 or a BoneInfluence4 each), converted once and cached; null without the
    // blend-index channel or for another count. Main thread.
    const void* GetBoneInfluences(int32_t bonesPerVertex);
    // Forgets the converted influences; called whenever the skin or the vertex count changes.
    void FreeBoneInfluenceCaches();

    VertexData vertexData;
    dynamic_array<uint8_t> indexBuffer;
    dynamic_array<SubMesh> subMeshes;
    dynamic_array<Matrix4x4f> bindPose;
    uint32_t indexFormat = kIndexFormat16;

private:
    std::atomic<int32_t> m_RefCount{1};
    dynamic_array<uint8_t> m_Influences[3] { dynamic_array<uint8_t>(kMemGeometry), dynamic_array<uint8_t>(kMemGeometry), dynamic_array<uint8_t>(kMemGeometry) };   // 1, 2, 4 bones
};

// The device buffers made from a mesh's data, shared by reference like the data.
class SharedMeshRenderingData
{
public:
    void AddRef(int32_t count = 1) { m_RefCount.fetch_add(count, std::memory_order_relaxed); }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    // Frees the block with the last reference; count references go at once. The buffers belong
    // to the mesh, which deletes them; a block unshared from it may still name buffers the mesh
    // now holds.
    void Release(int32_t count = 1);
    // Deletes the buffers through the device.
    void ReleaseBuffers(GfxDevice& device);

    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource streams[4];
    MeshVertexFormat* vertexFormat = nullptr;

private:
    std::atomic<int32_t> m_RefCount{1};
};
