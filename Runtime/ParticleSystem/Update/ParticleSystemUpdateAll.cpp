// The per-frame update of every listed particle system: scheduling one job per root system with
// its sub-emitter chain, the collision budgets, taking the results back and the stop actions.

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Dynamics/IPhysics.h"
#include "Runtime/Dynamics/Queries/IRaycast.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdate.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// One batch gathers the update jobs of all roots in a frame, and Flush after the last root sends
// off what it still holds.
constexpr int32_t kUpdateJobBatchSize = 100;

// One job of a root's chain: the root first, then its sub-emitters depth first.
struct ParticleSystemJobEntry
{
    ParticleSystem* system;
    ParticleSystemUpdateJobData* job;  // cleared when a deeper place of the same system wins
    // Kept as a pointer because the entry is made before the parent is scheduled. The fence is
    // read only in ScheduleJobChain, where the parent, having the lower index, has already been
    // given to the batch.
    const JobFence* dependency;        // the parent's update fence; null for the root
    int32_t depth;
    int32_t parent;                    // entry index of the parent; -1 for the root
    ParticleSubEmitterJob* parentSlot; // where the parent's record keeps this job
};

// What every job record of a frame takes from the main thread.
struct UpdateFrame
{
    float deltaTime;
    float unscaledDeltaTime;
    double time;
    float maximumParticleTimestep;
    float fixedTimestep;
    float unscaledFixedTimestep;
};

// Null when the system has no game object or the object has no such component, so callers test the
// result.
ParticleSystemRenderer* FindRenderer(const ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<ParticleSystemRenderer*>(gameObject->QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord)) : nullptr;
}

// A system that is paused or stopped still gets a job, but with a step of 0, so its time stands
// still. The clock is chosen per system: with useUnscaledTime set, the time scale has no effect on
// it.
float StepFor(ParticleSystem& system, float deltaTime, float unscaledDeltaTime)
{
    if (system.GetState().m_PlayState != kPlaying)
        return 0.0f;
    return system.GetMainSettings().useUnscaledTime ? unscaledDeltaTime : deltaTime;
}

