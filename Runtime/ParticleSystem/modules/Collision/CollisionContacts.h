#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3f.h"

// One resolved collision plane of a step: points p with dot(normal, p) + distance = 0 lie on it,
// a positive sum is in front.
struct CollisionPlane
{
    Vector3f normal;  // unit length
    float distance;
    int32_t transformId;
};

// A contact found for one particle, by the planes or by a world query.
struct ParticleContact
{
    uint32_t particleIndex;
    Vector3f queryStart;
    Vector3f queryDirection;
    Vector3f normal;        // unit length, facing the particle
    Vector3f contactPoint;  // the particle's centre when it touches the surface
    int32_t colliderId;
    int32_t receiverId;     // the component that gets the collision message
};

// A recorded collision as scripts read it, in world space.
struct ParticleCollisionEvent
{
    Vector3f point;
    Vector3f normal;
    Vector3f velocity;  // just before the collision
    int32_t colliderId;
    int32_t receiverId;
};
