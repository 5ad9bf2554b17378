/*
 * Checks one simulation step from the outside: the arrays get known ages and a speed of 1 along x,
 * a step runs, and counts, ages, places and spins are compared with values worked out by hand. The
 * first tests drive IntegrateAndAge directly, one calls the gravity pass alone, and the last two
 * go through SimulateStep to see modules and ageing act together. Seeds equal to the starting
 * index tell which particle ended up in a slot.
 */
#include "Runtime/ParticleSystem/Update/ParticleSimulationStep.h"

#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// Particles with ages from `ages`, a lifetime of 1 s, a velocity of 1 along x and their index as
// seed.
void Fill(ParticleArrays& particles, std::initializer_list<float> ages)
{
    particles.Reserve(32);
    particles.Resize(ages.size());
    size_t index = 0;
    for (float age : ages)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            particles.position[axis][index] = 0.0f;
            particles.velocity[axis][index] = axis == 0 ? 1.0f : 0.0f;
            particles.animatedVelocity[axis][index] = 0.0f;
        }
        particles.agePercent[index] = age;
        // Ages are percentages, so with an inverse lifetime of 1 a step of 0.1 s adds 0.1 * 1 *
        // 100 = 10.
        particles.invStartLifetime[index] = 1.0f;
        particles.seed[index] = uint32_t(index);
        particles.rotation[2][index] = 0.0f;
        ++index;
    }
}
}

TEST(ParticleSimulationStep, AParticleAtExactlyTheEndOfItsLifeSurvives)
{
    ParticleArrays particles(kMemParticles);
    Fill(particles, {95.0f, 90.0f});
    // 90 + 10 lands on 100, still under kParticleMaxAgePercent, so the second particle lives and
    // moves 1 * 0.1 along x.
    IntegrateAndAge(particles, 0, SplatFloat4(0.1f), false, nullptr);
    ASSERT_EQ(1u, particles.Count());  // 95 + 10 dies
    EXPECT_EQ(100.0f, particles.agePercent[0]);
    EXPECT_EQ(1u, particles.seed[0]);  // the last particle took the dead one's place
    EXPECT_FLOAT_EQ(0.1f, particles.position[0][0]);
}

TEST(ParticleSimulationStep, DeadLanesFilledFromTheEndAreExaminedAgain)
{
    ParticleArrays particles(kMemParticles);
    Fill(particles, {200.0f, 10.0f, 200.0f, 200.0f, 200.0f, 20.0f, 200.0f});
    size_t tracked = 7;
    // A zero step leaves ages and places alone, so just the removal is tested. The particle moved
    // into slot 0 is itself dead (200), so the slot must be examined again; five removals take
    // `tracked` from 7 to 2.
    IntegrateAndAge(particles, 0, SplatFloat4(0.0f), false, &tracked);
    ASSERT_EQ(2u, particles.Count());
    EXPECT_EQ(2u, tracked);
    for (size_t index = 0; index < particles.Count(); ++index)
        EXPECT_LE(particles.agePercent[index], 100.0f);
}

TEST(ParticleSimulationStep, TrailKeepingHoldsADeadParticleUntilItsTrailEmpties)
{
    ParticleArrays particles(kMemParticles);
    particles.EnableTrailHistory();
    Fill(particles, {99.0f, 10.0f});
    particles.trailHistory.pointCount[0] = 2;
    IntegrateAndAge(particles, 0, SplatFloat4(0.1f), true, nullptr);
    ASSERT_EQ(2u, particles.Count());
    EXPECT_EQ(0.0f, particles.velocity[0][0]);
    EXPECT_EQ(0.0f, particles.position[0][0]);  // stays where it died
    EXPECT_EQ(kParticleMaxAgePercent, particles.agePercent[0]);  // capped, not 109
    particles.trailHistory.pointCount[0] = 0;
    // With its points gone the held particle is removed, while the other, at 10 + 10 + 10 = 30
    // percent, stays.
    IntegrateAndAge(particles, 0, SplatFloat4(0.1f), true, nullptr);
    EXPECT_EQ(1u, particles.Count());

    Fill(particles, {99.0f, 10.0f});
    particles.trailHistory.pointCount[0] = 2;
    IntegrateAndAge(particles, 0, SplatFloat4(0.1f), false, nullptr);  // dies with its particle
    EXPECT_EQ(1u, particles.Count());
}

