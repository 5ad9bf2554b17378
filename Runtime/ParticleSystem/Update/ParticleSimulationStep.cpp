/*
 * Advances particles by one time step. SimulateStep applies gravity, lets the modules change
 * rotation and velocity, then ages and moves the particles, removes the dead and turns the rest,
 * and finishes with collisions, trails and sizes. Most loops take groups of four, so the arrays
 * need readable and writable slots up to the end of the last group. Removal moves particles from
 * the end into the gaps, so the order is not kept and counts must be read again afterwards.
 */
#include "Runtime/ParticleSystem/Update/ParticleSimulationStep.h"

#include <algorithm>

#include "Runtime/ParticleSystem/ParticleSubEmitterEmission.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleEmission.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
void AgeAndMove(ParticleArrays& particles, size_t from, size_t count, Float4 step, bool keepDeadWithTrails)
{
    const Float4 maxAge = SplatFloat4(kParticleMaxAgePercent);
    const Float4 zero = SplatFloat4(0.0f);
    for (size_t group = from; group < count; group += 4)
    {
        Float4 age = LoadFloat4(&particles.agePercent[group]);
        // A step of 0.1 s at an inverse lifetime of 0.2 adds 2 percent. The cap lies above 100, so
        // a capped particle still counts as dead.
        age = MinFloat4(age + step * SplatFloat4(100.0f) * LoadFloat4(&particles.invStartLifetime[group]), maxAge);
        StoreFloat4(&particles.agePercent[group], age);
        const Int4 dead = age > SplatFloat4(100.0f);
        // The speed modifier scales the distance moved, not the ageing or the stored velocity.
        Float4 speed = step;
        if (particles.usesSpeedModifier)
            speed *= LoadFloat4(&particles.speedModifier[group]);
        for (int axis = 0; axis < 3; ++axis)
        {
            Float4 velocity = LoadFloat4(&particles.velocity[axis][group]);
            Float4 animated = LoadFloat4(&particles.animatedVelocity[axis][group]);
            // A dead particle that stays for its trail must stand still. The zeros are stored as
            // well as used, and as the age was advanced first, a particle that dies in this step
            // no longer moves in it.
            if (keepDeadWithTrails)
            {
                velocity = dead ? zero : velocity;
                animated = dead ? zero : animated;
                StoreFloat4(&particles.velocity[axis][group], velocity);
                StoreFloat4(&particles.animatedVelocity[axis][group], animated);
            }
            const Float4 position = LoadFloat4(&particles.position[axis][group]);
            StoreFloat4(&particles.position[axis][group], position + (velocity + animated) * speed);
        }
    }
}

// A particle at exactly 100 percent is still alive. With trails kept, a dead one stays until its
// history holds no more points.
bool IsRemovable(const ParticleArrays& particles, size_t index, bool keepDeadWithTrails)
{
    if (!(particles.agePercent[index] > 100.0f))
        return false;
    return !keepDeadWithTrails || particles.trailHistory.pointCount[index] == 0;
}

void RemoveDead(ParticleArrays& particles, size_t from, bool keepDeadWithTrails, size_t* trackedCount, const ParticleSystemUpdateJobData* job)
{
    const bool deathEvents = job != nullptr && !job->subEmittersByType[kSubEmitterDeath].empty();
    size_t count = particles.Count();
    for (size_t group = from; group < count;)
    {
        bool removed = false;
        // Lanes run from 3 down to 0, so when the last particle lies in this group it has been
        // judged before it can fill a lower gap. With 6 particles and 4 and 5 dead, 5 goes first,
        // then 4, leaving a count of 4.
        for (size_t lane = 4; lane-- > 0;)
        {
            const size_t index = group + lane;
            if (index >= count || !IsRemovable(particles, index, keepDeadWithTrails))
                continue;
            // Has to come before KillParticle, which overwrites this slot with another particle.
            if (deathEvents)
                TriggerDeathSubEmitters(*job, particles, index);
            KillParticle(particles, index, count);
            if (trackedCount != nullptr && *trackedCount > 0)
                --*trackedCount;
            removed = true;
        }
        if (!removed)
            group += 4;  // a moved-in particle may be dead too: the group is examined again
    }
    particles.Resize(count);
}

