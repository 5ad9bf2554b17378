/*
 * Spawns particles in a child system when a particle of a parent system has an event such as birth
 * or death. The trigger function works out the parent particle's world place and motion, counts
 * what the child's emission module owes, and describes the event in one record. Inherited colour,
 * size, rotation, lifetime and seed travel separately, through the child's own initial module,
 * which is filled just before the batches are emitted and reset right after. Events other than
 * birth go through a loop over the entries registered for that kind, each with a fresh
 * accumulator.
 */
#include "Runtime/ParticleSystem/ParticleSubEmitterEmission.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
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
    // Colour and size both need the evaluated particle, so one record is copied for the two of
    // them, and none when neither is inherited.
    if (properties & (kSubEmitterInheritColor | kSubEmitterInheritSize))
    {
        const ParticleRecord record = CopyParticleRecord(parent, index);
        if (properties & kSubEmitterInheritColor)
        {
            const uint32_t color = EvaluateCurrentColor(parentModules, record);
            // Channel 0 takes the lowest byte: 0x40302010 gives the multipliers 0x10, 0x20, 0x30,
            // 0x40.
            for (int channel = 0; channel < 4; ++channel)
                overrides.colorMultiplier[channel] = uint8_t(color >> (8 * channel));
        }
        if (properties & kSubEmitterInheritSize)
            overrides.sizeMultiplier = EvaluateCurrentSize(parentModules, record, parent.usesSize3D);
    }
    if (properties & kSubEmitterInheritRotation)
    {
        // Without 3D rotation only the z angle is inherited, and x and y stay zero.
        overrides.rotationOffset = Vector3f(0.0f, 0.0f, parent.rotation[2][index]);
        if (parent.usesRotation3D)
            overrides.rotationOffset = ParticleVector(parent.rotation, index);
        if (parent.usesRotationAxis)
            overrides.rotationAxis = ParticleVector(parent.rotationAxis, index);
    }
    if (properties & kSubEmitterInheritLifetime)
        overrides.lifetimeMultiplier = lifetime;
}

// The emitter of a batch for a parent event: at the parent's world place, looking along its
// motion (up as reference for motion along z, z otherwise; no turn for a parent at rest), turned
// by the child's local rotation, in the child's simulation space and scaled as the child's
// emitter. `velocity` is brought into that space too.
Matrix4x4f ParentEventEmitter(ParticleSystem& child, const Vector3f& position, Vector3f& velocity)
{
    const ParticleSystemState& state = child.GetState();
    const float speed = Magnitude(velocity);
    // A speed of 0.00001 or less counts as rest; the zero direction avoids dividing by almost
    // nothing.
    const Vector3f direction = speed > 0.00001f ? velocity / speed : Vector3f::zero;
    const float alongZ = std::fabs(direction.z);
    // The reference is a blend by |z|, not a switch: motion along z gives (0, 1, 0), motion across
    // it (0, 0, 1), and |z| = 0.6 gives (0, 0.6, 0.4).
    const Vector3f reference = Vector3f(0.0f, 1.0f, 0.0f) * alongZ + Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - alongZ);
    Quaternionf look = Quaternionf::identity;
    // When no rotation can be built from the two vectors, the emitter keeps the identity turn.
    if (!LookRotationToQuaternion(direction, reference, &look))
        look = Quaternionf::identity;
    Matrix3x3f turn;
    QuaternionToMatrix(look, &turn);
    const Matrix3x3f& local = state.m_LocalRotationMatrix;
    Matrix4x4f emitter = Matrix4x4f::identity;
    // The product is look times local, so the child's local rotation applies first and the turn
    // along the motion second. The fourth column takes the world position.
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += turn.Get(row, k) * local.Get(k, column);
            emitter.Get(row, column) = sum;
        }
        emitter.Get(row, 3) = position[row];
    }
    // Up to here everything is in world space, which a world-space child uses as it is. The
    // velocity is copied first because the result is written back over it.
    if (child.GetMainSettings().moveWithTransform != kSimulationSpaceWorld)
    {
        Matrix4x4f inSimulation;
        MultiplyMatrices4x4(state.m_WorldToSimulation, emitter, &inSimulation);
        emitter = inSimulation;
        const Vector3f world = velocity;
        TransformDirectionsStrided(state.m_WorldToSimulation, &world, 0, &velocity, 0, 1);
    }
    emitter.Scale(state.m_EmitterScale);
    return emitter;
}

