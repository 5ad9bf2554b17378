#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Random/Rand4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/CollisionContacts.h"
#include "Runtime/ParticleSystem/modules/IParticleSystemModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"
#include "Runtime/SerializedData/BitField.h"

class ParticleArrays;
class Transform;
struct ParticleSystemUpdateJobData;

enum : int32_t
{
    kCollisionTypePlanes = 0,
    kCollisionTypeWorld = 1,
    kCollisionMode3D = 0,
    kCollisionMode2D = 1,
    kCollisionPlaneCount = 6,
};

// What one collision step works with, built on the stack by CollisionModule::Update.
struct CollisionStepParams
{
    MinMaxCurve* bounce;
    MinMaxCurve* lifetimeLoss;
    MinMaxCurve* dampen;
    float minKillSpeedSquared;
    float maxKillSpeedSquared;
    Float4 radiusFactor;  // radiusScale / 2 in every lane
    bool reintersect;     // contacts not found along the particle's own path: re-cut them with it
};

// Particles colliding with up to six planes given by scene transforms, or with the physics world.
class CollisionModule : public ParticleSystemModule
{
public:
    explicit CollisionModule(MemLabelId label);
    // Every setting to its default; the six plane references are kept.
    void Reset();
    void ResetDefaults() { Reset(); }

    static const char* GetTypeString() { return "CollisionModule"; }
    // Version 3. Older stored forms: version 1's plain "dampen", "bounce" and
    // "energyLossOnCollision" floats become the curves' scalars, unclamped until the next transfer;
    // up to version 2 a world module of the 3D mode takes radiusScale 0.01.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void ClampToRanges();

    // Every lane of the response's generator reseeded from the system's seed.
    void SeedRandom(uint32_t seed) { random.SetSeed(seed); }

    // The planes of the resolving references, in world space, in reference order (main thread:
    // resolves objects). Unresolved references are left out.
    void PreparePlanes(dynamic_array<CollisionPlane>& planes) const;
    // `planes` moved into the simulation space by `worldToSimulation`.
    static void TransformPlanesToSimulationSpace(CollisionPlane* planes, size_t count, const Matrix4x4f& worldToSimulation);

    // The collision step over [first, count) after the particles moved by `deltaTime`.
    void Update(const ParticleSystemUpdateJobData& job, ParticleArrays& particles, size_t first, Float4 deltaTime);
    // At most one contact per particle of [first, count) against the planes, in plane order.
    static void DetectPlaneContacts(dynamic_array<ParticleContact>& contacts, const CollisionPlane* planes, size_t planeCount,
        const ParticleArrays& particles, const CollisionStepParams& params, size_t first);
    // Moves and reflects the particles of `contacts`, takes their lifetime loss and kills those
    // outside the kill speeds; live ones emit collision sub-emitters and, with events on, record
    // an event. `job` may be null (no sub-emitters; events in simulation space).
    void RespondToContacts(const dynamic_array<ParticleContact>& contacts, const ParticleSystemUpdateJobData* job, ParticleArrays& particles,
        const CollisionStepParams& params, float deltaTime);
    CollisionStepParams MakeStepParams();

    int32_t type = kCollisionTypePlanes;
    int32_t collisionMode = kCollisionMode3D;
    float colliderForce = 0.0f;
    bool multiplyColliderForceByCollisionAngle = true;
    bool multiplyColliderForceByParticleSpeed = false;
    bool multiplyColliderForceByParticleSize = false;
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float minKillSpeed = 0.0f;
    float maxKillSpeed = 10000.0f;
    float radiusScale = 1.0f;
    bool collidesWithDynamic = true;
    int32_t maxCollisionShapes = 256;
    bool interiorCollisions = false;  // stored only
    BitField collidesWith;
    int32_t quality = 0;  // 0-2
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    PPtr<Transform> planes[kCollisionPlaneCount];

    Rand4 random;
};

// The size a particle collides with: after the size modules when kept, else the start size; the
// largest axis of three.
float ParticleCollisionSize(const ParticleArrays& particles, size_t index);

// "enabled", the three curves' scalars, the kill speeds, collidesWithDynamic, radiusScale and
// colliderForce, each write kept in its setting's range.
class CollisionModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    void RegisterProperties(dynamic_array<BoundPropertyEntry>& list) override;
    float GetFloat(ParticleSystem& system, int32_t index) override;
    void SetFloat(ParticleSystem& system, int32_t index, float value) override;
};
