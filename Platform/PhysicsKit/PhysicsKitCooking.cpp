/*
 * Cooks points and triangles into a binary mesh stream, reads such streams back into meshes, and
 * builds Bullet shapes from them. A stream is a Header, the vertices and, for triangle meshes,
 * three indices per triangle, all written as raw memory. The cook functions reject or clean their
 * input and end in WriteMesh, and MeshReader checks counts and indices again on the way in.
 * CreateMeshShape then turns a mesh and its scale into a collision shape. Convex points are copied
 * into each shape, while a triangle mesh builds one Bullet tree on first use and shares it.
 */
#include "Platform/PhysicsKit/PhysicsKitCooking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

namespace PhysicsKit
{
namespace
{
constexpr char kMagic[4] = { 'V', 'K', 'M', '1' };
// Far above any mesh a game ships, low enough that a damaged count cannot ask for gigabytes.
constexpr uint32_t kMaxVertices = 1u << 22;
// At these limits the vertices take 2^22 * 12 bytes = 48 MiB and the indices 2^23 * 12 bytes = 96
// MiB, so the casts of byte counts to uint32_t cannot overflow.
constexpr uint32_t kMaxTriangles = 1u << 23;

struct Header
{
    char magic[4];
    uint32_t kind;  // kGeometryConvexMesh or kGeometryTriangleMesh
    uint32_t vertexCount;
    uint32_t triangleCount;
};
// The header goes to the stream as raw bytes, so a change of its size would make existing streams
// unreadable.
static_assert(sizeof(Header) == 16);

// Copies with memcpy because a caller's stride need not keep the points aligned. A stride of 0
// means tightly packed: index 3 is then read at byte 36, and at byte 48 with a stride of 16.
Vec3 PointAt(const BoundedData& points, uint32_t index)
{
    Vec3 point;
    std::memcpy(&point, static_cast<const uint8_t*>(points.data) + size_t(index) * (points.stride ? points.stride : sizeof(Vec3)), sizeof(Vec3));
    return point;
}

bool IsFinite(const Vec3& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

bool Write(OutputStream& stream, const void* data, size_t bytes)
{
    // Nothing to write counts as success, as a convex mesh gets here with an empty index array. A
    // short write is a failure.
    return bytes == 0 || stream.write(data, uint32_t(bytes)) == bytes;
}

bool WriteMesh(OutputStream& stream, GeometryType kind, const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices)
{
    Header header { { kMagic[0], kMagic[1], kMagic[2], kMagic[3] }, uint32_t(kind), uint32_t(vertices.size()), uint32_t(indices.size() / 3) };
    return Write(stream, &header, sizeof(header)) && Write(stream, vertices.data(), vertices.size() * sizeof(Vec3))
        && Write(stream, indices.data(), indices.size() * sizeof(uint32_t));
}

void Report(Physics& physics, const char* message)
{
    physics.getFoundation().getErrorCallback().reportError(kErrorInvalidParameter, message, __FILE__, __LINE__);
}

// Pushes every vertex away from the centre by distance.
void Inflate(std::vector<Vec3>& vertices, float distance)
{
    Vec3 centre;
    for (const Vec3& v : vertices)
        centre = { centre.x + v.x, centre.y + v.y, centre.z + v.z };
    const float inverse = 1.0f / float(vertices.size());
    centre = { centre.x * inverse, centre.y * inverse, centre.z * inverse };
    for (Vec3& v : vertices)
    {
        const Vec3 d = { v.x - centre.x, v.y - centre.y, v.z - centre.z };
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A vertex exactly at the centre has no direction and stays put. With the centre at the
        // origin and a distance of 0.5, (3, 4, 0) has length 5 and moves to (3.3, 4.4, 0).
        if (length > 0.0f)
            v = { v.x + d.x / length * distance, v.y + d.y / length * distance, v.z + d.z / length * distance };
    }
}
}

// The Bullet form of a triangle mesh, made once per mesh and shared by its shapes.
struct TriangleMeshBullet
{
    // Declared before the shape, so it is destroyed after it: the shape keeps a raw pointer to
    // these arrays.
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

// Reads the kit's mesh format; everything in it is checked before it is used.
struct MeshReader
{
    static bool ReadHeader(Physics& physics, InputStream& stream, GeometryType kind, Header& header)
    {
        if (stream.read(&header, sizeof(header)) != sizeof(header) || std::memcmp(header.magic, kMagic, 4) != 0 || header.kind != uint32_t(kind))
        {
            Report(physics, "The stream holds no cooked mesh of the kind asked for");
            return false;
        }
        // Checked before ReadArray resizes anything, because these counts decide how much memory
        // is allocated.
        if (header.vertexCount > kMaxVertices || header.triangleCount > kMaxTriangles)
        {
            Report(physics, "The cooked mesh is damaged: its counts are out of range");
            return false;
        }
        return true;
    }
    template<class T>
    static bool ReadArray(InputStream& stream, std::vector<T>& values, size_t count)
    {
        values.resize(count);
        const size_t bytes = count * sizeof(T);
        return bytes == 0 || stream.read(values.data(), uint32_t(bytes)) == bytes;
    }

