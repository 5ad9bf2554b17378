#pragma once
// The collider family as scripts see it. Collider itself has no members here: hits and
// collision reports only need to tell colliders from other components.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct Collider : Component
{
};

struct BoxCollider : Collider
{
    void set_center(Vector3 center);
    void set_size(Vector3 size);
};

// The other shapes have no members here either; the physics module's class table names them.
struct CapsuleCollider : Collider
{
};
struct MeshCollider : Collider
{
};
struct SphereCollider : Collider
{
};

// A character controller's hit. No component of this system moves a controller, so none is made.
struct ControllerColliderHit : OrvaneObject
{
};
}
