/*
 * Sets up and tears down a particle system's memory, hooks the class into the engine and reads and
 * writes its stored form. A system holds four heap blocks: state and main settings are its own,
 * while particle storage and modules can also be held by geometry jobs through one reference
 * count. Because jobs read these blocks, deactivation, mesh changes and reads of a listed system
 * wait for them first. InitializeClass connects the player loop, scene loading, mesh messages and
 * transform changes to the systems, and CleanupClass takes those connections down. The rest resets
 * and checks settings, clears hierarchies and computes colours for rendering.
 */
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleEmitterTransform.h"
#include "Runtime/ParticleSystem/Update/ParticleProcedural.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

TypeRecord ParticleSystem::s_TypeRecord {};
// Both handles are -1 until InitializeClass registers them. GetTransformInterestMask tests for
// that, since shifting by a negative handle would be undefined.
TransformChangeSystemHandle ParticleSystem::s_TRSInterest = -1;
TransformHierarchySystemHandle ParticleSystem::s_HierarchyInterest = -1;

namespace
{
// Runs the destructor by hand and gives the memory back under its label. A null block is skipped
// and the pointer is nulled afterwards, so a second call does nothing.
template<class T>
void DestroyBlock(T*& block, MemLabelId label)
{
    if (block == nullptr)
        return;
    block->~T();
    FreeWithLabel(block, label);
    block = nullptr;
}

// Looked up on each call instead of being cached. It is null for a component without a game object
// or a game object without a transform, and the callers below then return without doing anything.
Transform* OwnTransform(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentByType(&Transform::s_TypeRecord)) : nullptr;
}

ParticleSystem* FindSystem(Transform& transform)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<ParticleSystem*>(gameObject->QueryComponentByType(&ParticleSystem::s_TypeRecord));
}

// A system moved under a new parent hands its playOnAwake down to the systems below it.
void OnTransformHierarchyChanged(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t index = 0; index < count; ++index)
    {
        Transform* transform = transforms[index].hierarchy->transforms[transforms[index].index];
        // The system's own value is passed in, so it keeps its setting and only the systems below
        // it can change.
        if (ParticleSystem* system = transform != nullptr ? FindSystem(*transform) : nullptr)
            system->PropagatePlayOnAwake(system->GetMainSettings().playOnAwake);
    }
}

// Systems started by a newly integrated scene are advanced once before its first frame.
void UpdateAllAfterSceneIntegration(VorelScene*, int32_t)
{
    ParticleSystem::UpdateAll();
}
}

// All four blocks exist from here until the destructor, which is why the accessors can dereference
// them without a null check.
ParticleSystem::ParticleSystem(MemLabelId label)
    : Component(label)
{
    m_State = CreateParticleBlock<ParticleSystemState>(label);
    m_MainSettings = CreateParticleBlock<ParticleSystemMainSettings>(label);
    m_Modules = CreateParticleBlock<ParticleSystemModules>(label);
    m_Particles = CreateParticleBlock<ParticleArrays>(label);
    // The shape keeps a link back to this system as the user of its mesh; the destructor has to
    // undo it before the blocks are let go.
    m_Modules->shape.SetMeshUser(this);
}

ParticleSystem::~ParticleSystem()
{
    // The module block may outlive the system in a geometry job; the mesh link goes now.
    m_Modules->shape.RemoveMeshUser();
    ReleaseBlocks();
}

// The order matters. Jobs are waited for first because they work on the state and particles
// changed below. Emission is marked as stopped before StopAndClear, which turns a cleared system
// into a stopped one only when it no longer emits. Leaving the manager and dropping the transform
// interest come last.
void ParticleSystem::Deactivate(int32_t mode)
{
    Component::Deactivate(mode);
    SyncJobs(true);
    m_State->m_NeedRestart = true;
    m_State->m_StopEmitting = true;
    // Without a time manager the stop time is 0.
    m_State->m_StopTime = GetTimeManager() != nullptr ? GetTimeManager()->GetTime() : 0.0;
    StopAndClear();
    RemoveFromManager();
    SetTransformInterest(false);
}

