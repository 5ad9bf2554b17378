/*
 * Runs one particle system's update: it picks the optional arrays, emits, advances the simulation
 * and leaves a bounding box for the result. UpdateSystem sets the order: the emitter's velocity is
 * measured first because emission by distance reads it, the arrays are chosen before a particle is
 * emitted or stepped, and the box comes after time has advanced. The helpers share
 * ParticleSystemState, which carries the accumulated time, emitter velocity and box, and the
 * system's ParticleArrays. The box is measured from the particles or, for procedural systems whose
 * culling is not blocked, estimated from the settings.
 */
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleEmission.h"
#include "Runtime/ParticleSystem/Update/ParticleProcedural.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/Update/ParticleUpdateTiming.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// Integer division drops the remainder, so adding multiple - 1 first lifts everything but an exact
// multiple: 33 by 32 gives 64 / 32 * 32 = 64, while 32 gives 63 / 32 * 32 = 32. Zero stays zero,
// and `multiple` must not be zero.
size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// Looks at the mode as well as the value: a curve in another mode that evaluates to 1 everywhere
// still counts as varying, which costs an array but changes no result.
bool IsConstantOne(const MinMaxCurve& curve)
{
    return curve.GetMode() == kMinMaxCurveScalar && curve.scalar == 1.0f;
}

// The start delay drawn once per play: its curve at the start with the first value of a
// generator seeded from the system's seed.
float EvaluateStartDelay(ParticleSystemMainSettings& settings)
{
    // The generator is local, so the draw advances no shared random state and an unchanged seed
    // gives the same delay again.
    RandomState random;
    random.SetSeed(uint32_t(settings.randomSeed));
    return EvaluateMinMaxCurve(settings.startDelay, 0.0f, random.GetFloat());
}

void MeasureEmitterVelocity(ParticleSystemState& state, float delta)
{
    // The negated comparison also returns for a NaN delta, and it keeps zero out of the divisions
    // below.
    if (!(delta > 0.0001f))
        return;  // too short to tell: the previous value stays
    const Vector3f position = state.EmitterPosition();
    if (state.usesRigidbody)
    {
        // The body's own motion is replaced by its physical velocity.
        const Vector3f previousOffset = state.previousRigidbodyPosition - state.m_PreviousEmitterPosition;
        const Vector3f offset = state.rigidbodyPosition - position;
        // The difference of the offsets is the emitter's move less the body's move. If both went 3
        // units it is zero and the body's velocity alone remains; an emitter swinging around its
        // body adds that extra motion.
        state.emitterVelocity = (previousOffset - offset) / delta + state.rigidbodyVelocity;
        return;
    }
    state.emitterVelocity = (position - state.m_PreviousEmitterPosition) / delta;
}

// Gravity turned into the simulation space (a direction, so only the rotation and scale act).
Vector3f GravityInSimulation(const ParticleSystemMainSettings& settings, const ParticleSystemState& state, const Vector3f& gravity)
{
    if (settings.moveWithTransform == kSimulationSpaceWorld)
        return gravity;
    const Matrix4x4f& m = state.m_WorldToSimulation;
    return Vector3f(m.Get(0, 0) * gravity.x + m.Get(0, 1) * gravity.y + m.Get(0, 2) * gravity.z,
        m.Get(1, 0) * gravity.x + m.Get(1, 1) * gravity.y + m.Get(1, 2) * gravity.z,
        m.Get(2, 0) * gravity.x + m.Get(2, 1) * gravity.y + m.Get(2, 2) * gravity.z);
}

// Emits what the emitter's movement during this update has earned. It relies on emitterVelocity
// being measured and on accumulatedTime already including `delta`.
void EmitByDistance(ParticleSystemModules& modules, ParticleSystemMainSettings& settings, ParticleSystemState& state, ParticleArrays& particles, float delta,
    const ParticleSystemUpdateJobData& job)
{
    EmissionModule& emission = modules.emission;
    if (state.m_StopEmitting || !emission.enabled || !(emission.rateOverDistance.scalar > 0.0f))
        return;
    const float duration = settings.lengthInSec;
    float endTime = state.playbackTime + state.accumulatedTime;
    // The playback time at the end of this update, brought into the duration: with a duration of 5
    // and an end at 5.25, a looping system gets 0.25 and any other gets 5.
    endTime = settings.looping ? std::fmod(endTime, duration) : std::min(endTime, duration);
    const size_t count = size_t(emission.AccumulateOverDistance(state.emission, state.emitterVelocity, endTime, delta, duration));
    EmitParticles({ modules, settings, state, &job }, particles, count, count, endTime, delta, 0.0f);
}