// The nearest body wins: the system's own game object is asked first, then each parent in turn.
// The search ends with null at the top of the hierarchy or at an object without a transform.
Rigidbody* FindRigidbody(const ParticleSystem& system)
{
    for (GameObject* gameObject = system.GetGameObjectPtr(); gameObject != nullptr;)
    {
        if (Component* body = gameObject->QueryComponentByType(&Rigidbody::s_TypeRecord))
            return static_cast<Rigidbody*>(body);
        Transform* parent = gameObject->QueryTransform() != nullptr ? gameObject->QueryTransform()->GetParent() : nullptr;
        gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

// A system carried by a non-kinematic rigid body takes the body's physical velocity as the
// emitter's (the update replaces the body's positional motion by it).
void UpdateRigidbodyMotion(ParticleSystem& system)
{
    if (!IsPlaying() || !system.GetMainSettings().useRigidbodyForVelocity)
        return;
    ParticleSystemState& state = system.GetState();
    Rigidbody* body = FindRigidbody(system);
    IPhysics* physics = GetIPhysics();
    Transform* bodyTransform = body != nullptr ? body->GetGameObject().QueryTransform() : nullptr;
    // The body is tested before IsKinematic because that call dereferences it. Clearing
    // usesRigidbody also makes the position pair start afresh when a usable body turns up later.
    if (body == nullptr || physics == nullptr || bodyTransform == nullptr || physics->IsKinematic(*body))
        state.usesRigidbody = false;
    else
    {
        state.rigidbodyVelocity = physics->GetBodyVelocity(*body);
        const Vector3f position = bodyTransform->GetPosition();
        // With the body at x = 2 in the last frame and x = 5 now, previous is 2 and current is 5.
        // On the first update, or the first frame with a usable body, both are 5, so no jump is
        // seen as motion.
        state.previousRigidbodyPosition = state.usesRigidbody && !state.m_FirstUpdate ? state.rigidbodyPosition : position;
        state.rigidbodyPosition = position;
        state.usesRigidbody = true;
    }
    // Reached whether or not a usable body was found, but not past the early return above: outside
    // play mode, or with the rigid body option off, the storage is not switched here.
    const InheritVelocityModule& inherit = system.GetModules().inheritVelocity;
    if (inherit.enabled && inherit.m_Mode == 0)
        system.GetParticles().EnableEmitterVelocity();
}

// Without a time manager the record still gets usable limits: time 0, steps of at most 0.03 and
// fixed steps of 0.02.
UpdateFrame CurrentFrame(float deltaTime, float unscaledDeltaTime)
{
    const TimeManager* time = GetTimeManager();
    return {
        deltaTime,
        unscaledDeltaTime,
        time != nullptr ? time->GetTime() : 0.0,
        time != nullptr ? time->GetMaximumParticleTimestep() : 0.03f,
        time != nullptr ? time->GetFixedDeltaTime() : 0.02f,
        time != nullptr ? time->GetFixedUnscaledDeltaTime() : 0.02f,
    };
}

// The record of one system's job, with the main-thread preparation its modules need.
ParticleSystemUpdateJobData* NewJobRecord(ParticleSystem& system, const UpdateFrame& frame)
{
    // The record has one owner at a time. UpdateJob destroys it after running, DropEntry destroys
    // it when its place in the chain is lost, and UpdateImmediate destroys the one it made.
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(system, StepFor(system, frame.deltaTime, frame.unscaledDeltaTime));
    job->maximumParticleTimestep = frame.maximumParticleTimestep;
    // The fixed step has to follow the same clock as the delta chosen by StepFor.
    job->fixedTimestep = system.GetMainSettings().useUnscaledTime ? frame.unscaledFixedTimestep : frame.fixedTimestep;
    job->gravity = system.GetModules().initial.GetGravity(GetIPhysics());
    UpdateRigidbodyMotion(system);
    ShapeModule& shape = system.GetModules().shape;
    if (shape.enabled)
        shape.PrepareForEmission(system.GetState().m_WorldToSimulation);
    return job;
}

bool OnWalk(const dynamic_array<ParticleSystem*>& walk, const ParticleSystem* system)
{
    return std::find(walk.begin(), walk.end(), system) != walk.end();
}

// Clears the job of entry `index` and of every entry below it: a system keeps one job per chain,
// at its deepest place, and a job whose parent no longer runs there has no place either.
void DropEntry(dynamic_array<ParticleSystemJobEntry>& list, size_t index)
{
    // The parent's slot is cleared with the job, since the parent's record would otherwise keep a
    // pointer to a destroyed one.
    auto drop = [&](ParticleSystemJobEntry& entry) {
        DestroyUpdateJobData(entry.job);
        entry.job = nullptr;
        if (entry.parentSlot != nullptr)
            entry.parentSlot->job = nullptr;
        entry.parentSlot = nullptr;
    };
    drop(list[index]);
    // One forward pass is enough because a parent always has a lower index than its sub-emitters.
    // With root 0, B 1 and C 2 under B, dropping 1 leaves C with a jobless parent, so C goes in
    // the same pass, and so would anything below C.
    for (size_t below = index + 1; below < list.size(); ++below)
    {
        ParticleSystemJobEntry& entry = list[below];
        if (entry.job != nullptr && entry.parent >= 0 && list[size_t(entry.parent)].job == nullptr)
            drop(entry);
    }
}

// Depth first over the sub-emitters of the job at entry `index`. `walk` holds the systems from the
// root down to that job's; one of them met again is a cycle, dropped from the record's lists.
void CollectSubEmitterJobs(dynamic_array<ParticleSystemJobEntry>& list, size_t index, dynamic_array<ParticleSystem*>& walk, const UpdateFrame& frame)
{
    // This refers to the record itself and not to the list entry, so it stays valid when push_back
    // below moves the list's storage.
    ParticleSystemUpdateJobData& record = *list[index].job;
    // The walk ends with this record's own system, so a system listing itself is cut here too. It
    // must happen before the loop: entries keep the address of `sub`, which a later removal from
    // subEmitters could shift.
    for (ParticleSystem* ancestor : walk)
        record.RemoveSubEmitter(ancestor);
    const int32_t depth = list[index].depth + 1;
    for (ParticleSubEmitterJob& sub : record.subEmitters)
    {
        bool deeperElsewhere = false;
        // If the root lists B and then A, and A lists B, B first gets an entry at depth 1. Reached
        // again through A at depth 2, the first entry is dropped and a new one made. With A listed
        // first, B already stands at depth 2 and the direct place is skipped.
        for (size_t other = 0; other < list.size(); ++other)
        {
            if (list[other].system != sub.system || list[other].job == nullptr)
                continue;
            // At equal depth the place found first is kept and the later one gets no job.
            if (list[other].depth < depth)
                DropEntry(list, other);
            else
                deeperElsewhere = true;
            // A system has at most one entry with a live job, so the search can stop at the first.
            break;
        }
        if (deeperElsewhere)
            continue;
        sub.job = NewJobRecord(*sub.system, frame);
        // The entry takes the address of the slot just filled, which lets DropEntry clear it if a
        // deeper place is found later.
        list.push_back({ sub.system, sub.job, &record.system->m_UpdateJobFence, depth, int32_t(index), &sub });
        walk.push_back(sub.system);
        CollectSubEmitterJobs(list, list.size() - 1, walk, frame);
        walk.pop_back();
    }
}

// Works in two passes: the whole chain is collected first, because a deeper place may still cancel
// an entry made earlier, and only then are the surviving jobs scheduled. After scheduling, a
// record belongs to its job.
void ScheduleJobChain(dynamic_array<ParticleSystemJobEntry>& list, dynamic_array<JobFence*>& fences, JobBatch& batch,
    dynamic_array<ParticleSystem*>& walk, const UpdateFrame& frame)
{
    walk.clear();
    walk.push_back(list[0].system);
    CollectSubEmitterJobs(list, 0, walk, frame);
    for (size_t index = 0; index < list.size(); ++index)
    {
        const ParticleSystemJobEntry& entry = list[index];
        if (entry.job == nullptr)
            continue;
        ParticleSystem& system = *entry.system;
        ParticleSystemState& state = system.GetState();
        if (index > 0)
        {
            // Driven by its parent: playing, but emitting only what the parent hands it.
            state.m_PlayState = kPlaying;
            // A sub-emitter that ran empty was stopped and taken off the list by EndUpdateAll.
            // Joining again here makes the end step wait for this job and take its results back;
            // one still listed is left as it is.
            system.AddToManager();
            state.m_StopEmitting = true;
            state.m_StopTime = frame.time;
        }
        // Catches a sub-emitter that already has a job from an earlier root's chain or another
        // branch of this one. That job is finished before the parent's is added, so the two do not
        // work on the same system at once. The loop comes before AddJobAfter because it reads the
        // record, which the job destroys when it ends.
        for (const ParticleSubEmitterJob& sub : entry.job->subEmitters)
        {
            if (!sub.system->m_UpdateJobPending)
                continue;
            LogFormatted(kLogModeError, system.GetInstanceID(), __LINE__, "Sub-emitters must be children of the system that spawns them");
            sub.system->m_UpdateJobPending = false;
            CompleteJobFence(sub.system->m_UpdateJobFence);
        }
        system.m_UpdateJobPending = true;
        // The root has no parent to wait for and gets an empty fence. Every other job waits for
        // its parent, which may still be handing it particles to emit.
        batch.AddJobAfter(system.m_UpdateJobFence, ParticleSystem::UpdateJob, entry.job, entry.dependency != nullptr ? *entry.dependency : JobFence());
        const ParticleSystemModules& modules = system.GetModules();
        if (modules.trigger.enabled || (modules.collision.enabled && modules.collision.type == kCollisionTypeWorld))
            fences.push_back(&system.m_UpdateJobFence);
    }
}

// The countdown must have reached 0, so a system with a query interval passes this test only in
// the frames in which it may cast rays.
bool CanQueryWorldCollision(ParticleSystem& system)
{
    const CollisionModule& collision = system.GetModules().collision;
    const GameObject* gameObject = system.GetGameObjectPtr();
    return collision.enabled && collision.type == kCollisionTypeWorld && system.m_CollisionQueryCountdown == 0 && gameObject != nullptr && gameObject->IsActive();
}

// The value is reset even without a graphics device, because SyncRendererJobs reads a nonzero
// value as a wait still owed.
void WaitForCpuFence(uint32_t& value)
{
    if (IsGfxDevice())
        GetGfxDevice().WaitOnCPUFence(value);
    value = 0;
}
}

// Does nothing for a system already listed. The index is taken before the call, so it is right
// only as long as AddSystem appends at the end.
void ParticleSystem::AddToManager()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr || m_ManagerIndex != -1)
        return;
    m_ManagerIndex = int32_t(manager->m_ActiveSystems.size());
    manager->AddSystem(this);
}

