#pragma once

#include "Runtime/Dynamics/Queries/IRaycast.h"

// The process's IRaycast: ray queries through the physics API, and the particle modules' world
// collision, forces and trigger tests against the kit scene. Main thread only.
class PhysXRaycast : public IRaycast
{
public:
    void ParticleCollision(float deltaTime, const ParticlePacket* packets, uint32_t packetCount, uint32_t particleCount,
        const ParticleCollisionSettings& settings, dynamic_array<::ParticleCollision>& collisions, dynamic_array<ParticleForce>& forces) override;
    void ApplyParticleForces(const ParticleForce* forces, uint32_t count) override;
    void ParticleTriggerTest(ParticleTriggerPacket* packets, uint32_t packetCount, uint32_t particleCount, const int32_t* colliderIDs,
        uint32_t colliderCount) override;
    bool Raycast(const RaycastRay& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit& hit, float distance) override;
    void RaycastAll(const RaycastRay& ray, uint32_t layerMask, int32_t triggerInteraction, float distance, dynamic_array<RaycastHit>& hits) override;
    GameObject* GetGameObject(const RaycastHit& hit) override;
};