void Turn(ParticleArrays& particles, size_t from, Float4 step)
{
    const size_t count = particles.Count();
    // Without 3D rotation just the z axis turns.
    for (int axis = particles.usesRotation3D ? 0 : 2; axis < 3; ++axis)
    {
        for (size_t group = from; group < count; group += 4)
        {
            const Float4 rotation = LoadFloat4(&particles.rotation[axis][group]);
            StoreFloat4(&particles.rotation[axis][group], rotation + LoadFloat4(&particles.angularVelocity[axis][group]) * step);
        }
    }
}

// Particles that existed before the step get its full length. With birthShares the range holds
// newly emitted ones, and each gets the part of the step since its birth: a share of 0.25 in a
// step of 0.1 s gives 0.025 s.
void StepVelocityModule(VelocityModule& module, const VelocityModuleStep& step, ParticleArrays& particles, size_t first, size_t end)
{
    if (!step.birthShares)
    {
        module.Update(step.settings, step.state, particles, first, end, SplatFloat4(step.step));
        return;
    }
    for (size_t group = first; group < end; group += 4)
    {
        Float4 lived;
        // The birth share goes by the position among the new particles, hence the subtraction of
        // first. Lanes past the end are filled too, but the update below stops at end.
        for (size_t lane = 0; lane < 4; ++lane)
            lived[lane] = step.step * BirthFraction(step.state.emission.spacing, step.state.emission.carry, group + lane - first, step.rateCount);
        module.Update(step.settings, step.state, particles, group, std::min(group + 4, end), lived);
    }
}

// Inherited velocity, force, wind and the velocity limit, in this order, each when enabled.
void StepForceModules(ParticleSystemModules& modules, const VelocityModuleStep& step, ParticleArrays& particles, size_t first, size_t end)
{
    const Float4 dt = SplatFloat4(step.step);
    if (modules.inheritVelocity.enabled)
        modules.inheritVelocity.Update(step.settings, step.state, particles, first, end);
    if (modules.force.enabled)
        modules.force.Update(step.settings, step.state, particles, first, end, dt);
    if (modules.externalForces.enabled && step.job != nullptr)
        modules.externalForces.Update(step.settings, step.state, step.job->wind, particles, first, end, dt);
    // The limit comes last so that it also covers what the forces above added.
    if (modules.clampVelocity.enabled)
        modules.clampVelocity.Update(step.settings, step.state, particles, first, end, dt);
}
}

// Fills the gap with the last particle; for the last one itself this is a copy onto itself. The
// count must be above 0, and the arrays keep their size until the caller resizes them to the
// lowered count.
void KillParticle(ParticleArrays& particles, size_t index, size_t& count)
{
    particles.CopyParticle(index, count - 1);
    --count;
}

void IntegrateAndAge(ParticleArrays& particles, size_t from, Float4 step, bool keepDeadWithTrails, size_t* trackedCount,
    const ParticleSystemUpdateJobData* job)
{
    // IsRemovable reads the trail point counts when dead particles are kept, so keeping them
    // requires that the histories exist.
    keepDeadWithTrails = keepDeadWithTrails && particles.usesTrailHistory;
    AgeAndMove(particles, from, particles.Count(), step, keepDeadWithTrails);
    RemoveDead(particles, from, keepDeadWithTrails, trackedCount, job);
    // Turning follows the removal and reads the reduced count, so no work goes to removed
    // particles.
    if (particles.usesAngularVelocity)
        Turn(particles, from, step);
}