// Removes in constant time by moving the last system into the freed place, so the list order is
// not kept. Removing a from [a, b, c] leaves [c, b], and c's index becomes 0.
void ParticleSystem::RemoveFromManager()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr || m_ManagerIndex == -1)
        return;
    dynamic_array<ParticleSystem*>& systems = manager->m_ActiveSystems;
    const size_t index = size_t(m_ManagerIndex);
    // Set before the move: when this system is itself the last one, nothing below may give it an
    // index again.
    m_ManagerIndex = -1;
    ParticleSystem* last = systems.back();
    systems[index] = last;
    if (last != this)
        last->m_ManagerIndex = int32_t(index);
    systems.pop_back();
}

// The order matters: transforms are settled before the job records copy from the systems, and
// collider forces are applied after ScheduleUpdateJobs has waited for the jobs with world
// collision.
void ParticleSystem::BeginUpdateAllStep()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    BeginUpdateAll();
    ScheduleUpdateJobs(*manager, 1.0f);
    ApplyColliderForces();
}

void ParticleSystem::EndUpdateAllStep()
{
    EndUpdateAll();
}

void ParticleSystem::UpdateAll()
{
    BeginUpdateAllStep();
    EndUpdateAllStep();
}

// Refreshes the emitter transform only where it cannot be relied on to be current: shapes that
// follow a renderer, custom simulation spaces and systems not updated yet. The others keep the one
// they have.
void ParticleSystem::BeginUpdateAll()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr || manager->m_ActiveSystems.empty())
        return;
    // Particle renderers' pending transform changes first, so emitters that follow them read
    // settled transforms.
    RendererUpdateManager& rendererUpdates = GetRendererUpdateManager();
    if (rendererUpdates.GetEntry(kRendererParticleSystem).registered)
        rendererUpdates.UpdateSingleRendererType(GetRendererScene(), kRendererParticleSystem);
    for (ParticleSystem* system : manager->m_ActiveSystems)
    {
        // m_RendererSpaceChanged stays for the renderer to take up when it refreshes.
        ParticleSystemState& state = system->GetState();
        const ShapeModule& shape = system->GetModules().shape;
        const bool followsRenderer = shape.enabled && (shape.type == kShapeMeshRenderer || shape.type == kShapeSkinnedMeshRenderer || shape.type == kShapeSpriteRenderer);
        if (followsRenderer || system->GetMainSettings().moveWithTransform == kSimulationSpaceCustom || state.m_FirstUpdate)
            system->UpdateEmitterTransform();
    }
}

