/*
 * Checks the force module against hand-worked numbers and against brute-force stepping.
 * ForceFixture holds a module with a few particles, and its Step runs Update over all of them; the
 * aged-particle tests call IntegrateAgedParticles instead and expect the same motion. Random draws
 * are covered in both forms, fixed by particle seed and drawn anew per step, including how far the
 * generator advances. The remaining tests cover the bounds, the stored fields and the property
 * binding.
 */
#include "Runtime/ParticleSystem/modules/Motion/ForceModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/ParticleSystem/Parameters/CurveTestKeys.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Settings, state and particles are public so that a test can set them up directly between steps.
// The module is enabled, and its curves start as constant 0.
struct ForceFixture
{
    explicit ForceFixture(size_t count = 4) : settings(kMemParticles), state(kMemParticles), particles(kMemParticles)
    {
        MakeTestParticles(particles, count);
        module.enabled = true;
    }
    // Runs Update alone, which changes velocities; a test that needs positions has to integrate
    // them itself.
    void Step(float dt) { module.Update(settings, state, particles, 0, particles.Count(), SplatFloat4(dt)); }
    Vector3f Velocity(size_t index) const
    {
        return Vector3f(particles.velocity[0][index], particles.velocity[1][index], particles.velocity[2][index]);
    }
    Vector3f Position(size_t index) const
    {
        return Vector3f(particles.position[0][index], particles.position[1][index], particles.position[2][index]);
    }

    ForceModule module { kMemParticles };
    ParticleSystemMainSettings settings;
    ParticleSystemState state;
    ParticleArrays particles;
};

// The tolerance applies to each axis separately, and the label names the failing case.
void ExpectForceNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(expected[axis], actual[axis], tolerance) << what << " axis " << axis;
}

