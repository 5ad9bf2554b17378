/*
 * Adds new particles to a system and drives the time loop that simulates the old ones. AdvanceTime
 * cuts the accumulated time into steps; each simulates the live particles, then asks the emission
 * module for a count and passes it to EmitParticles. There AddParticles opens room at a 4-aligned
 * start, the new particles get start values, CatchUp ages and moves them by the time they have
 * lived, the dead are removed and the gap is closed. The state carries pending time, playback time
 * and start delay from call to call.
 */
#include "Runtime/ParticleSystem/Update/ParticleEmission.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Random/Rand4.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleProcedural.h"
#include "Runtime/ParticleSystem/Update/ParticleSimulationStep.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdate.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/Update/ParticleUpdateTiming.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}
}

void ApplyStartSpeedAndInheritVelocity(ParticleSystemModules& modules, ParticleArrays& particles, size_t first, const Vector3f& emitterVelocity, float t,
    bool worldSpace, bool applyStartSpeed)
{
    InheritVelocityModule& inherit = modules.inheritVelocity;
    const bool inheritAtBirth = worldSpace && inherit.enabled && inherit.m_Mode == 0;
    // A multiplier that doesn't use the max curve is applied once, as velocity added at birth.
    // Otherwise nothing is added here; the emitter velocity is stored per particle instead,
    // provided that array is enabled.
    const bool inheritOverLifetime = inheritAtBirth && inherit.m_Curve.UsesMaxCurve();
    for (size_t index = first; index < particles.Count(); ++index)
    {
        const float speed = applyStartSpeed ? EvaluateMinMaxCurve(modules.initial.startSpeed, t, ParticleSeedRandom(particles.seed[index], kStartSpeedSalt)) : 1.0f;
        const float multiplier = inheritAtBirth && !inheritOverLifetime
            ? EvaluateMinMaxCurve(inherit.m_Curve, t, ParticleSeedRandom(particles.seed[index], kInheritVelocitySalt)) : 0.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            particles.velocity[axis][index] = particles.velocity[axis][index] * speed + emitterVelocity[axis] * multiplier;
            if (inheritOverLifetime && particles.usesEmitterVelocity)
                particles.emitterVelocity[axis][index] = emitterVelocity[axis];
        }
    }
}

namespace
{
// Advances each new particle by the part of the step it has lived, moving it back along the
// emitter's own motion since its birth.
void CatchUp(float spacing, float carry, ParticleArrays& particles, size_t first, const Vector3f& emitterVelocity, float emissionStep,
    float extraCatchUp, size_t rateCount)
{
    for (size_t index = first; index < particles.Count(); ++index)
    {
        const float birth = BirthFraction(spacing, carry, index - first, rateCount);
        const float lived = emissionStep * birth;
        // Age is a percentage of the lifetime: 0.0125 s lived of 0.05 s adds 25.
        particles.agePercent[index] += lived * 100.0f * particles.invStartLifetime[index];
        // The way back covers the further pending steps as well as the part lived: a step of 0.1,
        // one further step and a birth fraction of 0.5 give 0.15 s of emitter motion.
        const float correction = emissionStep * (extraCatchUp + birth);
        for (int axis = 0; axis < 3; ++axis)
        {
            particles.position[axis][index] += (particles.velocity[axis][index] + particles.animatedVelocity[axis][index]) * lived
                - emitterVelocity[axis] * correction;
        }
        if (!particles.usesAngularVelocity)
            continue;
        for (int axis = particles.usesRotation3D ? 0 : 2; axis < 3; ++axis)
            particles.rotation[axis][index] += particles.angularVelocity[axis][index] * lived;
    }
}

// The new particles' births over the part of the step each has lived, a group of four at a time.
void EmitBirthsOfFirstStep(const ParticleEmitContext& system, ParticleArrays& particles, size_t first, float emissionStep, size_t rateCount)
{
    const size_t end = particles.Count();
    for (size_t group = first; group < end; group += 4)
    {
        Float4 lived;
        // Indexed from the batch start, because rate and burst lanes can share a group: with
        // rateCount 2 the first group has two of each.
        for (size_t lane = 0; lane < 4; ++lane)
            lived[lane] = emissionStep * BirthFraction(system.state.emission.spacing, system.state.emission.carry, group + lane - first, rateCount);
        system.modules.sub.UpdateBirthEmission(*system.job, particles, group, std::min(group + 4, end), lived);
    }
}
}