// Without a time manager both deltas are 0. Jobs are then still scheduled, but SyncJobs does not
// take their results as an update.
void ParticleSystem::ScheduleUpdateJobs(ParticleSystemManager& manager, float factor)
{
    const TimeManager* time = GetTimeManager();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float unscaledDeltaTime = time != nullptr ? time->GetUnscaledDeltaTime() : 0.0f;
    ScheduleUpdateJobs(manager, deltaTime * factor, unscaledDeltaTime * factor);
}

void ParticleSystem::ScheduleUpdateJobs(ParticleSystemManager& manager, float deltaTime, float unscaledDeltaTime)
{
    // Kept on the manager because SyncJobs later reads them to decide whether the frame passed any
    // time.
    manager.m_DeltaTime = deltaTime;
    manager.m_UnscaledDeltaTime = unscaledDeltaTime;
    dynamic_array<ParticleSystem*>& systems = manager.m_ActiveSystems;
    // All marks are cleared before any is set, since marking one system can reach others anywhere
    // in the list.
    for (ParticleSystem* system : systems)
        system->GetState().m_IsSubEmitter = false;
    dynamic_array<ParticleSystem*> walk(kMemTempAlloc);
    for (size_t index = 0; index < systems.size(); ++index)
    {
        walk.clear();
        walk.push_back(systems[index]);
        systems[index]->MarkSubEmitters(walk);
    }
    // Sub-emitters join the list while their chains are scheduled; the roots are taken first.
    dynamic_array<ParticleSystem*> roots(kMemTempAlloc);
    for (ParticleSystem* system : systems)
    {
        if (!system->GetState().m_IsSubEmitter)
            roots.push_back(system);
    }
    IPhysics* physics = GetIPhysics();
    if (!roots.empty() && physics != nullptr)
        physics->SyncTransforms();

    const QualitySettings* quality = GetQualitySettings();
    // Budgets are shared out while no update job of this frame is running, as they depend on the
    // particle counts. Each job reads its system's share when it starts.
    UpdateCollisionBudgets(manager, quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0);
    // Renderer jobs the manager still holds are finished before the update jobs that change the
    // particles are scheduled.
    SyncRendererJobs();

    const UpdateFrame frame = CurrentFrame(deltaTime, unscaledDeltaTime);
    JobBatch batch(kJobScheduleDefault, kUpdateJobBatchSize);
    dynamic_array<JobFence*> fences(kMemTempAlloc);
    dynamic_array<ParticleSystemJobEntry> chain(kMemTempAlloc);
    for (ParticleSystem* root : roots)
    {
        chain.clear();
        chain.push_back({ root, NewJobRecord(*root, frame), nullptr, 0, -1, nullptr });
        ScheduleJobChain(chain, fences, batch, walk, frame);
    }
    batch.Flush();
    // Trigger and world-collision results are read on the main thread before the step ends.
    for (size_t index = fences.size(); index-- > 0;)
        CompleteJobFence(*fences[index]);
}

