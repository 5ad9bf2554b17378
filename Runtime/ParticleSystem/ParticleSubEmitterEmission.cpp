#include "Runtime/ParticleSystem/ParticleSubEmitterEmission.h"

#include <algorithm>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleEmission.h"
#include "Runtime/ParticleSystem/Update/ParticleRecord.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
Vector3f ParticleVector(const ParticleFloats* axes, size_t index)
{
    return Vector3f(axes[0][index], axes[1][index], axes[2][index]);
}

// The parent particle's current colour and size are those after its system's colour and size
// modules.
void InheritProperties(ParticleEmissionOverrides& overrides, int32_t properties, ParticleSystemModules& parentModules, const ParticleArrays& parent,
    size_t index, float lifetime)
{
    if (properties & (kSubEmitterInheritColor | kSubEmitterInheritSize))
    {
        const ParticleRecord record = CopyParticleRecord(parent, index);
        if (properties & kSubEmitterInheritColor)
        {
            const uint32_t color = EvaluateCurrentColor(parentModules, record);
            for (int channel = 0; channel < 4; ++channel)
                overrides.colorMultiplier[channel] = uint8_t(color >> (8 * channel));
        }
        if (properties & kSubEmitterInheritSize)
            overrides.sizeMultiplier = EvaluateCurrentSize(parentModules, record, parent.usesSize3D);
    }
    if (properties & kSubEmitterInheritRotation)
    {
        overrides.rotationOffset = Vector3f(0.0f, 0.0f, parent.rotation[2][index]);
        if (parent.usesRotation3D)
            overrides.rotationOffset = ParticleVector(parent.rotation, index);
        if (parent.usesRotationAxis)
            overrides.rotationAxis = ParticleVector(parent.rotationAxis, index);
    }
    if (properties & kSubEmitterInheritLifetime)
        overrides.lifetimeMultiplier = lifetime;
}

// One batch into the child from its emitter, then moved to `worldPosition`.
size_t EmitAt(ParticleSystem& child, const Vector3f& worldPosition, size_t rateCount, size_t totalCount, float window)
{
    if (totalCount == 0)
        return 0;
    const ParticleSystemMainSettings& settings = child.GetMainSettings();
    const ParticleSystemState& state = child.GetState();
    ParticleArrays& particles = child.GetParticles();
    const size_t emitted = EmitParticles({ child.GetModules(), settings, state }, particles, rateCount, totalCount, state.playbackTime, window, 0.0f);
    Vector3f target = worldPosition;
    Vector3f origin = Vector3f::zero;
    if (settings.moveWithTransform != kSimulationSpaceWorld)
        TransformPointsStrided(state.m_WorldToSimulation, &worldPosition, 0, &target, 0, 1);
    if (settings.moveWithTransform != kSimulationSpaceLocal)
        origin = Vector3f(state.m_EmitterToSimulation.Get(0, 3), state.m_EmitterToSimulation.Get(1, 3), state.m_EmitterToSimulation.Get(2, 3));
    const Vector3f offset = target - origin;
    for (size_t index = particles.Count() - emitted; index < particles.Count(); ++index)
    {
        for (int axis = 0; axis < 3; ++axis)
            particles.position[axis][index] += offset[axis];
    }
    return emitted;
}
}

size_t TriggerSubEmitter(EmissionAccumulator& accumulator, const ParticleSystemUpdateJobData& parent, ParticleArrays& particles,
    int32_t kind, size_t entryIndex, size_t parentIndex, float start, float end, float normalizedTime, float duration)
{
    const ParticleSubEmitterEntry& entry = parent.subEmittersByType[kind][entryIndex];
    ParticleSystem& child = *entry.system;
    Vector3f position = ParticleVector(particles.position, parentIndex);
    Vector3f velocity = ParticleVector(particles.velocity, parentIndex) + ParticleVector(particles.animatedVelocity, parentIndex);
    if (parent.mainSettings->moveWithTransform != kSimulationSpaceWorld)
    {
        const Vector3f local = position, localVelocity = velocity;
        TransformPointsStrided(parent.state->m_EmitterMatrix, &local, 0, &position, 0, 1);
        TransformDirectionsStrided(parent.state->m_EmitterMatrix, &localVelocity, 0, &velocity, 0, 1);
    }

    EmissionModule& emission = child.GetModules().emission;
    uint64_t distanceCount = 0;
    uint64_t rateCount = 0;
    int64_t total = 0;
    if (kind == kSubEmitterBirth)
    {
        distanceCount = emission.AccumulateOverDistance(accumulator, velocity, end, end - start, duration);
        total = emission.AccumulateOverTime(accumulator, rateCount, start, end, duration);
    }
    else if (emission.m_BurstCount >= 1)
    {
        total = std::max(EmissionModule::EvaluateBurstCount(accumulator, emission.bursts[0].countCurve, normalizedTime), 0);
    }
    if (distanceCount == 0 && total == 0)
        return 0;

    InitialModule& initial = child.GetModules().initial;
    InheritProperties(initial.overrides, entry.properties, parent.system->GetModules(), particles, parentIndex, end);
    const float window = end - start;
    size_t emitted = EmitAt(child, position, size_t(distanceCount), size_t(distanceCount), window);
    emitted += EmitAt(child, position, size_t(rateCount), size_t(total), window);
    initial.overrides = ParticleEmissionOverrides();
    return emitted;
}

void EmitEventSubEmitters(const ParticleSystemUpdateJobData& parent, ParticleArrays& particles, int32_t kind, size_t parentIndex, float end,
    float normalizedTime)
{
    const size_t count = parent.subEmittersByType[kind].size();
    for (size_t entry = 0; entry < count; ++entry)
    {
        EmissionAccumulator accumulator;
        accumulator.Reset(parent.state->m_Random.x + particles.seed[parentIndex]);
        TriggerSubEmitter(accumulator, parent, particles, kind, entry, parentIndex, 0.0f, end, normalizedTime, 0.0f);
    }
}

void TriggerDeathSubEmitters(const ParticleSystemUpdateJobData& parent, ParticleArrays& particles, size_t parentIndex)
{
    EmitEventSubEmitters(parent, particles, kSubEmitterDeath, parentIndex, 0.0f, 1.0f);
}
