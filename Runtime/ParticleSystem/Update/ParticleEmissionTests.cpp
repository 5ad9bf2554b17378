/*
 * Tests emission with small hand-computed numbers: making room, birth fractions, start velocity,
 * catch-up, death at birth, compaction and the time loop. The fixture holds one system's modules,
 * settings, state and particle arrays. Its Emit calls EmitParticles directly, while the last two
 * tests set accumulatedTime and go through AdvanceTime. No job or parent event is passed, so
 * sub-emitters take no part.
 */
#include "Runtime/ParticleSystem/Update/ParticleEmission.h"

#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
struct EmissionFixture
{
    // The shape is off: these tests follow particles from the emitter's own place and direction.
    EmissionFixture() : modules(kMemParticles), settings(kMemParticles), state(kMemParticles), particles(kMemParticles)
    {
        modules.shape.enabled = false;
    }

    // Emits one batch for a step ending at playback time 1. The birth timing comes from
    // state.emission, so a test that needs spacing and carry sets them there first.
    size_t Emit(size_t rateCount, size_t totalCount, float step = 0.1f, float extraCatchUp = 0.0f)
    {
        return EmitParticles({modules, settings, state}, particles, rateCount, totalCount, 1.0f, step, extraCatchUp);
    }

    ParticleSystemModules modules;
    ParticleSystemMainSettings settings;
    ParticleSystemState state;
    ParticleArrays particles;
};
}

TEST(ParticleEmission, AddingStopsAtTheMaximum)
{
    struct Case { size_t live, requested, expectedAdded, expectedAligned; };
    // Live 995 has room for 5 under 1000 and aligns to 996; 1000 and 1200 are at or above the
    // maximum and get nothing.
    const Case cases[] = {
        {995, 10, 5, 996},
        {1000, 10, 0, 1000},
        {1200, 10, 0, 1200},  // the maximum was lowered: every particle stays
        {5, 3, 3, 8},
        {995, SIZE_MAX, 5, 996},  // a saturated count fills the room left without wrapping
    };
    for (const Case& test : cases)
    {
        ParticleArrays particles(kMemParticles);
        particles.Resize(test.live);
        size_t requested = test.requested;
        size_t start = 0;
        EXPECT_EQ(test.expectedAligned, AddParticles(particles, 1000, requested, start)) << test.live;
        EXPECT_EQ(test.expectedAdded, requested) << test.live;
        EXPECT_EQ(test.live, start);
        EXPECT_GE(particles.Count(), test.live);
        // The product drops the check when nothing was added, since Reserve isn't called then and
        // the capacity need not be a multiple of 32.
        EXPECT_EQ(0u, particles.Capacity() % 32 * (requested > 0));
    }
}

TEST(ParticleEmission, RateParticlesAreSpreadOverTheStepAndBurstsStartAtItsEnd)
{
    const float expected[] = {0.125f, 0.375f, 0.625f, 0.875f, 0.000001f, 0.000001f};
    for (size_t index = 0; index < 6; ++index)
        EXPECT_FLOAT_EQ(expected[index], BirthFraction(0.25f, 0.5f, index, 4)) << index;
}

TEST(ParticleEmission, OnlyWorldSpaceCorrectsForEmitterMotionAndInheritsVelocity)
{
    for (int32_t space : {kSimulationSpaceLocal, kSimulationSpaceWorld})
    {
        EmissionFixture fixture;
        fixture.settings.moveWithTransform = space;
        fixture.state.emitterVelocity = Vector3f(10.0f, 0.0f, 0.0f);
        fixture.modules.initial.startSpeed.Reset(kMinMaxCurveScalar, 0.0f);
        fixture.modules.inheritVelocity.enabled = true;
        fixture.modules.inheritVelocity.m_Curve.Reset(kMinMaxCurveScalar, 1.0f);
        // A burst particle with one further step pending: in world space it ends at about 0.000001
        // - 1.000001 = -1, in local space at 0.
        ASSERT_EQ(1u, fixture.Emit(0, 1, 0.1f, 1.0f));
        const bool world = space == kSimulationSpaceWorld;
        EXPECT_FLOAT_EQ(world ? 10.0f : 0.0f, fixture.particles.velocity[0][0]) << space;
        // Lived a millionth of the step at the inherited speed, moved back over 1 + 1e-6 steps.
        const float expected = world ? 10.0f * 0.1f * 0.000001f - 10.0f * 0.1f * 1.000001f : 0.0f;
        EXPECT_NEAR(expected, fixture.particles.position[0][0], 1e-5f) << space;
    }
}

