/*
 * Checks the procedural path from the choice of systems to the rebuilt particles. The tests build
 * records by hand or through AppendEmissionRecord and AdvanceTime, run UpdateProcedural on them,
 * and compare positions, velocities and ages with values worked out from the closed form or with a
 * stepped twin.
 */
#include "Runtime/ParticleSystem/Update/ParticleProcedural.h"

#include <gtest/gtest.h>

#include <functional>

#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleEmission.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// One system with simple numbers: no shape, ten particles a second and a start speed of 5, so that
// a particle of age a is expected at z = 5a. Each test makes its own, as records and particles
// stay in it between calls.
struct ProceduralFixture
{
    ProceduralFixture() : modules(kMemParticles), settings(kMemParticles), state(kMemParticles), particles(kMemParticles)
    {
        modules.shape.enabled = false;
        modules.emission.rateOverTime.scalar = 10.0f;
        modules.initial.startSpeed.scalar = 5.0f;
    }

    ParticleSystemModules modules;
    ParticleSystemMainSettings settings;
    ParticleSystemState state;
    ParticleArrays particles;
};
}

TEST(ParticleProcedural, OnlySystemsThatFollowFromTheirEmissionAreProcedural)
{
    struct Case { const char* name; std::function<void(ProceduralFixture&)> change; bool capable; };
    // The cone case sets just the arc mode, so its refusal relies on the default shape type being
    // one of the arc shapes. Plain velocity passes because its default curves are allowed and its
    // orbital and radial parts are 0.
    const Case cases[] = {
        { "defaults", [](ProceduralFixture&) {}, true },
        { "world space", [](ProceduralFixture& f) { f.settings.moveWithTransform = kSimulationSpaceWorld; }, false },
        { "stop action", [](ProceduralFixture& f) { f.settings.stopAction = kStopActionCallback; }, false },
        { "noise", [](ProceduralFixture& f) { f.modules.noise.enabled = true; }, false },
        { "radial velocity", [](ProceduralFixture& f) { f.modules.velocity.enabled = true; f.modules.velocity.radial.scalar = 1.0f; }, false },
        { "plain velocity", [](ProceduralFixture& f) { f.modules.velocity.enabled = true; }, true },
        { "cone arc in a loop", [](ProceduralFixture& f) { f.modules.shape.enabled = true; f.modules.shape.arc.mode = 1; }, false },
        { "particle trails", [](ProceduralFixture& f) { f.modules.trail.enabled = true; }, false },
        { "ribbon trails", [](ProceduralFixture& f) { f.modules.trail.enabled = true; f.modules.trail.mode = 1; }, true },
    };
    for (const Case& test : cases)
    {
        // A fresh fixture per case keeps one case's change from deciding the next.
        ProceduralFixture fixture;
        test.change(fixture);
        EXPECT_EQ(test.capable, IsProceduralCapable(fixture.modules, fixture.settings)) << test.name;
    }
}

TEST(ParticleProcedural, RecordsStayUnderTheParticleMaximum)
{
    ProceduralFixture fixture;
    fixture.modules.initial.maxNumParticles = 100;
    AppendEmissionRecord(fixture.modules, fixture.state, 90, 90, 0.5f, 0.1f);
    AppendEmissionRecord(fixture.modules, fixture.state, 30, 30, 0.6f, 0.1f);
    ASSERT_EQ(2u, fixture.state.steps.size());
    // 90 of 100 are taken, so 10 of the 30 fit.
    EXPECT_EQ(10, fixture.state.steps[1].count);
    // No room is left, so this call must add no record at all, not one with a count of 0.
    AppendEmissionRecord(fixture.modules, fixture.state, 5, 5, 0.7f, 0.1f);
    EXPECT_EQ(2u, fixture.state.steps.size());

    // A saturated total takes the room left without wrapping.
    fixture.state.steps.clear();
    AppendEmissionRecord(fixture.modules, fixture.state, 90, 90, 0.5f, 0.1f);
    // Adding SIZE_MAX to the 90 recorded would wrap to 89, which looks as if it were under the
    // maximum. Comparing with the room left gives 10.
    AppendEmissionRecord(fixture.modules, fixture.state, SIZE_MAX, SIZE_MAX, 0.6f, 0.1f);
    ASSERT_EQ(2u, fixture.state.steps.size());
    EXPECT_EQ(10, fixture.state.steps[1].count);
}