// State and main settings have this system as their only owner and are destroyed directly.
// Particles and modules go through the shared release, because a geometry job may still hold them.
void ParticleSystem::ReleaseBlocks()
{
    const MemLabelId label = GetMemoryLabel();
    DestroyBlock(m_State, label);
    DestroyBlock(m_MainSettings, label);
    ReleaseSharedParticleBlocks(m_Particles, m_Modules, label);
}

size_t ParticleSystem::GetParticleCount() const
{
    return m_Particles->Count();
}

void ParticleSystem::AcquireSharedBlocks(ParticleArrays*& particles, ParticleSystemModules*& modules)
{
    // One count, kept in the particle storage, covers both blocks, so they must be acquired and
    // released as a pair. Relaxed order is enough for the increment: the system already holds the
    // blocks alive and nothing is published by it.
    m_Particles->refCount.fetch_add(1, std::memory_order_relaxed);
    particles = m_Particles;
    modules = m_Modules;
}

void ParticleSystem::UpdateEmitterTransform()
{
    Transform* own = OwnTransform(*this);
    if (own == nullptr)
        return;
    // The custom transform counts only in custom simulation space. When that space is chosen but
    // no transform is set, the own transform is the source. The call below needs its leading :: to
    // reach the free function, as the method of the same name hides it.
    const Transform* custom = m_MainSettings->moveWithTransform == kSimulationSpaceCustom ? static_cast<Transform*>(m_MainSettings->moveWithCustomTransform) : nullptr;
    ::UpdateEmitterTransform(*m_State, custom != nullptr ? kEmitterSourceCustom : kEmitterSourceOwn, m_MainSettings->scalingMode, *own, custom);
}

void ParticleSystem::SetTransformInterest(bool enabled)
{
    Transform* own = OwnTransform(*this);
    if (own == nullptr)
        return;
    const TransformAccess access = own->GetTransformAccess();
    // The hierarchy interest stands for both, since the two are set together below. When it
    // already has the wanted value, or the transform is in no hierarchy, nothing is changed.
    if (access.hierarchy == nullptr || TransformHierarchyChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, s_HierarchyInterest) == enabled)
        return;
    TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, s_TRSInterest, enabled);
    TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, s_HierarchyInterest, enabled);
}

void ParticleSystem::PropagatePlayOnAwake(bool playOnAwake)
{
    m_MainSettings->playOnAwake = playOnAwake;
    Transform* own = OwnTransform(*this);
    if (own == nullptr)
        return;
    // Only direct children are looked at, and the recursion goes on from those with a system. With
    // A above a plain object B above a system C, a call on A leaves C as it was.
    for (uint32_t index = 0; index < own->GetChildCount(); ++index)
    {
        if (ParticleSystem* child = FindSystem(*own->GetChild(static_cast<int32_t>(index))))
            child->PropagatePlayOnAwake(playOnAwake);
    }
}

void ParticleSystem::InitializeClass()
{
    RegisterRenamedField("ParticleSystem", "speed", "simulationSpeed");
    s_TRSInterest = TransformChangeDispatch::RegisterSystem("gParticleSystemTRSInterest", 7);
    s_HierarchyInterest = TransformHierarchyChangeDispatch::RegisterSystem("gParticleSystemHierarchyInterest", 2, OnTransformHierarchyChanged);
    CreateParticleSystemManager();
    CreateParticleSystemPropertyBinding();
    // The shape's mesh changed: its table is replaced only once the update job reading it is done.
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kDidModifyMesh, [](void* receiver, int32_t, MessageData&) {
        ParticleSystem& system = *static_cast<ParticleSystem*>(receiver);
        // The update job is waited for, but not the renderer's geometry work, which would need
        // true here.
        system.SyncJobs(false);
        system.GetModules().shape.OnMeshModified();
    }, nullptr);
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kDidModifyMeshDelete, [](void* receiver, int32_t, MessageData&) {
        // The same wait applies before the shape drops its deleted mesh, because a running update
        // may still be reading it.
        ParticleSystem& system = *static_cast<ParticleSystem*>(receiver);
        system.SyncJobs(false);
        system.GetModules().shape.OnMeshDeleted();
    }, nullptr);
    // The loop calls these two natives each frame: the first starts the update of the systems, the
    // second collects its results.
    PlayerLoopStepTable& steps = GetPlayerLoopStepTable();
    steps.nativeSteps[kPlayerLoopStepParticleSystemBeginUpdateAll] = BeginUpdateAllStep;
    steps.nativeSteps[kPlayerLoopStepParticleSystemEndUpdateAll] = EndUpdateAllStep;
    CallbackArray<VorelScene*, int32_t>& afterScene = GetGlobalCallbacks().afterSceneIntegration;
    // The check keeps a repeated initialisation from registering the callback twice, which would
    // advance the systems twice after a scene load.
    if (!afterScene.IsRegistered(UpdateAllAfterSceneIntegration))
        afterScene.Register(UpdateAllAfterSceneIntegration);
}