// Two vertices per point plus four per trail that has points: trails of 3, 0 and 2 points give 10
// + 0 + 8 = 18.
uint64_t EstimateTrailVertices(const ParticleArrays& particles)
{
    // The history may have room for fewer particles than are alive; the smaller number keeps the
    // reads inside it.
    const size_t entries = std::min(particles.Count(), particles.trailHistory.particleCapacity);
    uint64_t vertices = 0;
    for (size_t index = 0; index < entries; ++index)
    {
        // Widened to 64 bits before the multiplication below, so the sum does not wrap at 32 bits.
        const uint64_t points = particles.trailHistory.pointCount[index];
        if (points > 0)
            vertices += 2 * points + 4;
    }
    return vertices;
}

// The largest extent a particle may reach on any axis in use: each axis's largest start size
// times the largest values of the enabled size modules' curves for it, or a script particle's size.
float LargestParticleSize(const ParticleSystemModules& modules, const ParticleSystemState& state, bool perAxisSizes)
{
    const InitialModule& initial = modules.initial;
    const MinMaxCurve* starts[3] = { &initial.startSize, initial.size3D ? &initial.startSizeY : &initial.startSize,
        initial.size3D ? &initial.startSizeZ : &initial.startSize };
    const MinMaxCurve* sizes[3] = { &modules.size.x, &modules.size.y, &modules.size.z };
    const MinMaxCurve* bySpeed[3] = { &modules.sizeBySpeed.x, &modules.sizeBySpeed.y, &modules.sizeBySpeed.z };
    // Script particles can be larger than the settings allow, so their size is the floor that the
    // axes below can just raise.
    float largest = state.maxScriptParticleSize;
    for (int axis = 0; axis < (perAxisSizes ? 3 : 1); ++axis)
    {
        float size = starts[axis]->GetRange().second;
        // Without separate axes the x curve scales every axis, hence index 0. A largest start size
        // of 2 with a largest curve value of 1.5 gives 3.
        if (modules.size.enabled)
            size *= sizes[modules.size.separateAxes ? axis : 0]->GetRange().second;
        if (modules.sizeBySpeed.enabled)
            size *= bySpeed[modules.sizeBySpeed.separateAxes ? axis : 0]->GetRange().second;
        largest = std::max(largest, size);
    }
    return largest;
}

// Copies of the last particle in the lanes up to the next multiple of 4, so that four-lane
// reads of the last group see real values.
void PadLastGroup(ParticleArrays& particles)
{
    const size_t count = particles.Count();
    const size_t padded = RoundUp(count, 4);
    // Nothing is copied when there is no last particle, when the last group is already full, or
    // when the storage ends before the group does.
    if (count == 0 || padded == count || particles.position[0].capacity() < padded)
        return;
    // Writes past the size but within the capacity, so the particle count stays the same: with 6
    // particles, lanes 6 and 7 repeat particle 5. Each array's own capacity is checked because the
    // arrays need not all have been allocated alike.
    auto pad = [&](ParticleFloats& values) {
        if (values.capacity() < padded)
            return;
        float* data = values.data();
        for (size_t lane = count; lane < padded; ++lane)
            data[lane] = data[count - 1];
    };
    for (int axis = 0; axis < 3; ++axis)
    {
        pad(particles.position[axis]);
        pad(particles.velocity[axis]);
        pad(particles.animatedVelocity[axis]);
    }
    pad(particles.agePercent);
}
}