TEST(ParticleProcedural, ParticlesAreRebuiltInClosedFormAndDeadRecordsDropped)
{
    ProceduralFixture fixture;
    // Four rate particles a quarter second apart, the last born a second ago; one long dead.
    fixture.state.steps.push_back({ 1.0f, 1.0f, 0.0f, 0.25f, 4, 4 });
    // Ages of 30 s and more against a lifetime of 5 s are far past 100 percent, so all three
    // particles die and their record goes with them.
    fixture.state.steps.push_back({ 0.0f, 30.0f, 0.0f, 0.25f, 3, 3 });
    UpdateProcedural(fixture.modules, fixture.settings, fixture.state, fixture.particles, Vector3f(0.0f, -10.0f, 0.0f));
    ASSERT_EQ(4u, fixture.particles.Count());
    ASSERT_EQ(1u, fixture.state.steps.size());
    for (size_t index = 0; index < 4; ++index)
    {
        // Index 0 is the youngest. The dead record lies behind the live one, so removing its
        // particles does not change the order of the first four.
        const float age = 1.0f + 0.25f * float(index);
        EXPECT_NEAR(5.0f * age, fixture.particles.position[2][index], 1e-4f) << index;          // start speed along the emitter's z
        EXPECT_NEAR(0.0f, fixture.particles.position[1][index], 1e-4f) << index;                 // gravity modifier 0 by default
        EXPECT_NEAR(age * 20.0f, fixture.particles.agePercent[index], 1e-3f) << index;           // a 5 s lifetime
    }
    // The second rebuild starts from the surviving record, whose age is still 1 s because
    // UpdateProcedural does not advance it. Particle 0 then has y = 0.5 * -10 * 1 * 1 = -5 and a y
    // velocity of -10 * 1 = -10.
    fixture.modules.initial.gravityModifier.scalar = 1.0f;
    UpdateProcedural(fixture.modules, fixture.settings, fixture.state, fixture.particles, Vector3f(0.0f, -10.0f, 0.0f));
    EXPECT_NEAR(-5.0f, fixture.particles.position[1][0], 1e-4f);
    EXPECT_NEAR(-10.0f, fixture.particles.velocity[1][0], 1e-4f);
}

// Plays the same second twice, once by stepping and once by recording and rebuilding. Gravity is
// left at zero because stepping adds it once per step, while the closed form uses the exact square
// of the age, so the two positions would not have to agree.
TEST(ParticleProcedural, AProceduralCatchUpMatchesSteppingWithoutForces)
{
    ProceduralFixture stepped, procedural;
    for (ProceduralFixture* fixture : { &stepped, &procedural })
        fixture->state.accumulatedTime = 1.0f;
    AdvanceTime(stepped.modules, stepped.settings, stepped.state, stepped.particles, 1.0f, false);
    // The last argument selects recording, so particles appear first in the UpdateProcedural call
    // below.
    AdvanceTime(procedural.modules, procedural.settings, procedural.state, procedural.particles, 1.0f, false, Vector3f::zero, true);
    EXPECT_EQ(0u, procedural.particles.Count());  // recorded only
    UpdateProcedural(procedural.modules, procedural.settings, procedural.state, procedural.particles, Vector3f::zero);
    // The counts are asserted before the loop, as it compares both systems index by index. Ten is
    // the rate of 10 a second over one second.
    ASSERT_EQ(stepped.particles.Count(), procedural.particles.Count());
    ASSERT_EQ(10u, procedural.particles.Count());
    for (size_t index = 0; index < 10; ++index)
    {
        EXPECT_NEAR(stepped.particles.position[2][index], procedural.particles.position[2][index], 1e-4f) << index;
        EXPECT_NEAR(stepped.particles.agePercent[index], procedural.particles.agePercent[index], 1e-3f) << index;
    }
}