    static ConvexMesh* Convex(Physics& physics, InputStream& stream)
    {
        Header header;
        if (!ReadHeader(physics, stream, kGeometryConvexMesh, header))
            return nullptr;
        std::unique_ptr<ConvexMesh> mesh(new ConvexMesh());
        // Fewer than four points cannot enclose a volume. On failure the unique_ptr frees the
        // half-read mesh.
        if (header.vertexCount < 4 || !ReadArray(stream, mesh->m_Vertices, header.vertexCount))
        {
            Report(physics, "The cooked convex mesh is damaged or truncated");
            return nullptr;
        }
        return mesh.release();
    }

    static TriangleMesh* Triangles(Physics& physics, InputStream& stream)
    {
        Header header;
        if (!ReadHeader(physics, stream, kGeometryTriangleMesh, header))
            return nullptr;
        std::unique_ptr<TriangleMesh> mesh(new TriangleMesh());
        // A vertex count of 0 can pass here, but at least one triangle is required and its indices
        // then fail the range check below. A mesh that is returned therefore has a first vertex,
        // which CreateMeshShape relies on.
        if (header.triangleCount == 0 || !ReadArray(stream, mesh->m_Vertices, header.vertexCount)
            || !ReadArray(stream, mesh->m_Indices, size_t(header.triangleCount) * 3))
        {
            Report(physics, "The cooked triangle mesh is damaged or truncated");
            return nullptr;
        }
        for (uint32_t index : mesh->m_Indices)
            if (index >= header.vertexCount)
            {
                Report(physics, "The cooked triangle mesh is damaged: a triangle names a missing vertex");
                return nullptr;
            }
        return mesh.release();
    }
};

uint32_t VectorStream::write(const void* source, uint32_t count)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    data.insert(data.end(), bytes, bytes + count);
    return count;
}

uint32_t VectorStream::read(void* destination, uint32_t count)
{
    // The inner min keeps the subtraction from wrapping when position is past the end. With 20
    // bytes stored and position at 16, asking for 12 gives 4.
    const uint32_t available = uint32_t(std::min<size_t>(count, data.size() - std::min(position, data.size())));
    // An empty stream has no buffer to copy from, not even zero bytes.
    if (available == 0)
        return 0;
    std::memcpy(destination, data.data() + position, available);
    position += available;
    return available;
}

BaseMesh::~BaseMesh()
{
    delete m_Bullet;
}

Bounds BaseMesh::getLocalBounds() const
{
    Bounds bounds;
    if (m_Vertices.empty())
        return bounds;
    bounds.minimum = bounds.maximum = m_Vertices.front();
    for (const Vec3& v : m_Vertices)
    {
        bounds.minimum = { std::min(bounds.minimum.x, v.x), std::min(bounds.minimum.y, v.y), std::min(bounds.minimum.z, v.z) };
        bounds.maximum = { std::max(bounds.maximum.x, v.x), std::max(bounds.maximum.y, v.y), std::max(bounds.maximum.z, v.z) };
    }
    return bounds;
}

bool CookConvexMesh(const Cooking& cooking, const ConvexMeshDesc& desc, OutputStream& stream)
{
    if (!desc.points.data || desc.points.count < 4 || desc.points.count > kMaxVertices)
        return false;
    std::vector<float> coordinates;
    coordinates.reserve(size_t(desc.points.count) * 3);
    for (uint32_t i = 0; i < desc.points.count; ++i)
    {
        // The hull computation cannot work with a NaN or infinite point.
        const Vec3 p = PointAt(desc.points, i);
        if (!IsFinite(p))
            return false;
        coordinates.insert(coordinates.end(), { p.x, p.y, p.z });
    }
    btConvexHullComputer hull;
    hull.compute(coordinates.data(), int(sizeof(float) * 3), int(desc.points.count), 0.0f, 0.0f);
    std::vector<Vec3> vertices;
    for (int i = 0; i < hull.vertices.size(); ++i)
        vertices.push_back({ float(hull.vertices[i].x()), float(hull.vertices[i].y()), float(hull.vertices[i].z()) });
    // A closed solid needs at least four corners and four faces, so flat or collinear points are
    // refused here.
    if (vertices.size() < 4 || hull.faces.size() < 4)
        return false;

    const bool inflate = (desc.flags & kConvexInflateHull) != 0;
    if (vertices.size() > desc.vertexLimit)
    {
        if (!inflate)
            return false;
        // An inflated hull may be a simpler one that still covers the points.
        btConvexHullShape full(&vertices[0].x, int(vertices.size()), int(sizeof(Vec3)));
        btShapeHull reduced(&full);
        reduced.buildHull(full.getMargin());
        vertices.clear();
        for (int i = 0; i < reduced.numVertices(); ++i)
        {
            const btVector3& v = reduced.getVertexPointer()[i];
            vertices.push_back({ float(v.x()), float(v.y()), float(v.z()) });
        }
        // The reduced hull can still be over the limit or have too few points, so both ends are
        // checked again.
        if (vertices.size() < 4 || vertices.size() > desc.vertexLimit)
            return false;
    }
    if (inflate)
        Inflate(vertices, cooking.getParams().skinWidth);
    return WriteMesh(stream, kGeometryConvexMesh, vertices, {});
}

bool CookTriangleMesh(const Cooking& cooking, const TriangleMeshDesc& desc, OutputStream& stream)
{
    if (!desc.points.data || !desc.triangles.data || desc.points.count == 0 || desc.points.count > kMaxVertices || desc.triangles.count > kMaxTriangles)
        return false;
    const bool clean = (cooking.getParams().meshPreprocessParams & kMeshDisableCleanMesh) == 0;
    std::vector<Vec3> vertices;
    // Maps each input point to its place in the output, since merging makes the two differ. With
    // cleaning on, points A, B, A, C give 0, 1, 0, 2 and three stored vertices.
    std::vector<uint32_t> remap(desc.points.count);
    std::map<std::tuple<float, float, float>, uint32_t> firstAt;
    for (uint32_t i = 0; i < desc.points.count; ++i)
    {
        // A NaN point would break the ordering of the merge map, and Bullet's tree needs finite bounds.
        const Vec3 p = PointAt(desc.points, i);
        if (!IsFinite(p))
            return false;
        if (clean)
        {
            // emplace leaves an existing entry alone, so first->second is the index of the first
            // equal point whether or not this one was added. Only exactly equal coordinates merge.
            auto inserted = firstAt.emplace(std::make_tuple(p.x, p.y, p.z), uint32_t(vertices.size()));
            remap[i] = inserted.first->second;
            if (!inserted.second)
                continue;
        }
        else
            remap[i] = uint32_t(vertices.size());
        vertices.push_back(p);
    }
    std::vector<uint32_t> indices;
    const uint32_t stride = desc.triangles.stride ? desc.triangles.stride : 12;
    for (uint32_t t = 0; t < desc.triangles.count; ++t)
    {
        uint32_t triangle[3];
        std::memcpy(triangle, static_cast<const uint8_t*>(desc.triangles.data) + size_t(t) * stride, sizeof(triangle));
        // A triangle naming a vertex that does not exist is never kept.
        if (triangle[0] >= desc.points.count || triangle[1] >= desc.points.count || triangle[2] >= desc.points.count)
            continue;
        for (uint32_t& index : triangle)
            index = remap[index];
        // Merging can collapse a triangle: with the remap 0, 1, 0, 2 the triangle (0, 1, 2)
        // becomes (0, 1, 0) and is dropped.
        if (clean && (triangle[0] == triangle[1] || triangle[1] == triangle[2] || triangle[0] == triangle[2]))
            continue;
        // Swapping two corners reverses the winding, and with it the side the normal points to.
        if (desc.flags & kMeshFlipNormals)
            std::swap(triangle[1], triangle[2]);
        indices.insert(indices.end(), triangle, triangle + 3);
    }
    if (indices.empty())
        return false;
    return WriteMesh(stream, kGeometryTriangleMesh, vertices, indices);
}

TriangleMesh* CreateTriangleMesh(const Cooking& cooking, const TriangleMeshDesc& desc, Physics& physics)
{
    // The mesh goes through the stream format in memory, so it passes the same checks as a loaded
    // one. A failed cook returns null without a report to the error callback.
    VectorStream stream;
    if (!CookTriangleMesh(cooking, desc, stream))
        return nullptr;
    return MeshReader::Triangles(physics, stream);
}

ConvexMesh* CreateConvexMesh(Physics& physics, InputStream& stream)
{
    return MeshReader::Convex(physics, stream);
}

TriangleMesh* CreateTriangleMesh(Physics& physics, InputStream& stream)
{
    return MeshReader::Triangles(physics, stream);
}

void AcquireMeshes(const Geometry& geometry)
{
    if (geometry.type == kGeometryConvexMesh && geometry.convexMesh)
        geometry.convexMesh->acquireReference();
    if (geometry.type == kGeometryTriangleMesh && geometry.triangleMesh)
        geometry.triangleMesh->acquireReference();
}

// Must match AcquireMeshes for the same geometry, one release for each acquire. Both ignore other
// geometry types and null meshes.
void ReleaseMeshes(const Geometry& geometry)
{
    if (geometry.type == kGeometryConvexMesh && geometry.convexMesh)
        geometry.convexMesh->release();
    if (geometry.type == kGeometryTriangleMesh && geometry.triangleMesh)
        geometry.triangleMesh->release();
}

std::unique_ptr<btCollisionShape> CreateMeshShape(const Geometry& geometry)
{
    const MeshScale& meshScale = geometry.meshScale;
    const btVector3 scale(meshScale.scale.x, meshScale.scale.y, meshScale.scale.z);
    if (geometry.type == kGeometryConvexMesh && geometry.convexMesh)
    {
        // The scale acts along the axes of its rotation: rotate in, scale, rotate back.
        const btQuaternion rotation(meshScale.rotation.x, meshScale.rotation.y, meshScale.rotation.z, meshScale.rotation.w);
        auto shape = std::make_unique<btConvexHullShape>();
        const ConvexMesh& mesh = *geometry.convexMesh;
        for (uint32_t i = 0; i < mesh.getNbVertices(); ++i)
        {
            const Vec3& v = mesh.getVertices()[i];
            const btVector3 local = quatRotate(rotation, btVector3(v.x, v.y, v.z));
            // If the rotation takes x to y and the scale is (1, 2, 1), the vertex (1, 0, 0)
            // becomes (0, 1, 0), then (0, 2, 0), and comes back as (2, 0, 0). Passing false puts
            // off the bounds update to the one call after the loop.
            shape->addPoint(quatRotate(rotation.inverse(), local * scale), false);
        }
        shape->recalcLocalAabb();
        return shape;
    }
    if (geometry.type == kGeometryTriangleMesh && geometry.triangleMesh)
    {
        TriangleMesh& mesh = *geometry.triangleMesh;
        TriangleMeshBullet*& bullet = mesh.m_Bullet;
        // Built on first use and then shared by the shapes of this mesh. Each scaled shape keeps
        // only a raw pointer to it, so the mesh must outlive them, which is what the reference
        // taken by AcquireMeshes is for.
        if (!bullet)
        {
            bullet = new TriangleMeshBullet();
            // Bullet reads the mesh's own vertex and index memory here and copies neither, so
            // those arrays must not move or change size afterwards. The const_casts only satisfy
            // its parameter types.
            bullet->arrays = std::make_unique<btTriangleIndexVertexArray>(int(mesh.getNbTriangles()), reinterpret_cast<int*>(const_cast<uint32_t*>(mesh.getTriangles())),
                int(3 * sizeof(uint32_t)), int(mesh.getNbVertices()), const_cast<btScalar*>(&mesh.getVertices()[0].x), int(sizeof(Vec3)));
            bullet->shape = std::make_unique<btBvhTriangleMeshShape>(bullet->arrays.get(), true);
        }
        // The mesh's own axes carry the scale; a scale rotation is not applied to triangle meshes.
        return std::make_unique<btScaledBvhTriangleMeshShape>(bullet->shape.get(), scale);
    }
    // Also reached by geometry types that are not meshes, so the result is never null.
    return std::make_unique<btEmptyShape>();
}
}