// Matches the optional arrays to the enabled modules and the renderer's needs. It mostly switches
// arrays on; just the trail history and the two 3D flags are switched off again here, so turning
// off another module leaves its array in use. It has to run before emission and stepping, which
// work on these arrays.
void UpdateParticleAttributes(const ParticleSystemModules& modules, const ParticleSystemState& state, ParticleArrays& particles,
    const ParticleRendererNeeds& renderer)
{
    if (renderer.meshParticles)
        particles.EnableRotationAxis();
    bool wantsRotation3D = false;
    bool wantsSize3D = false;
    // Besides enabling the arrays, these helpers note that a module asked in this call, which the
    // end of the function needs to tell a current wish from a leftover flag.
    auto rotation3D = [&] { particles.EnableRotation3D(); wantsRotation3D = true; };
    auto size3D = [&] { particles.EnableSize3D(); wantsSize3D = true; };
    if (modules.initial.rotation3D)
        rotation3D();
    if (modules.initial.size3D)
        size3D();
    if (modules.shape.enabled && modules.shape.alignToDirection)
        rotation3D();
    if (modules.rotation.enabled && modules.rotation.separateAxes)
        rotation3D();
    if (modules.rotationBySpeed.enabled && modules.rotationBySpeed.separateAxes)
        rotation3D();
    if (modules.rotation.enabled || modules.rotationBySpeed.enabled)
        particles.EnableAngularVelocity();
    if (modules.size.enabled)
    {
        if (modules.size.separateAxes)
            size3D();
        particles.EnableAnimatedSize();
    }
    if (modules.sizeBySpeed.enabled)
    {
        if (modules.sizeBySpeed.separateAxes)
            size3D();
        particles.EnableAnimatedSize();
    }
    const InheritVelocityModule& inherit = modules.inheritVelocity;
    if (inherit.enabled && inherit.m_Mode == 0 && inherit.m_Curve.UsesMaxCurve())
        particles.EnableEmitterVelocity();
    if (modules.noise.enabled)
    {
        if (renderer.accumulatedNoise)
            particles.EnableAccumulatedNoise();
        if (renderer.currentNoise)
            particles.EnableCurrentNoise();
        // The noise size channel changes the animated size, so it needs that array and the current
        // noise even when the renderer asks for neither.
        if (modules.noise.sizeAmount.scalar > 0.0f)
        {
            particles.EnableCurrentNoise();
            particles.EnableAnimatedSize();
        }
    }
    if (modules.velocity.enabled && !IsConstantOne(modules.velocity.speedModifier))
        particles.EnableSpeedModifier();
    if (modules.trail.enabled && modules.trail.mode == 0)
        particles.EnableTrailHistory();
    else
        particles.usesTrailHistory = false;  // the ring stays for a later switch back
    if (modules.lights.enabled)
        particles.EnableLightBits();
    if (modules.customData.enabled)
    {
        if (modules.customData.mode[0] != 0)
            particles.EnableCustomData(0);
        if (modules.customData.mode[1] != 0)
            particles.EnableCustomData(1);
    }
    if (modules.trail.enabled && modules.trail.splitSubEmitterRibbons)
        particles.EnableRibbonId();
    // The flag falls back to a single size when no module asked in this call and the state holds
    // no request of its own; without the second test, a size per axis requested outside the
    // modules would be lost at the next update.
    if (!wantsSize3D && !state.m_Size3DRequested)
        particles.usesSize3D = false;
    if (!wantsRotation3D && !state.m_Rotation3DRequested)
        particles.usesRotation3D = false;
}

void ReserveForEstimate(ParticleArrays& particles, int32_t maxNumParticles, size_t estimate)
{
    // The largest multiple of 32 not above 50,000, so the cap holds after rounding too.
    constexpr size_t kMostReserved = 50000 / 32 * 32;
    // A negative maximum becomes 0 before the conversion, since as a size_t it would turn into a
    // huge number. With a maximum of 1000 and an estimate of 70, 70 is wanted and 96 reserved;
    // 60,000 of both is held to 49,984.
    const size_t wanted = std::min(size_t(std::max(maxNumParticles, 0)), estimate);
    particles.Reserve(std::min(RoundUp(wanted, 32), kMostReserved));
}

