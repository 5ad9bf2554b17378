/*
 * Checks the velocity limit, the drag, the serialized form and the property bindings of the clamp
 * module. The motion tests set curves and velocities on a fixture, run Update over its four
 * particles and compare the stored simulated velocity with values worked out by hand. The
 * serialization test sends a module through binary and converting reads, and the binding test
 * writes values by name and reads back what was kept.
 */
#include "Runtime/ParticleSystem/modules/Motion/ClampVelocityModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/ParticleSystem/Parameters/CurveTestKeys.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Holds what Update needs for one group of four particles. Both limiting and drag are off until a
// test sets dampen or a drag curve, so each can be tested alone.
struct ClampFixture
{
    ClampFixture() : settings(kMemParticles), state(kMemParticles), particles(kMemParticles)
    {
        MakeTestParticles(particles, 4);
        module.enabled = true;
    }
    // The animated part is written too, zero by default, since the module limits the sum of both.
    void SetVelocity(size_t index, const Vector3f& v, const Vector3f& animated = Vector3f::zero)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            particles.velocity[axis][index] = v[axis];
            particles.animatedVelocity[axis][index] = animated[axis];
        }
    }
    Vector3f Velocity(size_t index) const
    {
        return Vector3f(particles.velocity[0][index], particles.velocity[1][index], particles.velocity[2][index]);
    }
    // Gives the four lanes the same step length.
    void Step(float dt) { module.Update(settings, state, particles, 0, particles.Count(), SplatFloat4(dt)); }

    ClampVelocityModule module { kMemParticles };
    ParticleSystemMainSettings settings;
    ParticleSystemState state;
    ParticleArrays particles;
};

// Supplies the label the module's constructor requires, so that nodes can be default-constructed,
// and forwards Transfer to the module.
struct ClampNode
{
    ClampVelocityModule module { kMemParticles };
    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};
}

