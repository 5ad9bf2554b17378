#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleEmission.h"
#include "Runtime/ParticleSystem/Update/ParticleSimulationStep.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdate.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// Working records on the stack up to this many; more go under "TempAlloc".
constexpr size_t kStackRecords = 16;

bool IsZero(const Vector3f& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

float LargestComponent(const Vector3f& v)
{
    return std::max(std::max(v.x, v.y), v.z);
}

// The emitter matrices the script emission recomputes, put back afterwards.
struct SavedEmitter
{
    explicit SavedEmitter(ParticleSystemState& state)
        : state(state), emitterMatrix(state.m_EmitterMatrix), worldToSimulation(state.m_WorldToSimulation),
          localRotation(state.m_LocalRotationMatrix), shapeScale(state.m_ShapeScale), emitterScale(state.m_EmitterScale)
    {
    }
    ~SavedEmitter()
    {
        state.m_EmitterMatrix = emitterMatrix;
        state.m_WorldToSimulation = worldToSimulation;
        state.m_LocalRotationMatrix = localRotation;
        state.m_ShapeScale = shapeScale;
        state.m_EmitterScale = emitterScale;
    }
    ParticleSystemState& state;
    Matrix4x4f emitterMatrix;
    Matrix4x4f worldToSimulation;
    Matrix3x3f localRotation;
    Vector3f shapeScale;
    Vector3f emitterScale;
};
}

void ParticleSystem::PrepareForEmit()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    ParticleSystemState& state = *m_State;
    if (state.m_PlayState != kPlaying)
    {
        // Playing, but emitting only what scripts hand it.
        state.m_PlayState = kPlaying;
        state.m_StopEmitting = true;
        if (!state.m_IsSubEmitter && state.m_NeedRestart)
            ResetModuleSeeds();
        SetTransformInterest(true);
    }
    AddToManager();
}

void ParticleSystem::RequestAttributesForRecord(const ParticleRecord& record)
{
    ParticleArrays& particles = *m_Particles;
    if (!IsZero(record.angularVelocity))
        particles.EnableAngularVelocity();
    if (record.rotation.x != 0.0f || record.rotation.y != 0.0f || record.angularVelocity.x != 0.0f || record.angularVelocity.y != 0.0f)
    {
        particles.EnableRotation3D();
        m_State->m_Rotation3DRequested = true;
    }
    if (record.startSize.x != record.startSize.y || record.startSize.x != record.startSize.z)
    {
        particles.EnableSize3D();
        m_State->m_Size3DRequested = true;
    }
    if (!IsZero(record.rotationAxis))
        particles.EnableRotationAxis();
}

void ParticleSystem::WriteParticleRecords(ParticleArrays& particles, const ParticleRecord* records, size_t count, size_t index)
{
    for (size_t at = 0; at < count; ++at)
    {
        const ParticleRecord& record = records[at];
        const size_t slot = index + at;
        for (int axis = 0; axis < 3; ++axis)
        {
            particles.position[axis][slot] = record.position[axis];
            particles.velocity[axis][slot] = record.velocity[axis];
            particles.animatedVelocity[axis][slot] = record.animatedVelocity[axis];
            const bool planar = axis < 2;
            if (!planar || particles.usesRotation3D)
            {
                particles.rotation[axis][slot] = record.rotation[axis];
                if (particles.usesAngularVelocity)
                    particles.angularVelocity[axis][slot] = record.angularVelocity[axis];
            }
            if (particles.usesRotationAxis)
                particles.rotationAxis[axis][slot] = record.rotationAxis[axis];
            if (particles.usesEmitterVelocity)
                particles.emitterVelocity[axis][slot] = record.emitterVelocity[axis];
            if (axis == 0 || particles.usesSize3D)
                particles.startSize[axis][slot] = record.startSize[axis];
        }
        particles.color[slot] = record.color;
        particles.seed[slot] = record.seed;
        const float start = record.startLifetime;
        const bool timeless = start == 0.0f || start == std::numeric_limits<float>::infinity();
        particles.agePercent[slot] = timeless ? 0.0f : (start - record.remainingLifetime) / start * 100.0f;
        particles.invStartLifetime[slot] = 1.0f / start;
        for (uint32_t accumulator = 0; accumulator < particles.emitAccumulatorCount && accumulator < 2; ++accumulator)
            particles.emitAccumulator[accumulator][slot] = record.emitAccumulator[accumulator];
        if (slot / 32 < particles.triggerInsideBits.words.size())
            particles.triggerInsideBits.words[slot / 32] &= ~(1u << (slot % 32));
    }
}