// Measures the box from the particles' places: whole groups of four first, then the remaining
// particles one by one, then a margin for their size. The box is in the simulation space.
void UpdateBounds(const ParticleSystemModules& modules, bool worldSpace, ParticleSystemState& state, ParticleArrays& particles)
{
    const size_t count = particles.Count();
    // With no particles the infinities below would remain as the box, so a tiny box at the
    // emitter, or at the origin of a local simulation space, stands in.
    if (count == 0)
    {
        const Vector3f centre = worldSpace ? state.EmitterPosition() : Vector3f::zero;
        const Vector3f half(0.00001f, 0.00001f, 0.00001f);
        state.boundsMin = centre - half;
        state.boundsMax = centre + half;
        return;
    }
    // The loops below stop at the count and do not read these copies; they serve other code that
    // reads whole groups.
    PadLastGroup(particles);
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    Float4 low[3], high[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        // Starting from opposite infinities, the first position replaces both. With fewer than
        // four particles no full group exists and the infinities pass on to the one-by-one loop,
        // which replaces them there.
        low[axis] = SplatFloat4(kInfinity);
        high[axis] = SplatFloat4(-kInfinity);
    }
    // Ten particles give 8, leaving 8 and 9 to the one-by-one loop.
    const size_t fullGroups = count / 4 * 4;
    for (size_t group = 0; group < fullGroups; group += 4)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            const Float4 position = LoadFloat4(&particles.position[axis][group]);
            low[axis] = MinFloat4(low[axis], position);
            high[axis] = MaxFloat4(high[axis], position);
        }
    }
    float boxLow[3], boxHigh[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        boxLow[axis] = std::min(std::min(low[axis][0], low[axis][1]), std::min(low[axis][2], low[axis][3]));
        boxHigh[axis] = std::max(std::max(high[axis][0], high[axis][1]), std::max(high[axis][2], high[axis][3]));
        for (size_t index = fullGroups; index < count; ++index)
        {
            boxLow[axis] = std::min(boxLow[axis], particles.position[axis][index]);
            boxHigh[axis] = std::max(boxHigh[axis], particles.position[axis][index]);
        }
    }
    // Padding by the largest particle extent a quad may have around its centre.
    float size = LargestParticleSize(modules, state, particles.usesSize3D) * 0.71f;
    // Particle sizes do not include the emitter's scale, so a world-space margin takes the largest
    // axis: size 2 gives 1.42, and a scale of (1, 3, 2) makes it 4.26.
    if (worldSpace)
        size *= std::max(std::max(state.m_EmitterScale.x, state.m_EmitterScale.y), state.m_EmitterScale.z);
    state.boundsMin = Vector3f(boxLow[0] - size, boxLow[1] - size, boxLow[2] - size);
    state.boundsMax = Vector3f(boxHigh[0] + size, boxHigh[1] + size, boxHigh[2] + size);
}

// Derives the box from the settings without reading a particle, by adding up the farthest each
// influence can carry one within the longest lifetime. `gravity` comes in world space and is
// turned below; handing in the already turned vector would turn it twice.
void EstimateBounds(const ParticleSystemModules& modules, const ParticleSystemMainSettings& settings, ParticleSystemState& state,
    const Vector3f& gravity)
{
    const float lifetime = modules.initial.startLifetime.GetRange().second;
    const std::pair<float, float> speed = modules.initial.startSpeed.GetRange();
    // Speeds may be negative: a range of -1 to 4 over a lifetime of 2 gives -2 and 8. Including 0
    // in the extremes keeps the starting point inside the box.
    float travel[2] = {speed.first * lifetime, speed.second * lifetime};
    MinMaxAABB box(Vector3f::zero, Vector3f::zero);
    box.m_Min.z = std::min({0.0f, travel[0], travel[1]});
    box.m_Max.z = std::max({0.0f, travel[0], travel[1]});
    if (modules.shape.enabled)
        modules.shape.CalculateEmissionBounds(box, state.m_ShapeScale, travel);
    if (modules.velocity.enabled)
    {
        const MinMaxAABB velocity = modules.velocity.CalculateVelocityBounds(state.m_WorldToSimulation, lifetime);
        // Displacements add up, so the lower edges are summed and the upper edges are summed: -1
        // to 2 with -3 to 1 gives -4 to 3.
        box.m_Min += velocity.m_Min;
        box.m_Max += velocity.m_Max;
    }
    if (modules.force.enabled)
    {
        const MinMaxAABB force = modules.force.CalculateForceBounds(state.m_WorldToSimulation, lifetime);
        box.m_Min += force.m_Min;
        box.m_Max += force.m_Max;
    }
    // Distance fallen from rest, half of g times t squared: -10 over a lifetime of 2 with a
    // modifier of 1 gives -20.
    Vector3f fall = gravity * (0.5f * lifetime * lifetime * modules.initial.gravityModifier.scalar);
    if (settings.moveWithTransform != kSimulationSpaceWorld)
    {
        // As in GravityInSimulation, the translation column stays out, because the fall is a
        // displacement and not a place.
        const Matrix4x4f& m = state.m_WorldToSimulation;
        fall = Vector3f(m.Get(0, 0) * fall.x + m.Get(0, 1) * fall.y + m.Get(0, 2) * fall.z, m.Get(1, 0) * fall.x + m.Get(1, 1) * fall.y + m.Get(1, 2) * fall.z,
            m.Get(2, 0) * fall.x + m.Get(2, 1) * fall.y + m.Get(2, 2) * fall.z);
    }
    float size = LargestParticleSize(modules, state, modules.initial.size3D || (modules.size.enabled && modules.size.separateAxes)
        || (modules.sizeBySpeed.enabled && modules.sizeBySpeed.separateAxes)) * 0.71f;
    if (settings.moveWithTransform == kSimulationSpaceWorld)
        size *= std::max(std::max(state.m_EmitterScale.x, state.m_EmitterScale.y), state.m_EmitterScale.z);
    for (int axis = 0; axis < 3; ++axis)
    {
        // A particle starts with no fall and ends with all of it, so the box grows just on the
        // side the fall points to: -20 along y lowers the bottom by 20 and leaves the top.
        state.boundsMin[axis] = box.m_Min[axis] + std::min(fall[axis], 0.0f) - size;
        state.boundsMax[axis] = box.m_Max[axis] + std::max(fall[axis], 0.0f) + size;
    }
}