void ParticleSystem::CleanupClass()
{
    PlayerLoopStepTable& steps = GetPlayerLoopStepTable();
    // An entry is cleared only while it still points to this class's function, so a step that has
    // since been replaced stays in place.
    if (steps.nativeSteps[kPlayerLoopStepParticleSystemBeginUpdateAll] == BeginUpdateAllStep)
        steps.nativeSteps[kPlayerLoopStepParticleSystemBeginUpdateAll] = nullptr;
    if (steps.nativeSteps[kPlayerLoopStepParticleSystemEndUpdateAll] == EndUpdateAllStep)
        steps.nativeSteps[kPlayerLoopStepParticleSystemEndUpdateAll] = nullptr;
    // The loop steps and this callback go before the manager, since the updates they start work on
    // its list of systems.
    GetGlobalCallbacks().afterSceneIntegration.Unregister(UpdateAllAfterSceneIntegration);
    DestroyParticleSystemPropertyBinding();
    DestroyParticleSystemManager();
    TransformChangeDispatch::UnregisterSystem(s_TRSInterest);
    TransformHierarchyChangeDispatch::UnregisterSystem(s_HierarchyInterest);
}

// The caller's list is both the result and the guard against clearing twice. If B is a sub-emitter
// of A and also its child, B is cleared first, then A, and the visit to B as a child skips its
// clearing but still handles B's own sub-emitters.
void ParticleSystem::ClearHierarchy(Transform& root, bool includeChildren, dynamic_array<ParticleSystem*>& cleared)
{
    if (ParticleSystem* system = FindSystem(root))
    {
        const SubModule& sub = system->m_Modules->sub;
        if (sub.enabled)
        {
            for (const SubEmitterData& data : sub.subEmitters)
            {
                ParticleSystem* emitter = data.emitter;
                // Empty entries and emitters already done are passed over. The linear search also
                // covers one emitter listed for several events.
                if (emitter == nullptr || std::find(cleared.begin(), cleared.end(), emitter) != cleared.end())
                    continue;
                cleared.push_back(emitter);
                emitter->StopAndClear();
            }
        }
        // The system may already be in the list, as a sub-emitter of one visited earlier or
        // through an entry of its own that names it.
        if (std::find(cleared.begin(), cleared.end(), system) == cleared.end())
        {
            cleared.push_back(system);
            system->StopAndClear();
        }
    }
    if (!includeChildren)
        return;
    // Unlike PropagatePlayOnAwake, this goes on through objects without a system, so a system
    // below a plain object is reached too.
    for (uint32_t index = 0; index < root.GetChildCount(); ++index)
        ClearHierarchy(*root.GetChild(static_cast<int32_t>(index)), true, cleared);
}

void ParticleSystem::EnsureRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord) != nullptr)
        return;
    core::string error;
    AddComponentByType(*gameObject, &ParticleSystemRenderer::s_TypeRecord, nullptr, &error);
    if (!error.empty())
        LogFormatted(kLogModeLog, 0, __LINE__, "%s", error.c_str());
}

