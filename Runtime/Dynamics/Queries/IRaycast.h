#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Dynamics/Queries/RaycastHit.h"

class GameObject;
class Rigidbody;

// Four particles in lanes: indices, segment start and end, radius.
struct ParticlePacket
{
    int32_t index[4];
    float startX[4], startY[4], startZ[4];
    float endX[4], endY[4], endZ[4];
    float radius[4];
};

// A packet of the trigger test, whose last vector receives 1 per particle inside a collider.
struct ParticleTriggerPacket : ParticlePacket
{
    int32_t inside[4];
};

// The particle collision module's settings of a world-collision query.
struct ParticleCollisionSettings
{
    uint32_t collidesWith = 0xFFFFFFFFu;  // layer mask
    int32_t maxCollisionShapes = 256;     // candidate capacity; 0 or less does nothing
    float colliderForce = 0.0f;
    bool collidesWithDynamic = true;
    bool multiplyColliderForceByParticleSize = false;
    bool multiplyColliderForceByParticleSpeed = false;
    bool multiplyColliderForceByCollisionAngle = true;
};

// One particle's first contact along its segment.
struct ParticleCollision
{
    int32_t particleIndex;
    Vector3f start;
    Vector3f direction;  // unit travel direction, zero for a particle that did not move
    Vector3f normal;
    Vector3f position;   // the sphere's centre at impact
    int32_t colliderInstanceID;
    int32_t rigidbodyInstanceID;  // the collider's own id when it has no body
};

// A force a particle hit pushes into a body.
struct ParticleForce
{
    Vector3f force;
    Vector3f position;
    Rigidbody* body;
};

// The physics module's ray and particle queries as other modules reach them (GetIRaycast, null
// when physics is absent).
class IRaycast
{
public:
    struct RaycastRay
    {
        float origin[3];
        float direction[3];   // normalized
    };
    using RaycastHit = ::RaycastHit;

    virtual ~IRaycast() = default;
    // World collision of moving particle spheres: collisions and the forces they cause are
    // appended to the lists.
    virtual void ParticleCollision(float deltaTime, const ParticlePacket* packets, uint32_t packetCount, uint32_t particleCount,
        const ParticleCollisionSettings& settings, dynamic_array<::ParticleCollision>& collisions, dynamic_array<ParticleForce>& forces) = 0;
    virtual void ApplyParticleForces(const ParticleForce* forces, uint32_t count) = 0;
    // Marks each particle that touches one of the colliders (by instance id) in its packet.
    virtual void ParticleTriggerTest(ParticleTriggerPacket* packets, uint32_t packetCount, uint32_t particleCount, const int32_t* colliderIDs,
        uint32_t colliderCount) = 0;
    // The closest collider within distance whose layer is in layerMask; triggerInteraction 0
    // follows the physics settings, 1 ignores triggers, 2 hits them. True on a hit.
    virtual bool Raycast(const RaycastRay& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit& hit, float distance) = 0;
    // Every hit along the ray, appended in the order found.
    virtual void RaycastAll(const RaycastRay& ray, uint32_t layerMask, int32_t triggerInteraction, float distance, dynamic_array<RaycastHit>& hits) = 0;
    // The game object of the hit collider's rigid body when it has one, else of the collider;
    // null when the collider is gone.
    virtual GameObject* GetGameObject(const RaycastHit& hit) = 0;
};