// Marks every system reachable through enabled sub modules, so that ScheduleUpdateJobs does not
// take it as a root. `walk` holds the path down to this system and must already contain it.
void ParticleSystem::MarkSubEmitters(dynamic_array<ParticleSystem*>& walk)
{
    const SubModule& sub = m_Modules->sub;
    if (!sub.enabled)
        return;
    for (const SubEmitterData& entry : sub.subEmitters)
    {
        ParticleSystem* emitter = entry.emitter;
        // A system already on the way is a cycle: it is not entered again.
        if (emitter == nullptr || OnWalk(walk, emitter))
            continue;
        ParticleSystemState& state = emitter->GetState();
        state.m_StopEmitting = true;
        state.m_CullingBlocked = true;
        state.m_IsSubEmitter = true;
        // A listed sub-emitter is marked but not entered: the loop in ScheduleUpdateJobs calls
        // this for each listed system, so its own sub-emitters are reached from there.
        if (emitter->m_ManagerIndex != -1)
            continue;
        walk.push_back(emitter);
        emitter->MarkSubEmitters(walk);
        walk.pop_back();
    }
}

// Runs on whichever thread takes the job. Outside play mode the update is limited to fixed steps.
// The record is destroyed here, so nothing may use it once the job is scheduled.
void ParticleSystem::UpdateJob(void* jobData)
{
    ParticleSystemUpdateJobData* job = static_cast<ParticleSystemUpdateJobData*>(jobData);
    UpdateSystem(*job, ::IsPlaying() ? 0u : kParticleUpdateFixedSteps, job->system->m_RaycastBudget);
    DestroyUpdateJobData(job);
}

// Updates this system alone on the calling thread. A pending job is finished first, as it works on
// the same state. The delta serves as scaled and unscaled time alike, and FinishUpdate runs even
// when it is 0.
void ParticleSystem::UpdateImmediate(uint32_t flags, int32_t raycastBudget, float deltaTime)
{
    SyncJobs(false);
    UpdateEmitterTransform();
    ParticleSystemUpdateJobData* job = NewJobRecord(*this, CurrentFrame(deltaTime, deltaTime));
    UpdateSystem(*job, flags, raycastBudget);
    DestroyUpdateJobData(job);
    FinishUpdate();
}