// The catch-up step of a batch: the fixed timestep, longer for long catch-ups as in the update.
float ParentEventCatchUpStep(float fixedTimestep, float catchUpTime, float duration)
{
    // The duration caps the longer steps. With a fixed step of 0.02, a catch-up of 6 gives 0.2,
    // and one of 12 with a duration of 0.5 gives 0.5. A catch-up of exactly 5 keeps the fixed
    // step.
    float step = fixedTimestep;
    if (catchUpTime > 10.0f)
        step = step > 1.0f ? step : std::min(duration, 1.0f);
    else if (catchUpTime > 5.0f)
        step = step > 0.2f ? step : std::min(duration, 0.2f);
    return step;
}

// One batch into the child for a parent event, its start values at the event's normalized time.
size_t EmitFromParentEvent(ParticleSystem& child, const ParentEventEmission& event, const EmissionAccumulator& timing, size_t rateCount,
    size_t totalCount, float window)
{
    if (totalCount == 0)
        return 0;
    // Copied so that the distance and time batches can share one event yet carry their own spacing
    // and carry. The context only points to the copy, which must outlive the EmitParticles call.
    ParentEventEmission batch = event;
    batch.spacing = timing.spacing;
    batch.carry = timing.carry;
    const ParticleSystemState& state = child.GetState();
    const ParticleEmitContext context { child.GetModules(), child.GetMainSettings(), state, nullptr, &batch };
    return EmitParticles(context, child.GetParticles(), rateCount, totalCount, state.playbackTime, window, 0.0f);
}
}