void ParticleSystem::Reset()
{
    Component::Reset();
    EnsureRenderer();
    m_MainSettings->Reset();
    // The seed is drawn after the settings are reset, so the defaults cannot overwrite it. Without
    // a manager the seed from the reset stays.
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        m_MainSettings->randomSeed = manager->NextSeed();
    // In the stored order of the sections.
    ParticleSystemModules& modules = *m_Modules;
    modules.initial.Reset();
    modules.shape.ResetDefaults();
    modules.emission.Reset();
    modules.size.Reset();
    modules.rotation.Reset();
    modules.color.Reset();
    modules.uv.Reset();
    modules.velocity.Reset();
    modules.inheritVelocity.Reset();
    modules.force.Reset();
    modules.externalForces.Reset();
    modules.clampVelocity.Reset();
    modules.noise.Reset();
    modules.sizeBySpeed.Reset();
    modules.rotationBySpeed.Reset();
    modules.colorBySpeed.Reset();
    modules.collision.Reset();
    modules.trigger.Reset();
    modules.sub.Reset();
    modules.lights.Reset();
    modules.trail.Reset();
    modules.customData.Reset();
}

void ParticleSystem::CheckConsistency()
{
    Component::CheckConsistency();
    // The main settings are checked first because the emission check below takes the system's
    // length, which has to be in its final range by then.
    m_MainSettings->CheckConsistency();
    m_Modules->shape.CheckConsistency();
    m_Modules->emission.CheckConsistency(m_MainSettings->lengthInSec);
    m_Modules->uv.CheckConsistency();
}

// Needs room for one entry per particle in `colors` and, when given, in `frames`. The stored
// colours are copied first and the modules then change the copy in place, so the particles
// themselves are not touched. The linear conversion comes last because the modules work on the
// colours as stored. With the texture-sheet module off, `frames` is left unwritten.
void ParticleSystem::ComputeRenderColors(ParticleSystemModules& modules, const ParticleArrays& particles, uint32_t* colors, float* frames, bool linear)
{
    const size_t count = particles.Count();
    std::copy(particles.color.begin(), particles.color.begin() + count, colors);
    if (modules.color.enabled)
        modules.color.Update(particles, colors);
    if (modules.colorBySpeed.enabled)
        modules.colorBySpeed.Update(particles, colors);
    if (linear)
    {
        // One byte to its linear byte, the same for every colour.
        static const auto s_ToLinear = [] {
            // Built once on first use. Initialisation of a function's static is thread-safe in
            // C++, which matters because geometry jobs on several threads can arrive here
            // together.
            std::array<uint8_t, 256> table {};
            for (int value = 0; value < 256; ++value)
            {
                const float c = std::clamp(GammaToLinearSpace(float(value) / 255.0f), 0.0f, 1.0f);
                // Rounds to the nearest byte: a linear value of 0.5 gives 127.5 + 0.5 = 128. The
                // clamp above keeps the result within 0 to 255, so the cast cannot wrap.
                table[size_t(value)] = uint8_t(std::floor(c * 255.0f + 0.5f));
            }
            return table;
        }();
        for (size_t index = 0; index < count; ++index)
        {
            const uint32_t c = colors[index];
            // Red, green and blue are looked up one byte at a time from the lowest up. The top
            // byte is alpha, which is not gamma-encoded, so it is masked through: 0x80 stays 0x80.
            colors[index] = uint32_t(s_ToLinear[c & 0xFF]) | uint32_t(s_ToLinear[(c >> 8) & 0xFF]) << 8 | uint32_t(s_ToLinear[(c >> 16) & 0xFF]) << 16 | (c & 0xFF000000u);
        }
    }
    if (frames != nullptr && modules.uv.enabled)
        modules.uv.Update(particles, frames);
}

void ParticleSystem::SetSimulationSpeed(float speed)
{
    // Out-of-range speeds are moved to the nearest limit: -2 becomes 0 and 250 becomes 100.
    m_MainSettings->simulationSpeed = std::min(std::max(speed, 0.0f), 100.0f);
}

void ParticleSystem::GetTextureSheetTiles(int32_t& tilesX, int32_t& tilesY) const
{
    const UVModule& uv = m_Modules->uv;
    tilesX = uv.enabled ? uv.tilesX : 1;
    tilesY = uv.enabled ? uv.tilesY : 1;
}

