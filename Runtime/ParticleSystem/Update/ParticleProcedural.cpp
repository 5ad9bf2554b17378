/*
 * Replaces step-by-step simulation by a list of emission records from which the particles are
 * rebuilt directly at their current age. IsProceduralCapable decides whether a system qualifies,
 * AppendEmissionRecord adds to state.steps as time is played, and UpdateProcedural turns those
 * records into particles, dropping the records that have died out. The records are the lasting
 * state here: the particle arrays are refilled from them on each rebuild.
 */
#include "Runtime/ParticleSystem/Update/ParticleProcedural.h"

#include <algorithm>
#include <cmath>

#include "Runtime/ParticleSystem/Parameters/CurveSegmentCache.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleEmission.h"
#include "Runtime/ParticleSystem/Update/ParticleSimulationStep.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// Shapes whose "arc", or for the edge "radius", must be spread at random to be rebuilt.
constexpr int32_t kArcShapes[] = { 4, 8, 10, 17 };
constexpr int32_t kEdgeShape = 12;

// A disabled shape places nothing and never stands in the way. Modes other than random are refused
// for the arc shapes and the edge, while the remaining shapes pass whatever their modes are.
bool ShapeAllowsProcedural(const ShapeModule& shape)
{
    if (!shape.enabled)
        return true;
    if (std::find(std::begin(kArcShapes), std::end(kArcShapes), shape.type) != std::end(kArcShapes))
        return shape.arc.mode == kShapeParameterModeRandom;
    if (shape.type == kEdgeShape)
        return shape.radius.mode == kShapeParameterModeRandom;
    return true;
}

// A record counts in full until UpdateProcedural drops it, even when some of its particles have
// already died.
size_t RecordedCount(const ParticleSystemState& state)
{
    size_t count = 0;
    for (const ProceduralEmissionRecord& record : state.steps)
        count += size_t(record.count);
    return count;
}
}

bool CurveAllowsProcedural(MinMaxCurve& curve)
{
    switch (curve.GetMode())
    {
        case kMinMaxCurveScalar:
        case kMinMaxCurveTwoScalars:
            return true;
        // Two curves need both to be supported: the minimum is tested here, then the fall-through
        // tests the maximum, which is also the one a single curve uses.
        case kMinMaxCurveTwoCurves:
            if (CurveSegmentCache::GetSupport(curve.GetMinCurve()) != kCurveSegmentCacheSupported)
                return false;
            [[fallthrough]];
        default:
            return CurveSegmentCache::GetSupport(curve.GetMaxCurve()) == kCurveSegmentCacheSupported;
    }
}

bool IsProceduralCapable(ParticleSystemModules& modules, const ParticleSystemMainSettings& settings)
{
    if (settings.moveWithTransform != kSimulationSpaceLocal || settings.stopAction != kStopActionNone)
        return false;
    if (modules.emission.rateOverDistance.scalar != 0.0f)
        return false;
    // These depend on what happens during each step, which the records do not keep. Sub-emitters
    // are an example: UpdateProcedural removes dead particles through KillParticle directly,
    // without triggering death events.
    if (modules.externalForces.enabled || modules.clampVelocity.enabled || modules.rotationBySpeed.enabled || modules.collision.enabled
        || modules.trigger.enabled || modules.sub.enabled || modules.noise.enabled)
        return false;
    if (modules.trail.enabled && modules.trail.mode == 0)
        return false;
    // The rebuild uses gravityModifier.scalar in 0.5 * pull * age * age, which holds only for a
    // constant pull. With an infinite lifetime the age percentage would stay at 0, so the record
    // would never be dropped.
    if (modules.initial.gravityModifier.GetMode() != kMinMaxCurveScalar || std::isinf(modules.initial.startLifetime.scalar))
        return false;
    if (!ShapeAllowsProcedural(modules.shape))
        return false;
    RotationModule& rotation = modules.rotation;
    if (rotation.enabled && (!CurveAllowsProcedural(rotation.curve) || (rotation.separateAxes && !(CurveAllowsProcedural(rotation.x) && CurveAllowsProcedural(rotation.y)))))
        return false;
    VelocityModule& velocity = modules.velocity;
    if (velocity.enabled
        && (!CurveAllowsProcedural(velocity.x) || !CurveAllowsProcedural(velocity.y) || !CurveAllowsProcedural(velocity.z) || velocity.orbitalX.scalar != 0.0f
            || velocity.orbitalY.scalar != 0.0f || velocity.orbitalZ.scalar != 0.0f || velocity.radial.scalar != 0.0f))
        return false;
    ForceModule& force = modules.force;
    if (force.enabled && (!CurveAllowsProcedural(force.x) || !CurveAllowsProcedural(force.y) || !CurveAllowsProcedural(force.z) || force.randomizePerFrame))
        return false;
    return true;
}