void ParticleSystem::EmitCount(int32_t count)
{
    if (count <= 0)
        return;
    SyncJobs(true);
    PrepareForEmit();
    ParticleSystemState& state = *m_State;
    UpdateParticleAttributes(*m_Modules, state, *m_Particles, ParticleRendererNeeds());
    const SavedEmitter saved(state);
    UpdateEmitterTransform();
    ShapeModule& shape = m_Modules->shape;
    if (shape.enabled)
        shape.PrepareForEmission(state.m_WorldToSimulation);
    const size_t before = GetParticleCount();
    // All of them at their start values at the current playback time, none advanced.
    EmitParticles({ *m_Modules, *m_MainSettings, state }, *m_Particles, 0, size_t(count), state.playbackTime, 0.0f, 0.0f);
    UpdateSizes(*m_Modules, *m_Particles, before / 4 * 4, GetParticleCount());
    shape.ReleaseMeshData();
}

void ParticleSystem::EmitOld(ParticleRecord& particle)
{
    ParticleSystemState& state = *m_State;
    state.m_CullingBlocked = true;
    particle.remainingLifetime = std::min(particle.remainingLifetime, particle.startLifetime);
    state.maxScriptParticleSize = std::max(state.maxScriptParticleSize, LargestComponent(particle.startSize));
    if (!(particle.remainingLifetime > 0.0f))
        return;
    SyncJobs(true);
    PrepareForEmit();
    ParticleArrays& particles = *m_Particles;
    UpdateParticleAttributes(*m_Modules, state, particles, ParticleRendererNeeds());
    RequestAttributesForRecord(particle);
    size_t requested = 1;
    size_t start = 0;
    const size_t aligned = AddParticles(particles, uint64_t(std::max(m_Modules->initial.maxNumParticles, 0)), requested, start);
    if (requested == 0)
        return;
    particle.emitterVelocity = m_MainSettings->moveWithTransform == kSimulationSpaceWorld ? state.emitterVelocity : Vector3f::zero;
    // The new particle fills the rest of its group of four, as the kernels read whole groups.
    for (size_t slot = aligned; slot < particles.Count(); ++slot)
        WriteParticleRecords(particles, &particle, 1, slot);
    particles.CompactAfterEmit(aligned, start, 1);
    UpdateSizes(*m_Modules, particles, start / 4 * 4, particles.Count());
    if (!IsPlaying())
        UpdateBounds(*m_Modules, m_MainSettings->moveWithTransform == kSimulationSpaceWorld, state, particles);
}

void ParticleSystem::EmitWithParams(const EmitParams& params, int32_t count)
{
    if (count <= 0)
        return;
    ParticleSystemState& state = *m_State;
    ParticleArrays& particles = *m_Particles;
    ParticleSystemMainSettings& settings = *m_MainSettings;
    SyncJobs(true);
    state.m_CullingBlocked = true;
    PrepareForEmit();
    UpdateParticleAttributes(*m_Modules, state, particles, ParticleRendererNeeds());
    RequestAttributesForRecord(params.record);

    // No more working records than there is room for: a huge count must not ask for huge memory.
    const size_t live = particles.Count();
    const size_t room = size_t(std::max(m_Modules->initial.maxNumParticles, 0)) > live ? size_t(m_Modules->initial.maxNumParticles) - live : 0;
    size_t wanted = std::min(size_t(count), room);
    if (wanted == 0)
        return;
    const bool worldSpace = settings.moveWithTransform == kSimulationSpaceWorld;
    ParticleRecord stackRecords[kStackRecords];
    dynamic_array<ParticleRecord> heapRecords(kMemTempAlloc);
    ParticleRecord* records = stackRecords;
    if (wanted > kStackRecords)
    {
        heapRecords.resize_uninitialized((wanted + 3) / 4 * 4);
        records = heapRecords.data();
    }
    for (size_t index = 0; index < wanted; ++index)
    {
        records[index] = params.record;
        records[index].emitterVelocity = worldSpace ? state.emitterVelocity : Vector3f::zero;
    }
    const Matrix4x4f matrix = settings.moveWithTransform == kSimulationSpaceLocal ? Matrix4x4f::identity : state.m_EmitterToSimulation;
    const float normalizedTime = settings.lengthInSec > 0.0f ? state.playbackTime / settings.lengthInSec : 0.0f;
    m_Modules->initial.InitializeEmitParams(particles, matrix, params, records, wanted, normalizedTime);
    for (size_t index = 0; index < wanted; ++index)
    {
        ParticleRecord& record = records[index];
        record.remainingLifetime = std::min(record.remainingLifetime, record.startLifetime);
        state.maxScriptParticleSize = std::max(state.maxScriptParticleSize, LargestComponent(record.startSize));
    }

    size_t start = 0;
    const size_t aligned = AddParticles(particles, uint64_t(std::max(m_Modules->initial.maxNumParticles, 0)), wanted, start);
    if (wanted == 0)
        return;
    WriteParticleRecords(particles, records, wanted, aligned);
    for (size_t slot = aligned + wanted; slot < particles.Count(); ++slot)
        WriteParticleRecords(particles, records, 1, slot);
    if (m_Modules->trigger.enabled)
    {
        particles.SetTriggerBits(true);
        for (size_t slot = aligned; slot < aligned + wanted && slot / 32 < particles.triggerInsideBits.words.size(); ++slot)
            particles.triggerInsideBits.words[slot / 32] &= ~(1u << (slot % 32));
    }
    ApplyStartSpeedAndInheritVelocity(*m_Modules, particles, aligned, state.emitterVelocity, normalizedTime, worldSpace, !params.overrideVelocity);
    if (params.overrideVelocity)
    {
        for (size_t slot = aligned; slot < particles.Count(); ++slot)
        {
            for (int axis = 0; axis < 3; ++axis)
                particles.velocity[axis][slot] = params.record.velocity[axis];
        }
    }
    UpdateSizes(*m_Modules, particles, aligned, particles.Count());
    particles.CompactAfterEmit(aligned, start, wanted);
    if (!IsPlaying())
        UpdateBounds(*m_Modules, worldSpace, state, particles);
}