// Returns how many particles were emitted. `kind`, `entryIndex` and `parentIndex` must be valid
// and the entry's system must not be null. For births the accumulator is advanced, even if the
// catch-up test below then drops the particles, so the caller has to keep it between steps.
size_t TriggerSubEmitter(EmissionAccumulator& accumulator, const ParticleSystemUpdateJobData& parent, ParticleArrays& particles,
    int32_t kind, size_t entryIndex, size_t parentIndex, float start, float end, float normalizedTime, float duration)
{
    const ParticleSubEmitterEntry& entry = parent.subEmittersByType[kind][entryIndex];
    ParticleSystem& child = *entry.system;
    Vector3f position = ParticleVector(particles.position, parentIndex);
    // The animated velocity is added so that direction and distance follow the whole motion, not
    // just the simulated part.
    Vector3f velocity = ParticleVector(particles.velocity, parentIndex) + ParticleVector(particles.animatedVelocity, parentIndex);
    if (parent.mainSettings->moveWithTransform != kSimulationSpaceWorld)
    {
        const Vector3f local = position, localVelocity = velocity;
        TransformPointsStrided(parent.state->m_EmitterMatrix, &local, 0, &position, 0, 1);
        TransformDirectionsStrided(parent.state->m_EmitterMatrix, &localVelocity, 0, &velocity, 0, 1);
    }

    EmissionModule& emission = child.GetModules().emission;
    // The distance count's batch keeps the timing it was counted with.
    EmissionAccumulator distanceTiming = accumulator;
    uint64_t distanceCount = 0;
    uint64_t rateCount = 0;
    int64_t total = 0;
    if (kind == kSubEmitterBirth)
    {
        distanceCount = emission.AccumulateOverDistance(accumulator, velocity, end, end - start, duration);
        // Both counts go through the same accumulator, so the copy has to be taken between the two
        // calls.
        distanceTiming = accumulator;
        total = emission.AccumulateOverTime(accumulator, rateCount, start, end, duration);
    }
    else if (emission.m_BurstCount >= 1)
    {
        // Only the first burst is used, with its curve read at the event's normalized time; a
        // negative count becomes zero.
        total = std::max(EmissionModule::EvaluateBurstCount(accumulator, emission.bursts[0].countCurve, normalizedTime), 0);
    }
    if (distanceCount == 0 && total == 0)
        return 0;

    // Children of a parent that will be gone before they could live are not made.
    ParticleSystemModules& childModules = child.GetModules();
    const float catchUpTime = parent.state->accumulatedTime;
    // With 2 seconds to catch up and a start lifetime of 1.5 nothing is emitted; equal values also
    // emit nothing. The test applies only while playing.
    if (IsPlaying() && catchUpTime >= childModules.initial.startLifetime.scalar)
        return 0;
    // Stays null when the child is not among the parent's sub-emitter jobs; timestep and gravity
    // then come from the parent.
    const ParticleSystemUpdateJobData* childJob = nullptr;
    for (const ParticleSubEmitterJob& sub : parent.subEmitters)
    {
        if (sub.system == &child)
            childJob = sub.job;
    }
    ParentEventEmission event;
    event.emitterVelocity = velocity;
    // The velocity must be stored before this call, which converts it in place to the child's
    // simulation space.
    event.emitter = ParentEventEmitter(child, position, event.emitterVelocity);
    // Placeholders: EmitFromParentEvent sets both from the timing of each batch.
    event.spacing = 0.0f;
    event.carry = 0.0f;
    event.normalizedTime = normalizedTime;
    event.catchUpTime = catchUpTime;
    const float fixedTimestep = childJob != nullptr ? childJob->fixedTimestep : parent.fixedTimestep;
    event.catchUpStep = ParentEventCatchUpStep(fixedTimestep, catchUpTime, child.GetMainSettings().lengthInSec);
    // Without a child job, the parent's gravity is used only if the child's gravity modifier is
    // non-zero.
    Vector3f gravity = childJob != nullptr ? childJob->gravity : childModules.initial.gravityModifier.scalar != 0.0f ? parent.gravity : Vector3f::zero;
    if (child.GetMainSettings().moveWithTransform != kSimulationSpaceWorld)
    {
        const Vector3f world = gravity;
        TransformDirectionsStrided(child.GetState().m_WorldToSimulation, &world, 0, &gravity, 0, 1);
    }
    event.gravity = gravity;
    event.childJob = childJob;

    InitialModule& initial = childModules.initial;
    // This writes into the child's shared module, so no return may come between here and the reset
    // below, or later emissions of the child would inherit from this parent.
    InheritProperties(initial.overrides, entry.properties, parent.system->GetModules(), particles, parentIndex, end);
    initial.inheritedSeed = particles.seed[parentIndex];
    const float window = end - start;
    // The distance batch consists entirely of rate particles, while the second may mix rate and
    // burst ones. For a burst of 5 the first batch is empty and the second gets 0 rate particles
    // out of 5.
    size_t emitted = EmitFromParentEvent(child, event, distanceTiming, size_t(distanceCount), size_t(distanceCount), window);
    emitted += EmitFromParentEvent(child, event, accumulator, size_t(rateCount), size_t(total), window);
    // The neutral record: later emissions are the child's own.
    initial.overrides = ParticleEmissionOverrides();
    initial.inheritedSeed = 0;
    return emitted;
}

void EmitEventSubEmitters(const ParticleSystemUpdateJobData& parent, ParticleArrays& particles, int32_t kind, size_t parentIndex, float end,
    float normalizedTime)
{
    const size_t count = parent.subEmittersByType[kind].size();
    for (size_t entry = 0; entry < count; ++entry)
    {
        EmissionAccumulator accumulator;
        // The seed combines the system's random state with the particle's own seed, so it differs
        // between particles but is the same for each entry of one particle.
        accumulator.Reset(parent.state->m_Random.x + particles.seed[parentIndex]);
        TriggerSubEmitter(accumulator, parent, particles, kind, entry, parentIndex, 0.0f, end, normalizedTime, 0.0f);
    }
}

// Must run while the dead particle still holds its slot, since KillParticle moves the last
// particle into it. Normalized time 1 reads the burst count at the end of its curve, and the
// window is zero long.
void TriggerDeathSubEmitters(const ParticleSystemUpdateJobData& parent, ParticleArrays& particles, size_t parentIndex)
{
    EmitEventSubEmitters(parent, particles, kSubEmitterDeath, parentIndex, 0.0f, 1.0f);
}