TEST(ParticleEmission, ACurveMultiplierFillsEmitterVelocityInstead)
{
    EmissionFixture fixture;
    fixture.settings.moveWithTransform = kSimulationSpaceWorld;
    fixture.state.emitterVelocity = Vector3f(0.0f, 4.0f, 0.0f);
    fixture.modules.initial.startSpeed.Reset(kMinMaxCurveScalar, 0.0f);
    fixture.modules.inheritVelocity.enabled = true;
    // A single curve counts as using the max curve, so the multiplier at birth is 0 and the
    // velocity stays 0.
    fixture.modules.inheritVelocity.m_Curve.Reset(kMinMaxCurveSingleCurve, 1.0f);
    // Without this array enabled the emitter velocity would not be stored at all.
    fixture.particles.EnableEmitterVelocity();
    ASSERT_EQ(1u, fixture.Emit(0, 1));
    EXPECT_EQ(0.0f, fixture.particles.velocity[1][0]);
    EXPECT_EQ(4.0f, fixture.particles.emitterVelocity[1][0]);
}

TEST(ParticleEmission, AParticleDyingInItsFirstStepIsNotCounted)
{
    EmissionFixture fixture;
    // The four ages become 25, 75, 125 and 175 percent, and those above 100 are removed.
    fixture.modules.initial.startLifetime.Reset(kMinMaxCurveScalar, 0.05f);
    fixture.state.emission.spacing = 0.25f;
    fixture.state.emission.carry = 0.5f;
    // Lived 0.0125, 0.0375, 0.0625 and 0.0875 s of a 0.1 s step: the last two are dead.
    EXPECT_EQ(2u, fixture.Emit(4, 4));
    EXPECT_EQ(2u, fixture.particles.Count());
}

TEST(ParticleEmission, NewParticlesCloseTheGapBeforeTheAlignedStart)
{
    EmissionFixture fixture;
    fixture.particles.Reserve(32);
    fixture.particles.Resize(5);
    for (size_t index = 0; index < 5; ++index)
        fixture.particles.seed[index] = 7;
    // The six are written to 8 to 13 and the last three move down into 5 to 7, leaving 11. Seed 7
    // marks the old particles, so it must not turn up past index 4.
    EXPECT_EQ(6u, fixture.Emit(0, 6));
    ASSERT_EQ(11u, fixture.particles.Count());
    for (size_t index = 5; index < 11; ++index)
        EXPECT_NE(7u, fixture.particles.seed[index]) << index;
}

TEST(ParticleEmission, AStartDelayEmitsOnlyForThePartOfTheFrameAfterIt)
{
    EmissionFixture fixture;
    fixture.modules.emission.rateOverTime.Reset(kMinMaxCurveScalar, 10.0f);
    fixture.state.m_StartDelay = 1.5f;
    fixture.state.accumulatedTime = 1.0f;
    // The whole second falls inside the delay and leaves 0.5 of it. Playback stays at 0, which
    // lets the next call go on consuming the delay.
    AdvanceTime(fixture.modules, fixture.settings, fixture.state, fixture.particles, 1.0f, false);
    EXPECT_EQ(0u, fixture.particles.Count());
    EXPECT_EQ(0.0f, fixture.state.playbackTime);

    fixture.state.accumulatedTime = 1.0f;
    // Half of this second is still delay; the other half emits 10 * 0.5 = 5.
    AdvanceTime(fixture.modules, fixture.settings, fixture.state, fixture.particles, 1.0f, false);
    EXPECT_FLOAT_EQ(0.5f, fixture.state.playbackTime);
    EXPECT_EQ(5u, fixture.particles.Count());
}

TEST(ParticleEmission, ANonLoopingSystemStopsEmittingAtTheStepReachingItsDuration)
{
    EmissionFixture fixture;
    fixture.settings.looping = false;
    fixture.settings.lengthInSec = 2.0f;
    fixture.modules.emission.rateOverTime.Reset(kMinMaxCurveScalar, 10.0f);
    for (int frame = 0; frame < 4; ++frame)
    {
        fixture.state.accumulatedTime += 0.5f;
        AdvanceTime(fixture.modules, fixture.settings, fixture.state, fixture.particles, 0.5f, false);
        // Without a job the loop just sets the flag. That happens in the fourth frame before it
        // emits, so 3 * 5 particles remain.
        EXPECT_EQ(frame == 3, fixture.state.m_StopEmitting) << frame;
    }
    EXPECT_EQ(15u, fixture.particles.Count());  // three emitting half seconds
    EXPECT_EQ(2.0f, fixture.state.playbackTime);
}