// Shares out the frame's world-collision rays. Quality 0 gets one ray per particle outside the
// budget. The other qualities divide the budget in two passes: an equal share each, then what
// small systems left over, in list order.
void ParticleSystem::UpdateCollisionBudgets(ParticleSystemManager& manager, int32_t raycastBudget)
{
    static const int32_t kQueryIntervals[] = { 0, 0, 4 };
    dynamic_array<ParticleSystem*> budgeted(kMemTempAlloc);
    for (ParticleSystem* system : manager.m_ActiveSystems)
    {
        const int32_t quality = system->GetModules().collision.quality;
        // A changed quality restarts the countdown. For quality 2 it starts at 4 and is lowered
        // after each frame's test, so it reads 4, 3, 2, 1, 0: the fifth frame queries, and the
        // count begins again.
        if (quality != system->m_CollisionQuality)
        {
            system->m_CollisionQuality = quality;
            const int32_t interval = quality >= 0 && quality <= 2 ? kQueryIntervals[quality] : 0;
            system->m_CollisionQueryInterval = interval;
            system->m_CollisionQueryCountdown = interval;
        }
        system->m_RaycastBudget = 0;
        if (CanQueryWorldCollision(*system))
        {
            if (quality == 0)
                system->m_RaycastBudget = int32_t(system->GetParticleCount());
            else
                budgeted.push_back(system);
        }
        if (system->m_CollisionQueryCountdown > 0)
            --system->m_CollisionQueryCountdown;
        else
            system->m_CollisionQueryCountdown = system->m_CollisionQueryInterval;
    }
    if (budgeted.empty())
        return;
    int64_t left = raycastBudget;
    // A budget of 50 for systems of 100 and 10 particles gives a share of 25: they take 25 and 10,
    // and 15 are left. The second pass gives those 15 to the first, which ends with 40. A negative
    // budget gives a share of 0.
    const int64_t share = std::max<int64_t>(left / int64_t(budgeted.size()), 0);
    for (ParticleSystem* system : budgeted)
    {
        const int64_t granted = std::min<int64_t>(share, int64_t(system->GetParticleCount()));
        system->m_RaycastBudget = int32_t(granted);
        left = std::max<int64_t>(left - granted, 0);
    }
    for (ParticleSystem* system : budgeted)
    {
        const int64_t more = std::min<int64_t>(int64_t(system->GetParticleCount()) - system->m_RaycastBudget, left);
        system->m_RaycastBudget += int32_t(more);
        left -= more;
    }
}

// The forces are cleared whether or not they were applied, so none is carried into the next frame.
void ParticleSystem::ApplyColliderForces()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    IRaycast* raycast = GetIRaycast();
    for (ParticleSystem* system : manager->m_ActiveSystems)
    {
        dynamic_array<ParticleForce>& forces = system->GetState().m_ColliderForces;
        if (forces.empty())
            continue;
        // 2D forces would go to the 2D query interface, which this program has none of: they
        // are dropped rather than applied to 3D bodies.
        const bool is2D = system->GetModules().collision.collisionMode == kCollisionMode2D;
        if (!is2D && raycast != nullptr)
            raycast->ApplyParticleForces(forces.data(), uint32_t(forces.size()));
        forces.clear();
    }
}

void ParticleSystem::EndUpdateAll()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& systems = manager->m_ActiveSystems;
    // The workers take the update jobs from the front of the queue. Waiting from the back, the
    // main thread runs the jobs no worker has taken yet instead of waiting in line behind the
    // ones they are running.
    for (size_t index = systems.size(); index-- > 0;)
    {
        // Only waits here and leaves the pending flag set, so that SyncJobs below still sees the
        // job and finishes the update.
        if (systems[index]->m_UpdateJobPending)
            WaitJobFence(systems[index]->m_UpdateJobFence);
    }
    for (size_t index = 0; index < systems.size();)
    {
        ParticleSystem* system = systems[index];
        system->SyncJobs(false);
        // A system that merely has no particles goes on; it must also have stopped emitting.
        // Sub-emitters carry that mark and so leave the list whenever they run empty, until their
        // parent's chain lists them again.
        if (system->GetParticleCount() == 0 && system->GetState().m_StopEmitting)
            system->Stop();
        // A system that left the list had the last one moved into its place: that one is next.
        if (index < systems.size() && systems[index] == system)
            ++index;
    }
}

// The stop action comes last, so a callback finds the system already stopped and off the list.
// Being off the list also keeps EndUpdateAll from running the action again. Sub-emitters run none,
// as they stop each time they are empty.
void ParticleSystem::Stop()
{
    m_State->m_PlayState = kStopped;
    RemoveFromManager();
    if (ParticleSystemRenderer* renderer = FindRenderer(*this))
        renderer->SetRenderingEnabled(false);
    if (m_MainSettings->stopAction != kStopActionNone && !m_State->m_IsSubEmitter && ::IsPlaying())
        RunStopAction();
}

void ParticleSystem::RunStopAction()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    switch (m_MainSettings->stopAction)
    {
        case kStopActionDisable:
            gameObject->Deactivate(0);
            break;
        case kStopActionDestroy:
            // The destruction is queued and not done here, since EndUpdateAll still compares this
            // system's pointer after Stop returns.
            DestroyObjectDelayed(gameObject, -100.0f);
            break;
        case kStopActionCallback:
        {
            MessageData data;
            SendMessage(kParticleSystemStopped, data);
            break;
        }
        default:
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Unexpected ParticleSystemStopAction");
            break;
    }
}