// Must run after both the main settings and the modules are read, since the procedural test looks
// at both.
void ParticleSystem::FinishRead(int32_t storedVersion, int32_t spaceBefore, int32_t scalingBefore)
{
    m_State->m_IsProcedural = IsProceduralCapable(*m_Modules, *m_MainSettings);
    m_State->m_CullingBlocked = true;
    // The flag is only raised here and not lowered, so a change from an earlier read that the
    // renderer has yet to take is kept.
    if (m_MainSettings->moveWithTransform != spaceBefore || m_MainSettings->scalingMode != scalingBefore)
        m_State->m_RendererSpaceChanged = true;
    if (storedVersion <= 1)
        m_Modules->ApplyOldInheritVelocity();
}

// The component part, the main settings, then the 22 module sections each under its class name.
// The sections' order differs from the in-memory one: the trail module comes after the trigger,
// sub-emitter and lights modules. The run-time state is not stored; a read ends by deciding what
// the new settings mean for it.
template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    // Resolved at compile time, so writing passes through the same function without waiting for
    // jobs.
    if constexpr (TransferFunction::IsReading())
    {
        // A listed system may have an update or geometry job reading the blocks.
        if (m_ManagerIndex >= 0)
            SyncJobs(true);
    }
    // Taken before the settings are overwritten; FinishRead compares them with the new values to
    // decide whether the renderer must be told.
    const int32_t spaceBefore = m_MainSettings->moveWithTransform;
    const int32_t scalingBefore = m_MainSettings->scalingMode;
    m_MainSettings->Transfer(transfer);

    ParticleSystemModules& modules = *m_Modules;
    // The strings are the keys of the stored sections. Renaming or reordering them changes the
    // stored form, even though the members can be laid out freely in memory.
    transfer.Transfer(modules.initial, "InitialModule");
    transfer.Transfer(modules.shape, "ShapeModule");
    transfer.Transfer(modules.emission, "EmissionModule");
    transfer.Transfer(modules.size, "SizeModule");
    transfer.Transfer(modules.rotation, "RotationModule");
    transfer.Transfer(modules.color, "ColorModule");
    transfer.Transfer(modules.uv, "UVModule");
    transfer.Transfer(modules.velocity, "VelocityModule");
    transfer.Transfer(modules.inheritVelocity, "InheritVelocityModule");
    transfer.Transfer(modules.force, "ForceModule");
    transfer.Transfer(modules.externalForces, "ExternalForcesModule");
    transfer.Transfer(modules.clampVelocity, "ClampVelocityModule");
    transfer.Transfer(modules.noise, "NoiseModule");
    transfer.Transfer(modules.sizeBySpeed, "SizeBySpeedModule");
    transfer.Transfer(modules.rotationBySpeed, "RotationBySpeedModule");
    transfer.Transfer(modules.colorBySpeed, "ColorBySpeedModule");
    transfer.Transfer(modules.collision, "CollisionModule");
    transfer.Transfer(modules.trigger, "TriggerModule");
    transfer.Transfer(modules.sub, "SubModule");
    transfer.Transfer(modules.lights, "LightsModule");
    transfer.Transfer(modules.trail, "TrailModule");
    transfer.Transfer(modules.customData, "CustomDataModule");

    if constexpr (TransferFunction::IsReading())
    {
        // A read that needs no conversion has data in the current form, so the current version is
        // the default. Data of versions 2 to 4 is also reported as 5, which does no harm because
        // FinishRead only asks whether the version is 1 or lower.
        int32_t storedVersion = kSerializedVersion;
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Only the oldest form changes what the modules mean.
            if (transfer.IsStoredVersionAtMost(1))
                storedVersion = 1;
        }
        FinishRead(storedVersion, spaceBefore, scalingBefore);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

void RegisterParticleSystemType()
{
    // The two class functions are handed over as a pair: the second removes the loop steps,
    // callbacks and dispatch systems that the first installed.
    RegisterObjectClass<ParticleSystem>({ "ParticleSystem", "", "ParticleSystem", 198, kConcreteClass },
        { ParticleSystem::InitializeClass, nullptr, ParticleSystem::CleanupClass });
}