void ParticleSystem::ExportParticles(const ParticleArrays& particles, ParticleRecord* records, size_t count, size_t first)
{
    for (size_t at = 0; at < count; ++at)
    {
        const size_t index = first + at;
        ParticleRecord& record = records[at];
        for (int axis = 0; axis < 3; ++axis)
        {
            record.position[axis] = particles.position[axis][index];
            record.velocity[axis] = particles.velocity[axis][index];
            record.animatedVelocity[axis] = particles.animatedVelocity[axis][index];
            record.emitterVelocity[axis] = particles.usesEmitterVelocity ? particles.emitterVelocity[axis][index] : 0.0f;
            record.rotationAxis[axis] = particles.usesRotationAxis ? particles.rotationAxis[axis][index] : (axis == 2 ? 1.0f : 0.0f);
            const bool planar = axis < 2;
            record.rotation[axis] = !planar || particles.usesRotation3D ? particles.rotation[axis][index] : 0.0f;
            if (particles.usesAngularVelocity)
                record.angularVelocity[axis] = !planar || particles.usesRotation3D ? particles.angularVelocity[axis][index] : 0.0f;
            record.startSize[axis] = particles.startSize[axis == 0 || !particles.usesSize3D ? 0 : axis][index];
        }
        record.color = particles.color[index];
        record.seed = particles.seed[index];
        record.startLifetime = 1.0f / particles.invStartLifetime[index];
        record.remainingLifetime = record.startLifetime * (1.0f - particles.agePercent[index] * 0.01f);
        for (uint32_t accumulator = 0; accumulator < 2; ++accumulator)
            record.emitAccumulator[accumulator] = accumulator < particles.emitAccumulatorCount ? particles.emitAccumulator[accumulator][index] : 0.0f;
    }
}

void ParticleSystem::SortCollisionEvents(dynamic_array<ParticleCollisionEvent>& events)
{
    std::stable_sort(events.begin(), events.end(),
        [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) { return a.receiverId < b.receiverId; });
}

void ParticleSystem::SendCollisionMessages(const dynamic_array<ParticleCollisionEvent>& events)
{
    GameObject* own = GetGameObjectPtr();
    if (own == nullptr)
        return;
    int32_t lastSent = 0;
    for (const ParticleCollisionEvent& event : events)
    {
        if (event.receiverId == lastSent)
            continue;
        // A collider destroyed since the update, or one without a game object, gets nothing.
        Object* object = Object::IDToPointer(event.receiverId);
        Component* collider = object != nullptr && object->IsDerivedFrom(&Component::s_TypeRecord) ? static_cast<Component*>(object) : nullptr;
        GameObject* other = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
        if (other == nullptr)
            continue;
        MessageData toSystem;
        toSystem.SetData(other, &GameObject::s_TypeRecord);
        own->SendMessageAny(kParticleCollision, toSystem);
        MessageData toCollider;
        toCollider.SetData(own, &GameObject::s_TypeRecord);
        other->SendMessageAny(kParticleCollision, toCollider);
        lastSent = event.receiverId;
    }
}

void ParticleSystem::SendTriggerMessage()
{
    MessageData data;
    SendMessage(kParticleTrigger, data);
    // A handler may have aged particles past their end: they die at the next update.
    ParticleFloats& age = m_Particles->agePercent;
    const float oldest = std::nextafter(100.0f, 200.0f);
    const size_t count = std::min((m_Particles->Count() + 3) / 4 * 4, age.capacity());
    for (size_t index = 0; index < count; ++index)
        age.data()[index] = std::min(age.data()[index], oldest);
}

void ParticleSystem::DeliverEvents()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || (gameObject->GetActivationState() & (kDeactivatingWalk | kDeactivatingComponents)) != 0)
        return;
    struct RestrictionScope
    {
        RestrictionScope() : previous(SetCallbackRestrictions(GetCallbackRestrictions() | 1u)) {}
        ~RestrictionScope() { SetCallbackRestrictions(previous); }
        uint32_t previous;
    } restrictions;
    ParticleArrays& particles = *m_Particles;
    if (m_Modules->collision.enabled && m_Modules->collision.collisionMessages)
    {
        SortCollisionEvents(particles.collisionEvents);
        SendCollisionMessages(particles.collisionEvents);
    }
    if (m_Modules->trigger.enabled)
        SendTriggerMessage();
}
