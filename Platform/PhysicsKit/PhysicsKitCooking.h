#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

// Mesh cooking: convex hulls and triangle meshes are cooked from source positions and triangles
// into a byte stream the host provides, and kit meshes are made from such a stream (or, for
// triangle meshes, straight from the source). The bytes are the kit's own format: a 16-byte
// header ("VKM1", kind, vertex count, triangle count) followed by the vertices as float triples
// and, for triangle meshes, the triangles as three 32-bit indices each. Meshes are counted:
// shapes take a reference for as long as their geometry names the mesh.
namespace PhysicsKit
{
class OutputStream
{
public:
    virtual ~OutputStream() = default;
    // Returns the bytes written.
    virtual uint32_t write(const void* source, uint32_t count) = 0;
};

class InputStream
{
public:
    virtual ~InputStream() = default;
    // Returns the bytes read; fewer than asked at the end of the data.
    virtual uint32_t read(void* destination, uint32_t count) = 0;
};

// Both streams over one byte vector: written, then read back from the start.
class VectorStream : public OutputStream, public InputStream
{
public:
    uint32_t write(const void* source, uint32_t count) override;
    uint32_t read(void* destination, uint32_t count) override;

    std::vector<uint8_t> data;
    size_t position = 0;  // of the next read
};

struct BoundedData
{
    uint32_t count = 0;
    uint32_t stride = 0;
    const void* data = nullptr;
};

enum ConvexFlag : uint16_t
{
    kConvexComputeHull = 0x4,
    kConvexInflateHull = 0x8,  // grows the hull by the cooking skin width; may reduce it to fit the vertex limit
};

struct ConvexMeshDesc
{
    BoundedData points;  // float triples
    uint16_t flags = 0;
    uint16_t vertexLimit = 256;
};

enum MeshFlag : uint16_t
{
    kMeshFlipNormals = 0x1,
};

struct TriangleMeshDesc
{
    BoundedData points;     // float triples
    BoundedData triangles;  // three 32-bit indices each
    uint16_t flags = 0;
    float convexEdgeThreshold = 0.001f;
};

struct TriangleMeshBullet;

// Shared, reference-counted mesh data; release drops one reference.
class BaseMesh
{
public:
    void acquireReference() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    uint32_t getReferenceCount() const { return m_References.load(std::memory_order_relaxed); }
    uint32_t getNbVertices() const { return uint32_t(m_Vertices.size()); }
    const Vec3* getVertices() const { return m_Vertices.data(); }
    Bounds getLocalBounds() const;

    // Inside the kit: the Bullet form of a triangle mesh, made on first use.
    TriangleMeshBullet* m_Bullet = nullptr;

protected:
    virtual ~BaseMesh();
    std::vector<Vec3> m_Vertices;

private:
    friend struct MeshReader;
    std::atomic<uint32_t> m_References { 1 };
};

class ConvexMesh final : public BaseMesh
{
    friend struct MeshReader;
};

class TriangleMesh final : public BaseMesh
{
public:
    uint32_t getNbTriangles() const { return uint32_t(m_Indices.size() / 3); }
    const uint32_t* getTriangles() const { return m_Indices.data(); }

private:
    friend struct MeshReader;
    std::vector<uint32_t> m_Indices;
};

// The convex hull of the points (inflated when asked) into the stream; false when a point is NaN
// or infinite, or the hull cannot be made within the vertex limit or the points span no volume.
bool CookConvexMesh(const Cooking& cooking, const ConvexMeshDesc& desc, OutputStream& stream);
// The triangles into the stream: unless the cooking parameters disable mesh cleaning, vertices
// at equal positions are merged and degenerate and out-of-range triangles dropped. False when a
// point is NaN or infinite.
bool CookTriangleMesh(const Cooking& cooking, const TriangleMeshDesc& desc, OutputStream& stream);
// Cooks and makes the mesh at once; null when nothing is left to make.
TriangleMesh* CreateTriangleMesh(const Cooking& cooking, const TriangleMeshDesc& desc, Physics& physics);
// Null, reported through the error callback, for a stream that holds no mesh of that kind.
ConvexMesh* CreateConvexMesh(Physics& physics, InputStream& stream);
TriangleMesh* CreateTriangleMesh(Physics& physics, InputStream& stream);
}
