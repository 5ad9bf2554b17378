/*
 * Applies changes to a shape's geometry, pose and flags, and passes each on to the actor it hangs
 * on, if there is one. New geometry or a new pose makes the actor rebuild its children, while new
 * flags only update its response.
 */
#include "Platform/PhysicsKit/PhysicsKitShape.h"

#include "Platform/PhysicsKit/PhysicsKitActor.h"

namespace PhysicsKit
{
std::atomic<uint32_t> g_ShapeCount { 0 };

void KitShape::setGeometry(const Geometry& geometry)
{
    // The new meshes are acquired before the old ones are released, so a mesh used by both
    // geometries stays held throughout.
    AcquireMeshes(geometry);
    const Geometry previous = m_Geometry;
    m_Geometry = geometry;
    // A type not named here becomes a sphere of the given radius.
    if (geometry.type == kGeometryBox)
        m_Bullet = std::make_unique<btBoxShape>(ToBullet(geometry.halfExtents));
    else if (geometry.type == kGeometryCapsule)
        m_Bullet = std::make_unique<btCapsuleShapeX>(geometry.radius, 2.0f * geometry.halfHeight);
    else if (geometry.type == kGeometryConvexMesh || geometry.type == kGeometryTriangleMesh)
        m_Bullet = CreateMeshShape(geometry);
    else
        m_Bullet = std::make_unique<btSphereShape>(geometry.radius);
    ReleaseMeshes(previous);
    m_Bullet->setUserPointer(static_cast<Shape*>(this));
    if (actor)
        actor->RebuildChildren();
}

void KitShape::setLocalPose(const Pose& pose)
{
    m_LocalPose = pose;
    if (actor)
        actor->RebuildChildren();
}

void KitShape::setFlags(uint32_t flags)
{
    m_Flags = flags;
    if (actor)
        actor->UpdateResponse();
}

RigidActor* KitShape::getActor() const
{
    return AsRigidActor(actor);
}

void KitShape::release()
{
    if (actor)
        actor->Detach(*this);
    delete this;
}
}
