#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

class ParticleArrays;
class Transform;
struct ParticleSystemMainSettings;
struct ParticleSystemModules;
struct ParticleSystemState;

// One particle as scripts hand it to the engine (120 bytes).
struct ParticleSystemParticle
{
    float position[3];
    float velocity[3];
    float animatedVelocity[3];   // zero from the legacy emit
    float initialVelocity[3];    // filled from the system when emitted
    float axisOfRotation[3];
    float rotation[3];           // radians
    float angularVelocity[3];    // radians per second
    float startSize[3];
    uint8_t startColor[4];
    uint32_t randomSeed;
    float lifetime;              // remaining seconds
    float startLifetime;
    uint32_t reserved[2];
};
static_assert(sizeof(ParticleSystemParticle) == 120, "the scripts' particle record");

// A particle with the switches saying which of its fields override the system's settings.
struct ParticleSystemEmitParams
{
    ParticleSystemParticle particle;
    bool positionSet, velocitySet, axisOfRotationSet, rotationSet, angularVelocitySet;
    bool startSizeSet, startColorSet, randomSeedSet, startLifetimeSet, applyShapeToPosition;
};

// Emits and simulates particles. It owns its main settings and run-time state; its particle
// storage and module block are shared with the renderer's geometry jobs through the storage's
// reference count. Script emission is still kept as asked: the number of clears, the particles
// asked for by count and with parameters, and the legacy particles themselves.
class ParticleSystem : public Component
{
    DECLARE_OBJECT_CLASS(ParticleSystem, Component)
public:
    explicit ParticleSystem(MemLabelId label);
    ~ParticleSystem() override;

    // "speed" is read as "simulationSpeed"; registers the transform interests.
    static void InitializeClass();
    static void CleanupClass();

    ParticleSystemMainSettings& GetMainSettings() { return *m_MainSettings; }
    ParticleSystemState& GetState() { return *m_State; }
    ParticleSystemModules& GetModules() { return *m_Modules; }
    ParticleArrays& GetParticles() { return *m_Particles; }
    size_t GetParticleCount() const;
    // Emitter matrices from the own transform, or in the custom space when one is set.
    // Main thread only.
    void UpdateEmitterTransform();
    // Sets or clears the transform's interest in both particle transform systems.
    void SetTransformInterest(bool enabled);
    // Stores playOnAwake and hands it down to the systems below, a child without a system
    // ending its branch.
    void PropagatePlayOnAwake(bool playOnAwake);
    // For a geometry job: one more owner of the storage and module block; the job lets go with
    // ReleaseSharedParticleBlocks.
    void AcquireSharedBlocks(ParticleArrays*& particles, ParticleSystemModules*& modules);

    // Waits for the system's pending update job; none runs in this form.
    void SyncJobs(bool) {}
    // Clears the system on `root`'s game object and, when asked, those on its descendants;
    // `systems` is scratch space for the walk.
    static void Clear(Transform& root, bool includeChildren, dynamic_array<ParticleSystem*>& systems);
    void EmitCount(int32_t count);
    // A particle without lifetime is not emitted.
    void EmitOld(const ParticleSystemParticle& particle);
    void EmitWithParams(const ParticleSystemEmitParams& params, int32_t count);

    int32_t m_ClearCount = 0;
    int32_t m_EmittedByCount = 0;
    dynamic_array<ParticleSystemParticle> m_EmittedOld;
    dynamic_array<ParticleSystemEmitParams> m_EmittedWithParams;  // one entry per particle

    int32_t m_CollisionQuality = 0;
    int32_t m_CollisionQueryInterval = 0;   // frames between world-collision query frames
    int32_t m_CollisionQueryCountdown = 0;
    int32_t m_RaycastBudget = 0;            // particles that may query world collision this frame
    int32_t m_ManagerIndex = -1;            // in the manager's active list; -1 while not listed
    bool m_UpdateJobPending = false;
    JobFence m_UpdateJobFence;

    static TransformChangeSystemHandle s_TRSInterest;
    static TransformHierarchySystemHandle s_HierarchyInterest;

private:
    void ReleaseBlocks();

    ParticleArrays* m_Particles = nullptr;
    ParticleSystemMainSettings* m_MainSettings = nullptr;
    ParticleSystemState* m_State = nullptr;
    ParticleSystemModules* m_Modules = nullptr;
};

void RegisterParticleSystemType();