// Shows that the result depends on elapsed time and not on the number of steps, and that the limit
// applies to velocity plus animated velocity.
TEST(ClampVelocityModule, LimitsTheSpeedByTheFrameRateIndependentDampen)
{
    struct Case
    {
        const char* what;
        float dampen;
        float dt;
        int steps;
        Vector3f velocity;
        Vector3f animated;
        Vector3f expected;
    };
    // The limit is 5 in all rows. From speed 8 the excess is 3, and half of it leaves 6.5; in two
    // sixtieths the speed goes 8, about 7.12, 6.5. With velocity 4 and animated 4 the total 8
    // drops to 5, of which 1 is the simulated share.
    const Case cases[] = {
        { "dampen 0 skips the limit", 0.0f, 1.0f / 30.0f, 1, { 8, 0, 0 }, { 0, 0, 0 }, { 8, 0, 0 } },
        { "dampen 1 removes the excess", 1.0f, 1.0f / 30.0f, 1, { 0, 8, 0 }, { 0, 0, 0 }, { 0, 5, 0 } },
        { "half per thirtieth", 0.5f, 1.0f / 30.0f, 1, { 8, 0, 0 }, { 0, 0, 0 }, { 6.5f, 0, 0 } },
        { "two sixtieths as one thirtieth", 0.5f, 1.0f / 60.0f, 2, { 8, 0, 0 }, { 0, 0, 0 }, { 6.5f, 0, 0 } },
        { "under the limit untouched", 1.0f, 0.1f, 1, { 3, 0, 0 }, { 0, 0, 0 }, { 3, 0, 0 } },
        { "the total speed is limited", 1.0f, 0.1f, 1, { 4, 0, 0 }, { 4, 0, 0 }, { 1, 0, 0 } },
        { "at rest", 1.0f, 0.1f, 1, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        // A new fixture per case keeps one row's velocities and settings out of the next.
        ClampFixture f;
        f.module.magnitude.Reset(kMinMaxCurveScalar, 5.0f);
        f.module.dampen = c.dampen;
        f.SetVelocity(0, c.velocity, c.animated);
        for (int step = 0; step < c.steps; ++step)
            f.Step(c.dt);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(c.expected[axis], f.Velocity(0)[axis], 1e-4f) << c.what;
    }
}

TEST(ClampVelocityModule, SeparateAxesKeepTheSignAndWorkInTheModuleSpace)
{
    ClampFixture f;
    f.module.separateAxis = true;
    f.module.dampen = 1.0f;
    f.module.x.Reset(kMinMaxCurveScalar, 1.0f);
    // Limits far above the speeds used, so that x is the one axis that can change.
    f.module.y.Reset(kMinMaxCurveScalar, 100.0f);
    f.module.z.Reset(kMinMaxCurveScalar, 100.0f);
    f.SetVelocity(0, Vector3f(-3, 0, 0));
    f.SetVelocity(1, Vector3f(0, 0, 0));
    f.Step(0.02f);
    // The limit acts on the size, 3 down to 1, and the sign is put back. The particle at rest must
    // come out as exact zeros.
    EXPECT_NEAR(-1.0f, f.Velocity(0).x, 1e-5f);
    EXPECT_EQ(Vector3f::zero, f.Velocity(1));

    // World-space limits on a local system turned a quarter about z: local x is world y.
    ClampFixture g;
    g.module.separateAxis = true;
    g.module.inWorldSpace = true;
    g.module.dampen = 1.0f;
    g.module.x.Reset(kMinMaxCurveScalar, 100.0f);
    g.module.y.Reset(kMinMaxCurveScalar, 1.0f);
    g.module.z.Reset(kMinMaxCurveScalar, 100.0f);
    // A quaternion holds the sine and cosine of half the angle, so a quarter turn of pi / 2 needs
    // pi / 4 here.
    const float half = std::numbers::pi_v<float> * 0.25f;
    // The offset of 5 along x must have no effect, because velocities are converted without
    // translation.
    g.state.m_EmitterMatrix.SetRotationTranslationScale(Vector3f(5, 0, 0), Quaternionf(0, 0, std::sin(half), std::cos(half)), Vector3f::one);
    // The inverse has to be taken after the matrix is set, as Update reads both matrices as a
    // matching pair.
    g.state.m_EmitterMatrix.InvertAffine(&g.state.m_WorldToSimulation);
    g.SetVelocity(0, Vector3f(3, 0, 0), Vector3f(1, 0, 0));
    g.Step(0.02f);
    // Total local (4, 0, 0) is world (0, 4, 0), limited to (0, 1, 0), local (1, 0, 0).
    EXPECT_NEAR(0.0f, g.Velocity(0).x, 1e-5f);
    EXPECT_NEAR(0.0f, g.Velocity(0).y, 1e-5f);
}

// The three axes are dispatched under one shared variant although their modes differ, so each must
// still be evaluated according to its own mode.
TEST(ClampVelocityModule, MixedAxisModesReadOnlyTheirOwnCurveData)
{
    ClampFixture f;
    f.module.separateAxis = true;
    f.module.dampen = 1.0f;
    ASSERT_TRUE(MakeCurveOfVariant(f.module.x, kMinMaxCurveEvalOptimizedCurve, 2.0f));
    f.module.y.Reset(kMinMaxCurveTwoScalars, 3.0f);
    // Equal ends make the result 3 whatever the particle's random draw.
    f.module.y.minScalar = 3.0f;
    f.module.z.Reset(kMinMaxCurveScalar, 4.0f);
    // The constant axis is left without curve data, so the test depends on the kernel not needing
    // any for z.
    f.module.z.ReleaseCurves();
    f.SetVelocity(0, Vector3f(0, 50, -50));
    f.Step(0.02f);
    EXPECT_NEAR(3.0f, f.Velocity(0).y, 1e-5f);
    EXPECT_NEAR(-4.0f, f.Velocity(0).z, 1e-5f);
}

// The limit stays out of this test because dampen is 0 in a fresh fixture, so the change in speed
// comes from drag alone.
TEST(ClampVelocityModule, DragSlowsWithoutReversing)
{
    struct Case
    {
        const char* what;
        float drag;
        bool bySize;
        bool byVelocity;
        float size;
        float speed;
        float dt;
        float expected;
    };
    const float pi = std::numbers::pi_v<float>;
    // In the size row the deceleration is 0.1 * pi, and half a second takes off 0.05 pi. In the
    // speed row it is 0.1 * 2^2 = 0.4, and half a second takes off 0.2. The first row would reach
    // 0.1 - 0.2 and must stop at 0.
    const Case cases[] = {
        { "stops at 0", 2.0f, false, false, 1.0f, 0.1f, 0.1f, 0.0f },
        { "plain deceleration", 2.0f, false, false, 1.0f, 1.0f, 0.1f, 0.8f },
        { "size 2 gives the area pi", 0.1f, true, false, 2.0f, 1.0f, 0.5f, 1.0f - 0.05f * pi },
        { "by speed squared", 0.1f, false, true, 1.0f, 2.0f, 0.5f, 2.0f - 0.2f },
    };
    for (const Case& c : cases)
    {
        ClampFixture f;
        f.module.drag.Reset(kMinMaxCurveScalar, c.drag);
        f.module.multiplyDragByParticleSize = c.bySize;
        f.module.multiplyDragByParticleVelocity = c.byVelocity;
        f.particles.startSize[0][0] = c.size;
        f.SetVelocity(0, Vector3f(0, 0, c.speed));
        f.Step(c.dt);
        EXPECT_NEAR(c.expected, f.Velocity(0).z, 1e-5f) << c.what;
        EXPECT_EQ(0.0f, f.Velocity(0).x) << c.what;
    }
}

TEST(ClampVelocityModule, ResetKeepsTheLimitsAndStoredValuesAreClamped)
{
    ClampNode node;
    node.module.x.Reset(kMinMaxCurveScalar, 3.0f);
    node.module.dampen = 0.7f;
    node.module.Reset();
    EXPECT_EQ(3.0f, node.module.x.scalar);
    EXPECT_EQ(0.0f, node.module.dampen);
    EXPECT_TRUE(node.module.multiplyDragByParticleSize);

    // Assigned directly, so these out-of-range values bypass the clamping of the property setter
    // and are left for Transfer to correct.
    node.module.magnitude.Reset(kMinMaxCurveScalar, -2.0f);
    node.module.dampen = 1.5f;
    node.module.drag.Reset(kMinMaxCurveScalar, 250000.0f);
    node.module.separateAxis = true;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(node);
    TypeTree tree;
    BuildTypeTree(node, tree);
    ClampNode binary, converted;
    ASSERT_TRUE(ReadBinaryBytes(binary, bytes));
    ASSERT_TRUE(ReadConvertingBytes(converted, bytes, tree));
    // The source node is checked as well, because Transfer clamps the members of the object it
    // writes from.
    for (ClampNode* read : { &node, &binary, &converted })
    {
        EXPECT_EQ(0.0f, read->module.magnitude.scalar);
        EXPECT_EQ(1.0f, read->module.dampen);
        EXPECT_EQ(100000.0f, read->module.drag.scalar);
        EXPECT_TRUE(read->module.separateAxis);
        EXPECT_EQ(3.0f, read->module.x.scalar);
    }
}

using ClampVelocityModuleBinding = ParticleModuleBindingTest;

TEST_F(ClampVelocityModuleBinding, WritesKeepTheirRanges)
{
    struct Case
    {
        const char* name;
        float written;
        float stored;
    };
    // Dampen is held to 0-1 and drag to 0-100000, while the speed limits have just the lower
    // bound. Writing 0.5 to the bool reads back as 1.
    const Case cases[] = {
        { "ClampVelocityModule.dampen", 1.5f, 1.0f },
        { "ClampVelocityModule.dampen", -1.0f, 0.0f },
        { "ClampVelocityModule.drag.scalar", 250000.0f, 100000.0f },
        { "ClampVelocityModule.drag.minScalar", -3.0f, 0.0f },
        { "ClampVelocityModule.magnitude.scalar", 250000.0f, 250000.0f },
        { "ClampVelocityModule.z.minScalar", -1.0f, 0.0f },
        { "ClampVelocityModule.enabled", 0.5f, 1.0f },
    };
    for (const Case& c : cases)
    {
        m_Binding.SetFloat(*m_System, c.name, c.written);
        EXPECT_EQ(c.stored, m_Binding.GetFloat(*m_System, c.name)) << c.name;
    }
}