size_t AddParticles(ParticleArrays& particles, uint64_t maxParticles, size_t& requested, size_t& start)
{
    const size_t live = particles.Count();
    start = live;
    // Nothing is resized here, so the returned start may lie past the live count; callers must
    // check requested before using it.
    if (live >= maxParticles)
    {
        requested = 0;
        return RoundUp(live, 4);
    }
    // The room left, not live + requested: a saturated request would wrap.
    requested = size_t(std::min<uint64_t>(requested, maxParticles - live));
    // Live 995 with 5 to add gives start 996, size 1004 and capacity 1024. Until CompactAfterEmit
    // runs, the count also takes in the gap at 995 and the padding after 1000.
    const size_t alignedStart = RoundUp(live, 4);
    const size_t size = RoundUp(alignedStart + requested, 4);
    particles.Reserve(RoundUp(size, 32));
    particles.Resize(size);
    return alignedStart;
}

float BirthFraction(float interval, float fraction, size_t index, size_t rateCount)
{
    // Interval 0.25 and fraction 0.5 give 0.125 for index 0 and 0.375 for index 1, so later rate
    // particles have lived longer. The clamp also keeps a particle from living longer than the
    // step.
    const float birth = index < rateCount ? interval * (fraction + float(index)) : 0.0f;
    return std::clamp(birth, 0.000001f, 1.0f);
}

size_t EmitParticles(const ParticleEmitContext& system, ParticleArrays& particles, size_t rateCount, size_t totalCount,
    float playbackTime, float emissionStep, float extraCatchUp)
{
    if (totalCount == 0)
        return 0;
    size_t added = totalCount;
    size_t start = 0;
    // A negative maximum becomes 0 first; cast straight to unsigned it would turn into a huge
    // limit.
    const size_t first = AddParticles(particles, uint64_t(std::max(system.modules.initial.maxNumParticles, 0)), added, start);
    if (added == 0)
        return 0;
    const ParentEventEmission* event = system.parentEvent;
    const float t = event != nullptr ? event->normalizedTime : playbackTime / system.settings.lengthInSec;
    // A parent event's batch inherits the parent's velocity whatever the child's space.
    const bool worldSpace = event != nullptr || system.settings.moveWithTransform == kSimulationSpaceWorld;
    // Without a parent event this is zero outside world space, which switches off both the
    // inherited velocity and the emitter correction in CatchUp.
    const Vector3f emitterVelocity = event != nullptr ? event->emitterVelocity : worldSpace ? system.state.emitterVelocity : Vector3f::zero;
    const Matrix4x4f& matrix = event != nullptr ? event->emitter
        : system.settings.moveWithTransform != kSimulationSpaceLocal ? system.state.m_EmitterToSimulation : Matrix4x4f::identity;
    const float spacing = event != nullptr ? event->spacing : system.state.emission.spacing;
    const float carry = event != nullptr ? event->carry : system.state.emission.carry;

    system.modules.initial.InitializeParticles(particles, matrix, first, particles.Count(), t);
    if (system.modules.shape.enabled)
    {
        const ShapeEmitArguments shape{system.settings, system.state, {spacing, carry}, matrix, first, true, added};
        system.modules.shape.Emit(particles, shape);
    }
    if (system.modules.lights.enabled)
        system.modules.lights.SelectParticles(particles, first, added);
    // Multiplies the velocity already present, so it follows initialization and shape. CatchUp in
    // turn needs velocity, animated velocity and spin to be set, and UpdateSizes runs on the ages
    // it has advanced.
    ApplyStartSpeedAndInheritVelocity(system.modules, particles, first, emitterVelocity, t, worldSpace);
    const VelocityModuleStep velocity { system.settings, system.state, emissionStep, true, rateCount };
    UpdateRotationModules(system.modules, particles, first, particles.Count(), &velocity);
    CatchUp(spacing, carry, particles, first, emitterVelocity, emissionStep, extraCatchUp, rateCount);
    UpdateSizes(system.modules, particles, first, particles.Count());
    // Comes before the dead are removed, so a particle that dies within this step still takes part
    // for the time it lived.
    if (system.job != nullptr && system.modules.sub.enabled)
        EmitBirthsOfFirstStep(system, particles, first, emissionStep, rateCount);

    // Counts only the particles added, not the padding. After a kill the index stays, so that the
    // particle now in that slot is tested too.
    size_t count = first + added;
    for (size_t index = first; index < count;)
    {
        if (particles.agePercent[index] > 100.0f)
        {
            KillParticle(particles, index, count);
            --added;
            continue;
        }
        ++index;
    }
    // A step near zero would keep the loop below running almost without end. Time left under one
    // step is dropped: 0.25 with a step of 0.1 runs two steps.
    if (event != nullptr && event->catchUpStep > 0.0001f)
    {
        // Only the new particles advance; those that die leave the batch.
        particles.Resize(first + added);
        const float normalizedPlayback = system.state.playbackTime / system.settings.lengthInSec;
        for (float left = event->catchUpTime; left >= event->catchUpStep && added > 0; left -= event->catchUpStep)
            SimulateStep(system.modules, normalizedPlayback, event->gravity, particles, first, &added, event->catchUpStep, event->childJob);
    }
    // Needed even when no new particle survived, since the count still includes the gap.
    particles.CompactAfterEmit(first, start, added);
    return added;
}

