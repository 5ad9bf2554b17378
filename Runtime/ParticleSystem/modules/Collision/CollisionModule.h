#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Dynamics/Queries/IRaycast.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Random/Rand4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/Collision/CollisionContacts.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"
#include "Runtime/SerializedData/BitField.h"

class ParticleArrays;
class SpatialHashCache;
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
    // World type: the query cache (quality above 0 only), the 3D query interface (3D mode only),
    // fresh queries still allowed in this update, where this step's window starts, the cache's
    // cell size and what the physics query is asked.
    SpatialHashCache* cache;
    IRaycast* raycast;
    uint64_t queryBudget;
    size_t windowStart;
    float voxelSize;
    bool world;
    ParticleCollisionSettings query;
};

// Particles colliding with up to six planes given by scene transforms, or with the physics world.
class CollisionModule : public ParticleSystemModule
{
public:
    explicit CollisionModule(MemLabelId label);
    ~CollisionModule() override;
    CollisionModule(const CollisionModule&) = delete;
    CollisionModule& operator=(const CollisionModule&) = delete;
    // Every setting to its default; the six plane references are kept.
    void Reset();

    static const char* GetTypeString() { return "CollisionModule"; }
    // Version 3. Older stored forms: version 1's plain "dampen", "bounce" and
    // "energyLossOnCollision" floats become the curves' scalars, unclamped until the next transfer;
    // up to version 2 a world module of the 3D mode takes radiusScale 0.01.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void ClampToRanges();

    // Every lane of the response's generator reseeded from the system's seed.
    void SeedRandom(uint32_t seed) { random.SetSeed(seed); }

    // Before a step, on the main thread: creates the query cache the first time a world module
    // has a quality above 0; for planes, the resolving references' planes in world space, in
    // reference order (unresolved ones are left out).
    void PreparePlanes(dynamic_array<CollisionPlane>& planes);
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
    // Fresh sweeps for the budgeted window of [first, count) (every particle without a cache),
    // the cache for the rest; advances the run state's cursor and budget.
    void QueryWorldContacts(dynamic_array<ParticleContact>& contacts, const ParticleSystemUpdateJobData& job, const ParticleArrays& particles,
        CollisionStepParams& params, size_t first, float deltaTime);
    // Cached contacts for the particles of [begin, end) whose start cell and direction match.
    static void LookUpCachedContacts(dynamic_array<ParticleContact>& contacts, const ParticleSystemUpdateJobData& job, const ParticleArrays& particles,
        const CollisionStepParams& params, size_t begin, size_t end, float deltaTime);
    CollisionStepParams MakeStepParams();
    // Null until a world step with quality above 0 made it; kept until destruction.
    const SpatialHashCache* GetQueryCache() const { return m_QueryCache; }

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

private:
    SpatialHashCache* m_QueryCache = nullptr;
};

// The size a particle collides with: after the size modules when kept, else the start size; the
// largest axis of three.
float ParticleCollisionSize(const ParticleArrays& particles, size_t index);

// "enabled", the three curves' scalars, the kill speeds, collidesWithDynamic, radiusScale and
// colliderForce, each write kept in its setting's range.
extern const ModulePropertyTable<CollisionModule> kCollisionProperties;
using CollisionModulePropertyBindings = ModulePropertyBindings<CollisionModule, kCollisionProperties>;