// Wraps the module for the serialization helpers, which need a default constructor; the module
// asks for a memory label.
struct ForceNode
{
    ForceModule module { kMemParticles };
    static const char* GetTypeString() { return "ForceModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// Turns 90 degrees about z, the quaternion taking half the angle, so local x becomes world y and
// local y becomes world -x. The translation (3, 4, 5) is there to show up in results if a force or
// a bounds box were wrongly moved as a point.
Matrix4x4f ForceQuarterTurn()
{
    const float half = std::numbers::pi_v<float> * 0.25f;
    Matrix4x4f m;
    m.SetRotationTranslationScale(Vector3f(3, 4, 5), Quaternionf(0, 0, std::sin(half), std::cos(half)), Vector3f::one);
    return m;
}
}

TEST(ForceModule, AStepAddsTheForceTimesTheStepInTheSimulationSpace)
{
    struct Case
    {
        const char* what;
        bool systemInWorld;
        bool moduleInWorld;
        Vector3f force;
        Vector3f expected;
    };
    // The system is turned a quarter about z: local x is world y.
    const Case cases[] = {
        { "local in local", false, false, { 0, -2, 0 }, { 0, -1, 0 } },
        { "local in world", true, false, { 2, 0, 0 }, { 0, 1, 0 } },
        { "world in local", false, true, { 0, 2, 0 }, { 1, 0, 0 } },
        { "world in world", true, true, { 0, 2, 0 }, { 0, 1, 0 } },
    };
    for (const Case& c : cases)
    {
        ForceFixture f;
        f.settings.moveWithTransform = c.systemInWorld ? kSimulationSpaceWorld : kSimulationSpaceLocal;
        f.state.m_EmitterMatrix = ForceQuarterTurn();
        // Just a local simulation needs the way back from world space. The inverse is taken from
        // the emitter matrix set above, so that line has to come first.
        if (!c.systemInWorld)
            f.state.m_EmitterMatrix.InvertAffine(&f.state.m_WorldToSimulation);
        f.module.inWorldSpace = c.moduleInWorld;
        f.module.x.Reset(kMinMaxCurveScalar, c.force.x);
        f.module.y.Reset(kMinMaxCurveScalar, c.force.y);
        f.module.z.Reset(kMinMaxCurveScalar, c.force.z);
        f.Step(0.5f);
        ExpectForceNear(c.expected, f.Velocity(3), 1e-5f, c.what);
        // Update must leave moving the particle to others, so the position stays at the origin.
        EXPECT_EQ(Vector3f::zero, f.Position(3)) << c.what;
    }
}

TEST(ForceModule, TwoConstantsAreFixedPerParticleOrDrawnEveryStep)
{
    // Eight particles make two groups, so index 5 also checks that the second group reads its own
    // seeds.
    ForceFixture fixed(8);
    fixed.module.x.Reset(kMinMaxCurveTwoScalars, 3.0f);
    fixed.module.x.minScalar = 1.0f;
    fixed.Step(1.0f);
    const Vector3f first = fixed.Velocity(5);
    fixed.Step(1.0f);
    // The same draw in both steps makes the velocity exactly double; a new draw would almost
    // surely break this.
    EXPECT_FLOAT_EQ(2.0f * first.x, fixed.Velocity(5).x);
    // Between 1 and 3 the force is 1 + 2 x r, where r is the particle's first draw for this salt.
    EXPECT_FLOAT_EQ(1.0f + 2.0f * ParticleSeedRandom(fixed.particles.seed[5], kForceSalt), first.x);

    ForceFixture drawn(8);
    drawn.module.randomizePerFrame = true;
    drawn.module.x.Reset(kMinMaxCurveTwoScalars, 3.0f);
    drawn.module.x.minScalar = 1.0f;
    bool changed = false;
    float previous = 0.0f;
    for (int step = 0; step < 6; ++step)
    {
        // Clearing the velocity makes it equal the force of this one step, as dt is 1.
        drawn.particles.velocity[0][5] = 0.0f;
        drawn.Step(1.0f);
        const float force = drawn.Velocity(5).x;
        EXPECT_GE(force, 1.0f);
        EXPECT_LE(force, 3.0f);
        // Step 0 has no earlier force to compare with. One difference in the later steps is
        // enough, so a chance repeat does no harm.
        changed = changed || (step > 0 && force != previous);
        previous = force;
    }
    EXPECT_TRUE(changed);
}

TEST(ForceModule, ThePerFrameSequenceDoesNotDependOnTheCurveMode)
{
    // One module keeps constant axes, which need no random values, and the other gets a random x.
    // Both start from the same seed.
    ForceModule constant(kMemParticles), random(kMemParticles);
    ForceFixture f(8);
    for (ForceModule* module : { &constant, &random })
    {
        f.settings.randomSeed = 77;
        module->SeedRandom(f.settings);
        module->randomizePerFrame = true;
    }
    random.x.Reset(kMinMaxCurveTwoScalars, 1.0f);
    random.x.minScalar = 0.0f;
    constant.Update(f.settings, f.state, f.particles, 0, 8, SplatFloat4(0.1f));
    random.Update(f.settings, f.state, f.particles, 0, 8, SplatFloat4(0.1f));
    // Two groups with three draws each advance either generator by six draws per lane, so the
    // states must match. If the constant variant skipped its draws, changing a curve mode would
    // shift later random values.
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(constant.random.w[lane], random.random.w[lane]) << lane;

    // Defaults change nothing, yet the generator advances; an empty range leaves it.
    ForceModule idle(kMemParticles);
    idle.randomizePerFrame = true;
    const uint32_t before = idle.random.w[0];
    // The range is empty, so Update returns before it draws.
    idle.Update(f.settings, f.state, f.particles, 0, 0, SplatFloat4(0.1f));
    EXPECT_EQ(before, idle.random.w[0]);
    idle.Update(f.settings, f.state, f.particles, 0, 4, SplatFloat4(0.1f));
    EXPECT_NE(before, idle.random.w[0]);
}

TEST(ForceModule, MixedAxisModesReadOnlyTheirOwnCurveData)
{
    ForceFixture f;
    f.particles.agePercent[0] = 50.0f;
    ASSERT_TRUE(MakeCurveOfVariant(f.module.x, kMinMaxCurveEvalOptimizedCurve, 2.0f));
    f.module.y.Reset(kMinMaxCurveScalar, 3.0f);
    // With its curves released, y has no curve data left to read. The shared kernel must still
    // treat it as a constant while x and z are evaluated as curves.
    f.module.y.ReleaseCurves();
    ASSERT_TRUE(MakeCurveOfVariant(f.module.z, kMinMaxCurveEvalCurve, 1.0f));
    f.Step(1.0f);
    // An age of 50% is time 0.5, and dt 1 makes the velocity equal the force. This variant uses no
    // random value, so any r would do here.
    EXPECT_FLOAT_EQ(EvaluateMinMaxCurve(f.module.x, 0.5f, 0.0f), f.Velocity(0).x);
    EXPECT_FLOAT_EQ(3.0f, f.Velocity(0).y);
    // The axes take the seed's draws in order, so z owns the third.
    const float r = ParticleRandomValue(f.particles.seed[0], kForceSalt, 3);
    EXPECT_NEAR(EvaluateMinMaxCurve(f.module.z, 0.5f, r), f.Velocity(0).z, 1e-5f);
}

TEST(ForceModule, AgedParticlesGetTheClosedFormOfTheirAge)
{
    struct Case
    {
        const char* what;
        MinMaxCurveEvalClass variant;
    };
    const Case cases[] = {
        { "constant", kMinMaxCurveEvalConstant },
        { "two constants", kMinMaxCurveEvalTwoConstants },
        { "optimized curve", kMinMaxCurveEvalOptimizedCurve },
        { "two optimized curves", kMinMaxCurveEvalTwoOptimizedCurves },
        { "curve", kMinMaxCurveEvalCurve },
    };
    for (const Case& c : cases)
    {
        // Many small steps of the same force match the closed form.
        ForceFixture aged, stepped;
        // Both fixtures need the same curve, seed and lifetime for particle 1, or the random
        // variants could not be compared.
        for (ForceFixture* f : { &aged, &stepped })
        {
            ASSERT_TRUE(MakeCurveOfVariant(f->module.x, c.variant, 4.0f));
            f->particles.invStartLifetime[1] = 0.5f;  // 2 s
        }
        // Half of a 2 s lifetime is an age of 1 s, the same time the stepped fixture covers with
        // 2000 steps of 1/2000 s.
        aged.particles.agePercent[1] = 50.0f;
        aged.module.IntegrateAgedParticles(aged.settings, aged.state, aged.particles);
        const int steps = 2000;
        const float dt = 1.0f / float(steps);
        for (int step = 0; step < steps; ++step)
        {
            // Samples the curve in the middle of each step, which keeps the summed error small:
            // step 0 uses an age of 0.0125%, and the last one ends just short of 50%.
            stepped.particles.agePercent[1] = 50.0f * (float(step) + 0.5f) / float(steps);
            const float before = stepped.particles.velocity[0][1];
            stepped.Step(dt);
            // Moves by the mean of the velocities before and after the step, which is exact while
            // the force is constant within it.
            stepped.particles.position[0][1] += 0.5f * (before + stepped.particles.velocity[0][1]) * dt;
        }
        EXPECT_NEAR(stepped.Velocity(1).x, aged.Velocity(1).x, 2e-3f) << c.what;
        EXPECT_NEAR(stepped.Position(1).x, aged.Position(1).x, 2e-3f) << c.what;
    }

    ForceFixture f;
    f.module.x.Reset(kMinMaxCurveScalar, 4.0f);
    f.particles.invStartLifetime[0] = 0.5f;
    f.particles.agePercent[0] = 50.0f;
    f.particles.invStartLifetime[1] = 0.0f;  // endless lifetime
    f.particles.agePercent[1] = 50.0f;
    f.particles.invStartLifetime[2] = 0.5f;  // just born
    f.module.IntegrateAgedParticles(f.settings, f.state, f.particles);
    // With force 4 for 1 s the velocity is 4 x 1 and the displacement 4 x 1 x 1 / 2 = 2.
    ExpectForceNear(Vector3f(4, 0, 0), f.Velocity(0), 1e-5f, "velocity at 1 s");
    ExpectForceNear(Vector3f(2, 0, 0), f.Position(0), 1e-5f, "position at 1 s");
    // No lifetime in seconds, or no age yet, must both give exactly zero, hence the comparison
    // without tolerance.
    for (size_t index : { size_t(1), size_t(2) })
    {
        EXPECT_EQ(Vector3f::zero, f.Velocity(index)) << index;
        EXPECT_EQ(Vector3f::zero, f.Position(index)) << index;
    }
}

TEST(ForceModule, BoundsCoverTheDoubleIntegral)
{
    struct Case
    {
        float x;
        bool inWorldSpace;
        MinMaxAABB expected;
    };
    // From rest the farthest reach is 3 x 2 x 2 / 2 = 6, and the start at 0 stays inside the box.
    // The first two cases get the turned matrix as well but must ignore it, because their force is
    // local.
    const Case cases[] = {
        { 3.0f, false, MinMaxAABB(Vector3f(0, 0, 0), Vector3f(6, 0, 0)) },
        { -3.0f, false, MinMaxAABB(Vector3f(-6, 0, 0), Vector3f(0, 0, 0)) },
        { 3.0f, true, MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 6, 0)) },  // turned, not moved
    };
    for (const Case& c : cases)
    {
        ForceModule module(kMemParticles);
        module.x.Reset(kMinMaxCurveScalar, c.x);
        module.inWorldSpace = c.inWorldSpace;
        const MinMaxAABB box = module.CalculateForceBounds(ForceQuarterTurn(), 2.0f);
        ExpectForceNear(c.expected.m_Min, box.m_Min, 1e-5f, "min");
        ExpectForceNear(c.expected.m_Max, box.m_Max, 1e-5f, "max");
    }
}

