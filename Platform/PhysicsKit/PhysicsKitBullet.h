#pragma once

// How the kit's objects map onto Bullet's. Only the kit's own sources include this header.
#include <LinearMath/btTransform.h>

#include "Platform/PhysicsKit/PhysicsKit.h"

class btCollisionObject;
class btCollisionWorld;

namespace PhysicsKit
{
inline btVector3 ToBullet(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBullet(const btVector3& v) { return { float(v.x()), float(v.y()), float(v.z()) }; }
inline btTransform ToBullet(const Pose& pose) { return btTransform(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w), ToBullet(pose.p)); }
inline Pose FromBullet(const btTransform& transform)
{
    const btQuaternion q = transform.getRotation();
    return { FromBullet(transform.getOrigin()), { float(q.x()), float(q.y()), float(q.z()), float(q.w()) } };
}

btCollisionWorld& BulletWorldOf(const Scene& scene);
// The actor that owns a body of the scene's world. Every child shape of the body's compound
// shape carries its Shape as user pointer.
RigidActor* ActorOfBody(const btCollisionObject& body);
}
