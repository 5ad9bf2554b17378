#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/ParticleSystem/Update/ParticleRecord.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

class JobBatch;
class ParticleArrays;
class ParticleSystemManager;
class Transform;
struct ParticleSystemUpdateJobData;
struct ParticleSystemMainSettings;
struct ParticleSystemModules;
struct ParticleSystemState;
struct ParticleCollisionEvent;

// Emits and simulates particles. It owns its main settings and run-time state; its particle
// storage and module block are shared with the renderer's geometry jobs through the storage's
// reference count.
class ParticleSystem : public Component
{
    DECLARE_OBJECT_CLASS(ParticleSystem, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The stored form's version. Up to 1 the start delay was a float, no scaling mode was kept and
    // the start inherit velocity lived in the initial module; up to 3 a seed of 0 meant automatic
    // seeding; up to 4 "moveWithTransform" was a bool.
    static constexpr int32_t kSerializedVersion = 5;

    explicit ParticleSystem(MemLabelId label);
    ~ParticleSystem() override;
    // Leaves the update: its job's results are taken, the particles cleared and it is no longer
    // listed.
    void Deactivate(int32_t mode) override;
    // Wakes the modules and starts playing when playOnAwake asks for it (not in mode 16, mode 0 or
    // on an inactive game object).
    void AwakeFromLoad(int32_t mode) override;
    // Defaults everywhere, a renderer added when there is none, and a fresh seed.
    void Reset() override;
    // Prewarm needs looping, and the shape's, bursts' and texture sheet's limits.
    void CheckConsistency() override;
    // A game object without a particle renderer gets one; a failure is logged.
    void EnsureRenderer();

    // Playback. Main thread only.
    // Starts playing: a restart (new seed when automatic, start delay or prewarm) when one is
    // needed, else a resume. Nothing on an inactive game object.
    void Play(bool resetIfNeeded);
    // Advances now by `time`: flag 2 restarts first and fast-forwards, flag 1 steps by the fixed
    // timestep. Leaves the system paused and unlisted.
    void Simulate(uint32_t flags, float time);
    // Stops emitting; clears at once unless `onlyWhenEmpty` and particles or records remain.
    void StopAndFinish(bool onlyWhenEmpty);
    // Particles and records gone; a system that stopped emitting becomes stopped.
    void StopAndClear();
    void ClearParticles();
    // Playing, unless culled so long that nothing would be left.
    bool IsPlaying() const;
    bool WouldBeAliveAt(double time) const;
    // Culling while the renderer is invisible, and the catch-up when it is seen again.
    void BecameInvisible();
    void BecameVisible();
    void Cull();
    // Prewarms a looping system that asks for it.
    void PrewarmIfNeeded();
    // The particles a system is expected to hold at once, from its lifetime, rates and bursts; at
    // most INT32_MAX, with a rate part that is not finite counted as 0.
    size_t GetMaxParticleEstimate() const;
    // Where a restart's simulation begins for a requested `time`: the playback time and the
    // emission fraction are set, `span` gets the seconds to simulate. False when nothing is to be
    // simulated.
    bool ComputeFastForward(float& span, float time);
    // The longest chain of lifetimes through the sub-emitters below, each added to `base`; a system
    // met again on the way is skipped.
    float GetLongestSubEmitterLifetime(float base);
    // The generators of the modules, and those of the sub-emitters, seeded from their systems' seeds.
    void ResetModuleSeeds();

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

    // The per-frame update in jobs. Main thread unless said otherwise.
    // A system takes part while listed; its index is kept in m_ManagerIndex.
    void AddToManager();
    void RemoveFromManager();
    // The natives of the two player-loop steps, and both in a row (after a scene load).
    static void BeginUpdateAllStep();
    static void EndUpdateAllStep();
    static void UpdateAll();
    // Renderer space changes and emitter transforms that must be taken on the main thread.
    static void BeginUpdateAll();
    // One job per root system, a sub-emitter's after its parent's, with the time manager's
    // steps times `factor`.
    static void ScheduleUpdateJobs(ParticleSystemManager& manager, float factor);
    static void ScheduleUpdateJobs(ParticleSystemManager& manager, float deltaTime, float unscaledDeltaTime);
    // Spreads the quality level's `raycastBudget` over the systems that query world collision.
    static void UpdateCollisionBudgets(ParticleSystemManager& manager, int32_t raycastBudget);
    static void ApplyColliderForces();
    // Takes every job's results back and stops the systems that are done.
    static void EndUpdateAll();
    // Waits for the system's pending update job and takes its results; with `syncRenderer`,
    // also for the renderer's geometry work.
    void SyncJobs(bool syncRenderer);
    static void SyncAllJobs();
    static void SyncRendererJobs();
    // What the renderer hands over of its geometry work.
    static void SetRendererCpuFenceA(uint32_t value);
    static void SetRendererCpuFenceB(uint32_t value);
    static void SetRendererCpuFenceC(uint32_t value);
    static void StoreRendererFenceA(const JobFence& fence);
    static void StoreRendererFenceB(const JobFence& fence);
    static void AppendRendererFence(const JobFence& fence);
    // Worker thread: one system's update with its job record, which it frees.
    static void UpdateJob(void* jobData);
    // Results of the update on the main thread.
    void FinishUpdate();
    // The update of this system alone, now, on the main thread: `deltaTime` when playing, else
    // none. `flags` are the update flags (fixed steps, procedural).
    void UpdateImmediate(uint32_t flags, int32_t raycastBudget, float deltaTime);
    // Marks the sub-emitters reachable from this system; `walk` holds the systems on the way.
    void MarkSubEmitters(dynamic_array<ParticleSystem*>& walk);
    // Stops and clears the system on `root`'s game object with its sub-emitters and, when asked,
    // those on its descendants; `cleared` lists the systems done, so each is cleared once.
    static void ClearHierarchy(Transform& root, bool includeChildren, dynamic_array<ParticleSystem*>& cleared);
    // Held in 0-100.
    void SetSimulationSpeed(float speed);
    // Every particle's colour through the colour modules into `colors` (bytes red, green, blue,
    // alpha), converted from sRGB to linear with `linear`, and, when `frames` is given and the
    // texture-sheet module is on, the sheet frames. For the renderer's geometry jobs.
    static void ComputeRenderColors(ParticleSystemModules& modules, const ParticleArrays& particles, uint32_t* colors, float* frames, bool linear);
    // 1 x 1 unless the texture-sheet module is on.
    void GetTextureSheetTiles(int32_t& tilesX, int32_t& tilesY) const;
    // Script emission. A count of 0 or less does nothing; counts are cut to the room left.
    // `count` particles with the system's own start values at the current playback time.
    void EmitCount(int32_t count);
    // One particle as the record gives it; the record's remaining lifetime is cut to its start
    // lifetime and its emitter velocity set. Without lifetime left nothing is emitted.
    void EmitOld(ParticleRecord& particle);
    // `count` particles from the record, the start values not overridden drawn from the system.
    void EmitWithParams(const EmitParams& params, int32_t count);
    // A stopped system starts playing with its own emission off, and is listed.
    void PrepareForEmit();
    // Switches on the attribute sets a record's values need.
    void RequestAttributesForRecord(const ParticleRecord& record);
    static void WriteParticleRecords(ParticleArrays& particles, const ParticleRecord* records, size_t count, size_t index);
    static void ExportParticles(const ParticleArrays& particles, ParticleRecord* records, size_t count, size_t first);

    // The events of a finished update, for scripts, under callback restrictions: one
    // "OnParticleCollision" each way per hit collider, and "OnParticleTrigger".
    void DeliverEvents();
    static void SortCollisionEvents(dynamic_array<ParticleCollisionEvent>& events);
    void SendCollisionMessages(const dynamic_array<ParticleCollisionEvent>& events);
    // After the handlers, no particle is older than just past its end.
    void SendTriggerMessage();
    // What every reader of the stored system does once its fields and modules are in:
    // whether it may run procedurally, culling blocked until it awakes or plays, the renderer told
    // when the simulation space or scaling mode differ from `spaceBefore` and `scalingBefore`.
    // Data stored at version 1 or older turns an old start inherit velocity into its module.
    void FinishRead(int32_t storedVersion, int32_t spaceBefore, int32_t scalingBefore);

    int32_t m_CollisionQuality = 0;
    int32_t m_CollisionQueryInterval = 0;   // frames between world-collision query frames
    int32_t m_CollisionQueryCountdown = 0;
    int32_t m_RaycastBudget = 0;            // particles that may query world collision this frame
    int32_t m_ManagerIndex = -1;            // in the manager's active list; -1 while not listed
    bool m_UpdateJobPending = false;
    JobFence m_UpdateJobFence;

    static TransformChangeSystemHandle s_TRSInterest;
    // The bit of s_TRSInterest in transform-change masks; 0 before the class is initialised.
    static uint64_t GetTransformInterestMask() { return s_TRSInterest >= 0 ? uint64_t(1) << s_TRSInterest : 0; }
    static TransformHierarchySystemHandle s_HierarchyInterest;

private:
    void ReleaseBlocks();
    float GetLongestSubEmitterLifetime(float base, dynamic_array<ParticleSystem*>& walk);
    void Stop();
    void RunStopAction();

    ParticleArrays* m_Particles = nullptr;
    ParticleSystemMainSettings* m_MainSettings = nullptr;
    ParticleSystemState* m_State = nullptr;
    ParticleSystemModules* m_Modules = nullptr;
};

void RegisterParticleSystemType();