void AdvanceTime(ParticleSystemModules& modules, const ParticleSystemMainSettings& settings, ParticleSystemState& state,
    ParticleArrays& particles, float stepLimit, bool fixedSteps, const Vector3f& gravity, bool procedural,
    const ParticleSystemUpdateJobData* job)
{
    const float duration = settings.lengthInSec;
    const float startPlayback = state.playbackTime;
    float& pending = state.accumulatedTime;
    auto stepDue = [&] { return fixedSteps ? pending >= stepLimit : pending >= 0.000001f; };
    float step = stepLimit;
    while (stepDue())
    {
        step = ParticleUpdateTiming::NextStepLength(pending, step, duration, stepLimit);
        const float windowStart = state.playbackTime + (step >= duration ? 0.000001f : 0.0f);
        // Time inside the start delay doesn't advance playback: delay 0.5 and step 1 advance it by
        // 0.5. The delay itself is reduced further down, after this line has used it.
        if (state.m_StartDelay < step)
            state.AdvancePlaybackTime(settings, step - state.m_StartDelay);
        // Checked before emission, so the step that reaches the duration emits nothing.
        if (!settings.looping && state.playbackTime >= duration && !state.m_StopEmitting)
        {
            // The end of a non-looping duration: emission stops, the particles live on, and the
            // next Play starts over.
            if (job != nullptr)
                job->system->StopAndFinish(true);
            else
                state.m_StopEmitting = true;
        }
        if (procedural)
        {
            for (ProceduralEmissionRecord& record : state.steps)
                record.age += step;
        }
        else
        {
            if (modules.shape.enabled)
                modules.shape.UpdateSpeedAccumulators(settings, state, step);
            // Spherical wind zones are tested against the bounds of this step's particles.
            if (modules.externalForces.enabled)
                UpdateBounds(modules, settings.moveWithTransform == kSimulationSpaceWorld, state, particles);
            // Runs before emission, so newborns get no full step, only the part CatchUp gives
            // them; the birth emission after it likewise covers just the older particles.
            SimulateStep(modules, state.playbackTime / duration, gravity, particles, 0, nullptr, step, job);
            if (job != nullptr && modules.sub.enabled)
                modules.sub.UpdateBirthEmission(*job, particles, 0, particles.Count(), SplatFloat4(step));
        }
        float emissionTime = step;
        // Tests the playback time from before the loop, so later steps of this call go on
        // consuming the delay even once playback has left 0.
        if (startPlayback == 0.0f)
            ParticleUpdateTiming::ConsumeStartDelay(state.m_StartDelay, emissionTime);
        if (!state.m_StopEmitting && emissionTime > 0.0f && modules.emission.enabled)
        {
            uint64_t rateCount = 0;
            const size_t total = size_t(modules.emission.AccumulateOverTime(state.emission, rateCount, windowStart, state.playbackTime, duration));
            // The pending time still includes the current step, hence the - 1: 0.3 pending with a
            // step of 0.1 passes 2 further steps. Subtracting the step before this would make that
            // count one too low.
            if (procedural)
                AppendEmissionRecord(modules, state, rateCount, total, state.playbackTime, emissionTime);
            else
                EmitParticles({modules, settings, state, job}, particles, rateCount, total, state.playbackTime, emissionTime, std::max(pending / step - 1.0f, 0.0f));
        }
        pending -= step;
    }
}
