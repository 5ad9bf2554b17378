#pragma once

#include <cstdint>

namespace PhysicsKit
{
class ConvexMesh;
class TriangleMesh;
}
class Mesh;

// A mesh's shared collision meshes: one triangle mesh and one convex hull cooked without any
// transform, used by every mesh collider whose scale the kit can apply itself. Cooking and
// release go through the physics module interface; without physics the cache stays empty.
// Main thread only.
class CollisionMeshData
{
public:
    explicit CollisionMeshData(Mesh& owner) : m_Mesh(owner) {}
    ~CollisionMeshData() { Release(); }
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // The stored mesh, cooked with the default options on first use; null when cooking fails.
    PhysicsKit::TriangleMesh* GetSharedTriangleMesh();
    PhysicsKit::ConvexMesh* GetSharedConvexMesh();
    // Cooks ahead what the mesh's usage flags ask for: 16 the triangle mesh, 8 the hull.
    void Precook(int32_t meshUsageFlags);
    // Drops both meshes (shapes that use them keep their own references).
    void Release();
    // The geometry changed: stored meshes are stale, and new colliders cook their own.
    void MarkDirty();
    bool IsDirty() const { return m_Dirty; }

private:
    Mesh& m_Mesh;
    PhysicsKit::ConvexMesh* m_ConvexMesh = nullptr;
    PhysicsKit::TriangleMesh* m_TriangleMesh = nullptr;
    bool m_Dirty = false;
};