void UpdateSystem(ParticleSystemUpdateJobData& job, uint32_t flags, int32_t raycastBudget)
{
    ParticleSystem& system = *job.system;
    ParticleSystemMainSettings& settings = *job.mainSettings;
    ParticleSystemState& state = *job.state;
    ParticleSystemModules& modules = system.GetModules();
    ParticleArrays& particles = system.GetParticles();

    // A negative budget counts as none, and the rest is rounded up to whole groups of four, so 5
    // becomes 8.
    state.raycastBudget = RoundUp(size_t(std::max(raycastBudget, 0)), 4);
    // The collision events and the trigger enters and exits are read after the previous update;
    // each update collects its own, so they never pile up.
    particles.collisionEvents.clear();
    particles.triggerEnter.clear();
    particles.triggerExit.clear();
    if (state.m_FirstUpdate)
    {
        // The first measurement then sees no movement; otherwise the way from an older position to
        // the present one would count as speed.
        state.m_PreviousEmitterPosition = state.EmitterPosition();
        // The delay is drawn when play really starts at zero; a system already under way or with a
        // cull time keeps the delay it has.
        if (state.playbackTime == 0.0f && state.m_CullTime == 0.0)
            state.m_StartDelay = EvaluateStartDelay(settings);
        state.m_FirstUpdate = false;
    }
    float delta = job.deltaTime;
    // Uses the frame's time before the simulation speed is applied, since the emitter itself moves
    // in frame time. At double speed, the scaled delta would halve the measured velocity.
    MeasureEmitterVelocity(state, delta);
    UpdateParticleAttributes(modules, state, particles, job.rendererNeeds);

    // A negative simulation speed acts as 0, so time never runs backwards.
    delta *= std::max(settings.simulationSpeed, 0.0f);
    const bool fixedSteps = (flags & kParticleUpdateFixedSteps) != 0;
    const float stepLimit = ParticleUpdateTiming::GetMaxStep(fixedSteps, job.fixedTimestep, delta, job.maximumParticleTimestep);
    // With practically no step to take, the particles, the accumulated time and the previous box
    // stay as they are. The event lists are already cleared and the emitter velocity already
    // measured by then.
    if (stepLimit < 0.00001f)
        return;
    // Added before EmitByDistance, which takes playbackTime + accumulatedTime as the end of this
    // update.
    state.accumulatedTime += delta;
    EmitByDistance(modules, settings, state, particles, delta, job);
    const Vector3f gravity = GravityInSimulation(settings, state, job.gravity);
    const bool procedural = (flags & kParticleUpdateProcedural) != 0;
    AdvanceTime(modules, settings, state, particles, stepLimit, fixedSteps, gravity, procedural, &job);
    if (procedural)
        UpdateProcedural(modules, settings, state, particles, gravity);
    // A procedural system's box follows from its settings, unless culling may not rely on them.
    if (state.m_IsProcedural && !state.m_CullingBlocked)
        EstimateBounds(modules, settings, state, job.gravity);
    else
        UpdateBounds(modules, settings.moveWithTransform == kSimulationSpaceWorld, state, particles);
    // Nothing further down emits, so the shapes' mesh data can go, for the sub-emitters as well as
    // for this system.
    for (const ParticleSubEmitterJob& sub : job.subEmitters)
        sub.system->GetModules().shape.ReleaseMeshData();
    modules.shape.ReleaseMeshData();
    // Counted last, from the point counts that the steps above left behind.
    if (modules.trail.enabled && modules.trail.mode == 0)
        particles.trailVertexCount = EstimateTrailVertices(particles);
}
