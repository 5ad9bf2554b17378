#pragma once

// How the kit's objects map onto Bullet's. Only the kit's own sources include this header.
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
class Joint;
class SceneJoints;
class SimulationEventCallback;

inline btVector3 ToBullet(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline Vec3 FromBullet(const btVector3& v)
{
    return { float(v.x()), float(v.y()), float(v.z()) };
}

inline btTransform ToBullet(const Pose& pose)
{
    return btTransform(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w), ToBullet(pose.p));
}

inline Pose FromBullet(const btTransform& transform)
{
    const btQuaternion q = transform.getRotation();
    return { FromBullet(transform.getOrigin()), { float(q.x()), float(q.y()), float(q.z()), float(q.w()) } };
}

btCollisionWorld& BulletWorldOf(const Scene& scene);
// The actor that owns a body of the scene's world. Every child shape of the body's compound
// shape carries its Shape as user pointer.
RigidActor* ActorOfBody(const btCollisionObject& body);
btRigidBody& BulletBodyOf(RigidActor& actor);
// A frame given in the actor's space, in its Bullet body's space (which sits at the centre of
// mass); a frame of the world (null actor) stays as it is.
btTransform BodyFrame(RigidActor* actor, const Pose& frame);

// Shapes hold a reference on the meshes their geometry names.
void AcquireMeshes(const Geometry& geometry);
void ReleaseMeshes(const Geometry& geometry);
// The Bullet shape of a convex or triangle mesh geometry; an empty shape without a mesh.
std::unique_ptr<btCollisionShape> CreateMeshShape(const Geometry& geometry);
// The joints of the actor's scene; null while the actor is in no scene.
SceneJoints* SceneJointsOf(RigidActor& actor);

// What a scene asks of a joint it holds.
class SceneJoint
{
public:
    virtual ~SceneJoint() = default;
    virtual btTypedConstraint& Constraint() = 0;
    virtual bool CollidesWithPartner() const = 0;
    virtual bool Uses(const btRigidBody& body) const = 0;
    // After a step, on the step's thread: true when the joint broke in that step.
    virtual bool CheckBreak() = 0;
    virtual Joint& AsJoint() = 0;
    // The scene no longer holds the joint (it left, or an actor left the scene).
    virtual void LeftScene() = 0;
    // An actor's centre of mass moved: the frames are put into its body's space again.
    virtual void UpdateFrames() = 0;
};

// The joints of one scene: their constraints are in the scene's world; breaks found after a
// step are reported by the next fetchResults.
class SceneJoints
{
public:
    explicit SceneJoints(btDiscreteDynamicsWorld& world) : m_World(world) {}
    ~SceneJoints();
    SceneJoints(const SceneJoints&) = delete;
    SceneJoints& operator=(const SceneJoints&) = delete;

    void Add(SceneJoint& joint);
    void Remove(SceneJoint& joint);
    // Joints of a body that leaves the scene leave it too.
    void BodyRemoved(const btRigidBody& body);
    void BodyFrameChanged(const btRigidBody& body);
    void AfterStep();
    void Deliver(SimulationEventCallback* callback);

private:
    btDiscreteDynamicsWorld& m_World;
    std::vector<SceneJoint*> m_Joints;
    std::vector<Joint*> m_Broken;
};
}