void UpdateSizes(ParticleSystemModules& modules, ParticleArrays& particles, size_t first, size_t end)
{
    if (!particles.usesAnimatedSize || first >= end)
        return;
    if (modules.size.enabled)
        modules.size.Update(particles, first, end);
    // The last argument tells the module whether the size module has already run in this pass;
    // noise below gets the same for both modules before it.
    if (modules.sizeBySpeed.enabled)
        modules.sizeBySpeed.Update(particles, first, end, modules.size.enabled);
    if (modules.noise.enabled)
        modules.noise.UpdateSize(particles, modules.size.enabled || modules.sizeBySpeed.enabled, first, end);
}

// Runs in three ways. Without a velocity step it updates the rotation modules alone; with
// birthShares it adds the velocity module for new particles; with a full step it also runs noise
// and the forces. Rotation by speed comes last, after the velocities have changed.
void UpdateRotationModules(ParticleSystemModules& modules, ParticleArrays& particles, size_t first, size_t end, const VelocityModuleStep* velocity)
{
    const Float4 flip = SplatFloat4(modules.initial.randomizeRotationDirection);
    if (modules.rotation.enabled)
        modules.rotation.Update(particles, flip, first, end);
    // Velocity-changing modules come between the two.
    if (velocity != nullptr && modules.velocity.enabled)
        StepVelocityModule(modules.velocity, *velocity, particles, first, end);
    // Noise reads the animated velocity the velocity module wrote and comes before the forces.
    if (velocity != nullptr && !velocity->birthShares && modules.noise.enabled)
        modules.noise.Update(velocity->settings, particles, first, end, SplatFloat4(velocity->step), true, velocity->state.playbackTime);
    if (velocity != nullptr && !velocity->birthShares)
        StepForceModules(modules, *velocity, particles, first, end);
    if (modules.rotationBySpeed.enabled)
        modules.rotationBySpeed.Update(particles, flip, first, end);
}

void SimulateStep(ParticleSystemModules& modules, float t, const Vector3f& gravity, ParticleArrays& particles, size_t from,
    size_t* trackedCount, float step, const ParticleSystemUpdateJobData* job)
{
    const Float4 steps = SplatFloat4(step);
    const bool rotationModules = modules.rotation.enabled || modules.rotationBySpeed.enabled;
    modules.initial.UpdateGravity(particles, from, particles.Count(), steps, gravity, t, rotationModules);
    if (job != nullptr)
    {
        // These particles live through the whole step, so birthShares is false and the rate count
        // of 0 is not read.
        const VelocityModuleStep velocity { *job->mainSettings, *job->state, step, false, 0, job };
        UpdateRotationModules(modules, particles, from, particles.Count(), &velocity);
    }
    else
    {
        UpdateRotationModules(modules, particles, from, particles.Count());
    }
    // Custom data comes last in the module pass.
    if (modules.customData.enabled)
        modules.customData.Update(particles, from, particles.Count());
    const TrailModule& trail = modules.trail;
    const bool particleTrails = trail.enabled && trail.mode == 0;
    // Dead particles are kept just for particle trails that outlive them. This call can shrink the
    // arrays, which is why the later calls ask for Count() again.
    IntegrateAndAge(particles, from, steps, particleTrails && !trail.dieWithParticles, trackedCount, job);
    if (job != nullptr && modules.collision.enabled)
        modules.collision.Update(*job, particles, from, steps);
    if (job != nullptr && modules.trigger.enabled)
        modules.trigger.Update(*job, particles, from, steps);
    if (job != nullptr && modules.lights.enabled)
        modules.lights.Update(*job, particles, modules);
    // Trails follow movement and collisions, so they work from the positions this step ends with.
    if (job != nullptr && particleTrails && particles.usesTrailHistory)
        modules.trail.Update(*job->mainSettings, *job->state, particles, from, steps);
    UpdateSizes(modules, particles, from, particles.Count());
    if (particleTrails || particles.trailHistory.maxPointsPerParticle == 0)
        return;
    // Trails of another mode keep no points per particle.
    const size_t entries = std::min(particles.trailHistory.particleCapacity, particles.Count());
    for (size_t index = 0; index < entries; ++index)
        particles.trailHistory.SetEmpty(index);
}
