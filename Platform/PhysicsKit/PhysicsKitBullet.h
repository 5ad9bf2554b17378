#pragma once

// How the kit's objects map onto Bullet's. Only the kit's own sources include this header.
class btCollisionObject;
class btCollisionWorld;

namespace PhysicsKit
{
class RigidActor;
class Scene;

btCollisionWorld& BulletWorldOf(const Scene& scene);
// The actor that owns a body of the scene's world. Every child shape of the body's compound
// shape carries its Shape as user pointer.
RigidActor* ActorOfBody(const btCollisionObject& body);
}