TEST(ForceModule, StoredFieldsRoundTripAndResetKeepsTheGenerator)
{
    ForceNode node;
    node.module.enabled = true;
    node.module.randomizePerFrame = true;
    // Two optimized curves are the demanding case: the curve data must survive and the optimized
    // state must be there again after reading.
    ASSERT_TRUE(MakeCurveOfVariant(node.module.z, kMinMaxCurveEvalTwoOptimizedCurves, 2.0f));
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(node);
    TypeTree tree;
    BuildTypeTree(node, tree);
    ForceNode binary, converted;
    // Plain reading relies on the same layout, while converting reading finds the fields through
    // the type tree; both must give the same module.
    ASSERT_TRUE(ReadBinaryBytes(binary, bytes));
    ASSERT_TRUE(ReadConvertingBytes(converted, bytes, tree));
    for (ForceNode* read : { &binary, &converted })
    {
        EXPECT_TRUE(read->module.randomizePerFrame);
        EXPECT_FALSE(read->module.inWorldSpace);
        EXPECT_TRUE(read->module.z.IsOptimized());
        EXPECT_EQ(EvaluateMinMaxCurve(node.module.z, 0.3f, 0.4f), EvaluateMinMaxCurve(read->module.z, 0.3f, 0.4f));
    }
    ParticleSystemMainSettings settings(kMemParticles);
    settings.randomSeed = 5;
    node.module.SeedRandom(settings);
    // Lane 1 is seeded with the base seed plus 367. Checking it before and after Reset shows that
    // Reset clears the settings but keeps the generator.
    EXPECT_EQ(5u + 367u, node.module.random.x[1]);
    node.module.Reset();
    EXPECT_EQ(5u + 367u, node.module.random.x[1]);
    EXPECT_FALSE(node.module.randomizePerFrame);
    EXPECT_EQ(kMinMaxCurveScalar, node.module.z.GetMode());
}

using ForceModuleBinding = ParticleModuleBindingTest;

TEST_F(ForceModuleBinding, FlagsAndScalarsAreWrittenAsGiven)
{
    m_Binding.SetFloat(*m_System, "ForceModule.randomizePerFrame", 1.0f);
    EXPECT_TRUE(m_System->GetModules().force.randomizePerFrame);
    // A tiny value counts as off, so the flag does not follow a plain comparison with zero.
    m_Binding.SetFloat(*m_System, "ForceModule.randomizePerFrame", 0.0005f);
    EXPECT_FALSE(m_System->GetModules().force.randomizePerFrame);
    // Far outside any usual range, so a clamp on the way in or out would show.
    m_Binding.SetFloat(*m_System, "ForceModule.y.minScalar", -250000.0f);
    EXPECT_EQ(-250000.0f, m_Binding.GetFloat(*m_System, "ForceModule.y.minScalar"));
    EXPECT_EQ(-250000.0f, m_System->GetModules().force.y.minScalar);
}