TEST(ParticleSimulationStep, SpinTurnsTheCurrentRotationForm)
{
    ParticleArrays particles(kMemParticles);
    particles.EnableAngularVelocity();
    Fill(particles, {0.0f, 0.0f});
    particles.angularVelocity[2][0] = 0.0f;
    particles.angularVelocity[2][1] = 2.0f;
    IntegrateAndAge(particles, 0, SplatFloat4(0.5f), false, nullptr);
    EXPECT_FLOAT_EQ(1.0f, particles.rotation[2][1]);
    EXPECT_FLOAT_EQ(0.0f, particles.rotation[2][0]);
}

TEST(ParticleSimulationStep, GravityClearsModuleVelocityAndTheSpinOfRotationModules)
{
    for (bool rotationModules : {false, true})
    {
        ParticleArrays particles(kMemParticles);
        particles.EnableAngularVelocity();
        Fill(particles, {0.0f, 0.0f});
        particles.angularVelocity[2][0] = 3.0f;  // given by a script emission
        particles.animatedVelocity[1][0] = 5.0f;
        ParticleSystemModules modules(kMemParticles);
        modules.initial.gravityModifier.Reset(kMinMaxCurveScalar, 0.5f);
        // -10 * 0.5 * 0.1 gives -0.5 along y. The last argument decides about the spin: rotation
        // modules add theirs afresh each step, so the old one has to go; without them a script's
        // spin of 3 must last.
        modules.initial.UpdateGravity(particles, 0, particles.Count(), SplatFloat4(0.1f), Vector3f(0.0f, -10.0f, 0.0f), 0.0f, rotationModules);
        EXPECT_FLOAT_EQ(-0.5f, particles.velocity[1][0]);
        EXPECT_EQ(0.0f, particles.animatedVelocity[1][0]);
        EXPECT_EQ(rotationModules ? 0.0f : 3.0f, particles.angularVelocity[2][0]);
    }
}

TEST(ParticleSimulationStep, AStepWithARotationModuleSpinsOnlyByTheModules)
{
    ParticleSystemModules modules(kMemParticles);
    ParticleArrays particles(kMemParticles);
    particles.EnableAngularVelocity();
    Fill(particles, {0.0f});
    particles.angularVelocity[2][0] = 2.0f;
    SimulateStep(modules, 0.0f, Vector3f::zero, particles, 0, nullptr, 0.5f);
    EXPECT_FLOAT_EQ(1.0f, particles.rotation[2][0]);

    // The old spin is cleared; the module's default quarter turn a second is all that acts.
    modules.rotation.enabled = true;
    // Had the spin of 2 survived, the turn would be 1 larger. Two steps of 0.5 s bring the age to
    // 100 percent, which still counts as alive.
    SimulateStep(modules, 0.0f, Vector3f::zero, particles, 0, nullptr, 0.5f);
    EXPECT_FLOAT_EQ(1.0f + 0.7853982f * 0.5f, particles.rotation[2][0]);
}

TEST(ParticleSimulationStep, TrailsOfAnotherModeEmptyEveryParticlesHistory)
{
    ParticleSystemModules modules(kMemParticles);
    ParticleArrays particles(kMemParticles);
    particles.EnableTrailHistory();
    Fill(particles, {0.0f, 0.0f});
    particles.trailHistory.pointCount[1] = 3;
    modules.trail.enabled = true;
    modules.trail.dieWithParticles = false;
    SimulateStep(modules, 0.0f, Vector3f::zero, particles, 0, nullptr, 0.1f);
    EXPECT_EQ(3u, particles.trailHistory.pointCount[1]);
    // Ages reach just 20 percent by the second step, so the 3 points vanish through the mode
    // change and not through a removal.
    modules.trail.mode = 1;
    SimulateStep(modules, 0.0f, Vector3f::zero, particles, 0, nullptr, 0.1f);
    EXPECT_EQ(0u, particles.trailHistory.pointCount[1]);
}
