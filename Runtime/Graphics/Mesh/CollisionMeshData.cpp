/*
 * Cooks a mesh's untransformed collision meshes on first request and keeps them until Release.
 * Both getters go through one helper, so the two shapes share the same cooking options and skin
 * width. MarkDirty flags stored meshes as stale without freeing them, and Release clears both the
 * meshes and the flag.
 */
#include "Runtime/Graphics/Mesh/CollisionMeshData.h"

#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Dynamics/IPhysics.h"
#include "Runtime/Math/Matrix4x4f.h"

namespace
{
constexpr int32_t kDefaultCookingOptions = 14;
constexpr float kDefaultSkinWidth = 0.01f;
constexpr int32_t kPrecookTriangleMesh = 16;
constexpr int32_t kPrecookConvexMesh = 8;

// The convex flag decides the concrete type behind the returned BaseMesh, so each caller's
// static_cast has to match the flag it passes.
PhysicsKit::BaseMesh* CookUntransformed(Mesh& mesh, bool convex)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return nullptr;
    return physics->CookCollisionMesh(mesh, convex, kDefaultCookingOptions, Matrix4x4f::identity, 0, kDefaultSkinWidth);
}
}

PhysicsKit::TriangleMesh* CollisionMeshData::GetSharedTriangleMesh()
{
    // A failed cook leaves the pointer null, so the next call tries again.
    if (m_TriangleMesh == nullptr)
        m_TriangleMesh = static_cast<PhysicsKit::TriangleMesh*>(CookUntransformed(m_Mesh, false));
    return m_TriangleMesh;
}

PhysicsKit::ConvexMesh* CollisionMeshData::GetSharedConvexMesh()
{
    if (m_ConvexMesh == nullptr)
        m_ConvexMesh = static_cast<PhysicsKit::ConvexMesh*>(CookUntransformed(m_Mesh, true));
    return m_ConvexMesh;
}

void CollisionMeshData::Precook(int32_t meshUsageFlags)
{
    if (meshUsageFlags & kPrecookTriangleMesh)
        GetSharedTriangleMesh();
    if (meshUsageFlags & kPrecookConvexMesh)
        GetSharedConvexMesh();
}

void CollisionMeshData::Release()
{
    if (m_ConvexMesh == nullptr && m_TriangleMesh == nullptr)
        return;
    IPhysics* physics = GetIPhysics();
    // After the physics module has gone the meshes are still the kit's counted objects.
    if (m_ConvexMesh != nullptr)
        physics != nullptr ? physics->ReleaseKitConvexMesh(m_ConvexMesh) : m_ConvexMesh->release();
    if (m_TriangleMesh != nullptr)
        physics != nullptr ? physics->ReleaseKitTriangleMesh(m_TriangleMesh) : m_TriangleMesh->release();
    // Cleared so that a second Release, such as the destructor's after an explicit call, finds
    // nothing to drop.
    m_ConvexMesh = nullptr;
    m_TriangleMesh = nullptr;
    m_Dirty = false;
}

void CollisionMeshData::MarkDirty()
{
    // With nothing stored there is nothing stale: the next getter cooks from the current geometry.
    if (m_ConvexMesh != nullptr || m_TriangleMesh != nullptr)
        m_Dirty = true;
}