void AppendEmissionRecord(const ParticleSystemModules& modules, ParticleSystemState& state, size_t rateCount, size_t totalCount,
    float playbackTime, float emissionStep)
{
    // With a maximum of 100 and 90 recorded, a step of 30 keeps 10. If the maximum has been
    // lowered below the recorded count, the inner minimum makes the room 0 instead of letting the
    // unsigned subtraction wrap.
    const size_t recorded = RecordedCount(state);
    const size_t maximum = size_t(std::max(modules.initial.maxNumParticles, 0));
    // The room left, not recorded + total: a saturated total would wrap.
    const size_t kept = std::min(totalCount, maximum - std::min(maximum, recorded));
    if (kept == 0)
        return;
    // The record starts at age 0. Spacing is a fraction of the step, so 0.5 in a step of 0.1 s is
    // stored as 0.05 s. The rate count is stored uncut, since it only marks where rate particles
    // end; kept fits an int32_t because the maximum came from one.
    state.steps.push_back({ playbackTime, 0.0f, state.emission.carry, state.emission.spacing * emissionStep, int32_t(kept), uint64_t(rateCount) });
}

void UpdateProcedural(ParticleSystemModules& modules, const ParticleSystemMainSettings& settings, ParticleSystemState& state,
    ParticleArrays& particles, const Vector3f& gravity)
{
    // Leaves the particles as they are. The call that drops the last record has already resized
    // them to 0.
    if (state.steps.empty())
        return;
    const Vector3f pull = gravity * modules.initial.gravityModifier.scalar;
    const size_t total = RecordedCount(state);
    // Leaves at least three slots after the last particle for code that works in groups of four,
    // rounded up to 32: 29 particles reserve 32, 30 reserve 64.
    particles.Reserve((total + 3 + 31) / 32 * 32);
    particles.Resize(total);
    const Matrix4x4f& matrix = settings.moveWithTransform != kSimulationSpaceLocal ? state.m_EmitterToSimulation : Matrix4x4f::identity;
    const float duration = settings.lengthInSec;
    size_t next = 0;
    size_t kept = 0;
    for (const ProceduralEmissionRecord& record : state.steps)
    {
        const size_t first = next;
        next += size_t(record.count);
        const float t = duration > 0.0f ? record.time / duration : 0.0f;
        modules.initial.InitializeParticles(particles, matrix, first, next, t);
        if (modules.shape.enabled)
            modules.shape.Emit(particles, ShapeEmitArguments{settings, state, {}, matrix, first, true, size_t(record.count)});
        bool anyAlive = false;
        for (size_t index = first; index < next; ++index)
        {
            const float k = float(index - first);
            // Rate particles come first in a record, spread over its step; those after them were
            // born together at its end and have just record.age. With age 1, fraction 0 and
            // spacing 0.25, particles 0 to 3 of four are 1, 1.25, 1.5 and 1.75 s old.
            const float age = record.fraction + k < float(record.rateCount) ? record.age + (record.fraction + k) * record.spacing : record.age;
            particles.agePercent[index] = std::min(age * 100.0f * particles.invStartLifetime[index], kParticleMaxAgePercent);
            anyAlive = anyAlive || !(particles.agePercent[index] > 100.0f);
            const float speed = EvaluateMinMaxCurve(modules.initial.startSpeed, t, ParticleSeedRandom(particles.seed[index], kStartSpeedSalt));
            for (int axis = 0; axis < 3; ++axis)
            {
                // Until this point velocity holds the start direction; the speed is applied below,
                // together with the pull. The random value comes from the particle's seed, so
                // equal seeds give equal speeds.
                const float direction = particles.velocity[axis][index];
                particles.position[axis][index] += 0.5f * pull[axis] * age * age + age * speed * direction;
                particles.velocity[axis][index] = pull[axis] * age + speed * direction;
            }
        }
        // Ages only grow: a record whose particles have all died is not rebuilt again.
        if (anyAlive)
            state.steps[kept++] = record;
    }
    state.steps.resize_uninitialized(kept);
    // The last particle is moved into the freed slot, so the index stays put after a removal and
    // the newcomer is tested too.
    size_t count = particles.Count();
    for (size_t index = 0; index < count;)
    {
        if (particles.agePercent[index] > 100.0f)
            KillParticle(particles, index, count);
        else
            ++index;
    }
    particles.Resize(count);
    if (modules.rotation.enabled)
        modules.rotation.IntegrateAgedParticles(particles, SplatFloat4(modules.initial.randomizeRotationDirection));
    if (modules.velocity.enabled)
        modules.velocity.IntegrateProcedural(settings, state, particles);
    if (modules.force.enabled)
        modules.force.IntegrateAgedParticles(settings, state, particles);
    // Sizes come after velocity and force, so a size that depends on speed sees the finished
    // velocity.
    UpdateSizes(modules, particles, 0, count);
}