void ParticleSystem::SyncJobs(bool syncRenderer)
{
    if (m_UpdateJobPending)
    {
        // Cleared before FinishUpdate, whose events may lead back into this method; the nested
        // call then finds nothing pending.
        m_UpdateJobPending = false;
        CompleteJobFence(m_UpdateJobFence);
        const ParticleSystemManager* manager = GetParticleSystemManagerPtr();
        // This is the delta of the last scheduled frame and not the system's own step, so a paused
        // system is still finished when time went on. With a delta of 0 the job is only waited
        // for.
        const float delta = manager == nullptr ? 0.0f : m_MainSettings->useUnscaledTime ? manager->m_UnscaledDeltaTime : manager->m_DeltaTime;
        if (delta != 0.0f)
            FinishUpdate();
    }
    if (syncRenderer)
        SyncRendererJobs();
}

// Takes back pending results without stopping empty systems, which is left to EndUpdateAll.
void ParticleSystem::SyncAllJobs()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    for (ParticleSystem* system : manager->m_ActiveSystems)
        system->SyncJobs(false);
}

// The main-thread half of an update, run once the job is done. It shows the renderer again after
// an earlier Stop; for a system that has just run empty, EndUpdateAll calls Stop afterwards and
// hides it.
void ParticleSystem::FinishUpdate()
{
    // The update moved the particles: the renderer's bounds are taken again at the next renderer
    // update even when the transform stayed put.
    if (ParticleSystemRenderer* renderer = FindRenderer(*this))
    {
        renderer->SetRenderingEnabled(true);
        renderer->NotifyRendererUpdateManager();
    }
    if (m_State->m_PlayState != kPlaying)
        SetTransformInterest(false);
    // Stored for the next update to measure the emitter's motion from, and before the events, so
    // their handlers find it up to date.
    m_State->m_PreviousEmitterPosition = m_State->EmitterPosition();
    DeliverEvents();
}

// Finishes three groups of renderer work, each with a CPU fence value and either one job fence or
// a list of them. A group with a value of 0 and nothing outstanding costs no wait.
void ParticleSystem::SyncRendererJobs()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    if (manager->m_RendererCpuFenceA != 0 || !IsJobFenceDone(manager->m_RendererJobFenceA))
    {
        WaitForCpuFence(manager->m_RendererCpuFenceA);
        CompleteJobFence(manager->m_RendererJobFenceA);
    }
    if (manager->m_RendererCpuFenceB != 0 || !IsJobFenceDone(manager->m_RendererJobFenceB))
    {
        WaitForCpuFence(manager->m_RendererCpuFenceB);
        CompleteJobFence(manager->m_RendererJobFenceB);
    }
    if (manager->m_RendererCpuFenceC != 0 || !manager->m_RendererJobFences.empty())
    {
        WaitForCpuFence(manager->m_RendererCpuFenceC);
        for (size_t index = manager->m_RendererJobFences.size(); index-- > 0;)
            CompleteJobFence(manager->m_RendererJobFences[index]);
        // Emptied so that the next call does not go through finished fences again.
        manager->m_RendererJobFences.clear();
    }
}

void ParticleSystem::SetRendererCpuFenceA(uint32_t value)
{
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->m_RendererCpuFenceA = value;
}

void ParticleSystem::SetRendererCpuFenceB(uint32_t value)
{
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->m_RendererCpuFenceB = value;
}

void ParticleSystem::SetRendererCpuFenceC(uint32_t value)
{
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->m_RendererCpuFenceC = value;
}

// Replaces the fence held before, so that one must have been finished first or it can no longer be
// waited for here.
void ParticleSystem::StoreRendererFenceA(const JobFence& fence)
{
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->m_RendererJobFenceA = fence;
}

void ParticleSystem::StoreRendererFenceB(const JobFence& fence)
{
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->m_RendererJobFenceB = fence;
}

// Adds to the list instead of replacing, so several jobs can be outstanding until SyncRendererJobs
// completes and clears them.
void ParticleSystem::AppendRendererFence(const JobFence& fence)
{
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->m_RendererJobFences.push_back(fence);
}
