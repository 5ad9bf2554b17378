/*
 * Checks the inherit-velocity module in three ways: by running Update on four particles, by
 * passing it through the serializers, and by writing its properties through the binding. The
 * Update tests share a fixture whose Step clears the animated velocity first, so each result is
 * the contribution of a single step. The expected numbers follow from emitter velocity times
 * factor.
 */
#include "Runtime/ParticleSystem/modules/Motion/InheritVelocityModule.h"

#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/Parameters/CurveTestKeys.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleEmission.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
struct InheritFixture
{
    InheritFixture() : settings(kMemParticles), state(kMemParticles), particles(kMemParticles)
    {
        // Without stored birth velocities the at-birth path returns early, and the curve case
        // below would see zero.
        particles.EnableEmitterVelocity();
        MakeTestParticles(particles, 4);
        // Zero birth velocities let a test set just the lane and axis it needs and expect 0 from
        // the others.
        for (int axis = 0; axis < 3; ++axis)
            for (size_t index = 0; index < 4; ++index)
                particles.emitterVelocity[axis].data()[index] = 0.0f;
        settings.moveWithTransform = kSimulationSpaceWorld;
        module.enabled = true;
    }
    // The animated velocity cleared, as at the start of every step, then one update.
    Vector3f Step(size_t index = 0)
    {
        // Update adds to what is there, so without this a second Step at velocity (2, 0, -1) would
        // return (4, 0, -2).
        for (int axis = 0; axis < 3; ++axis)
            for (size_t lane = 0; lane < 4; ++lane)
                particles.animatedVelocity[axis][lane] = 0.0f;
        // All four lanes are updated whichever index is asked for; the index only picks the lane
        // returned.
        module.Update(settings, state, particles, 0, particles.Count());
        return Vector3f(particles.animatedVelocity[0][index], particles.animatedVelocity[1][index], particles.animatedVelocity[2][index]);
    }

    InheritVelocityModule module { kMemParticles };
    ParticleSystemMainSettings settings;
    ParticleSystemState state;
    ParticleArrays particles;
};

// Forwards to the module's own Transfer, so the serialization helpers run its clamping too.
struct InheritNode
{
    InheritVelocityModule module { kMemParticles };
    static const char* GetTypeString() { return "InheritVelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};
}

TEST(InheritVelocityModule, CurrentModeFollowsTheEmitterEveryStepAndStopsWithIt)
{
    InheritFixture f;
    f.module.m_Mode = 1;
    f.module.m_Curve.Reset(kMinMaxCurveScalar, 1.0f);
    f.state.emitterVelocity = Vector3f(2, 0, -1);
    EXPECT_EQ(Vector3f(2, 0, -1), f.Step());
    // The same result again shows that the contribution does not build up over steps.
    EXPECT_EQ(Vector3f(2, 0, -1), f.Step());
    f.state.emitterVelocity = Vector3f::zero;
    EXPECT_EQ(Vector3f::zero, f.Step());

    // Two constants: each particle keeps its own share for life.
    f.module.m_Curve.Reset(kMinMaxCurveTwoScalars, 1.0f);
    // With the range 0 to 1 the factor equals the particle's random number, which makes the
    // expected x simply 10 times that number.
    f.module.m_Curve.minScalar = 0.0f;
    f.state.emitterVelocity = Vector3f(10, 0, 0);
    for (size_t index = 0; index < 4; ++index)
    {
        // The salt has to be the one the module uses, or the seed would give a different number.
        const float share = ParticleSeedRandom(f.particles.seed[index], kInheritVelocitySalt);
        EXPECT_FLOAT_EQ(10.0f * share, f.Step(index).x) << index;
        EXPECT_FLOAT_EQ(10.0f * share, f.Step(index).x) << index;
    }

    // A local system inherits nothing.
    f.settings.moveWithTransform = kSimulationSpaceLocal;
    // Update returns before adding anything, so the cleared velocity comes back.
    EXPECT_EQ(Vector3f::zero, f.Step());
}

TEST(InheritVelocityModule, InitialModeUsesTheBirthVelocityOnlyForCurveFactors)
{
    InheritFixture f;
    f.state.emitterVelocity = Vector3f(-7, 7, 7);  // the emitter now: never read in this mode
    f.particles.emitterVelocity[0][0] = 10.0f;
    // A constant factor was applied once at emission.
    f.module.m_Curve.Reset(kMinMaxCurveScalar, 0.5f);
    // Adding the constant here as well would give 10 * 0.5 = 5 in x, on top of the share given at
    // emission.
    EXPECT_EQ(Vector3f::zero, f.Step());
    // A curve 0 to 1: 0.5 at half the lifetime.
    f.module.m_Curve.Reset(kMinMaxCurveSingleCurve, 1.0f);
    // Age 50 becomes curve time 0.5, the factor is 0.5, and the birth velocity 10 gives 5.
    f.particles.agePercent[0] = 50.0f;
    const Vector3f inherited = f.Step();
    EXPECT_NEAR(5.0f, inherited.x, 1e-4f);
    // The birth velocity is 0 in y while the emitter's present one is 7, so reading the wrong
    // source would show here as 3.5.
    EXPECT_EQ(0.0f, inherited.y);
}

TEST(InheritVelocityModule, StoredModeAndFactorAreClamped)
{
    struct Case
    {
        int32_t mode;
        float scalar;
        int32_t storedMode;
        float storedScalar;
    };
    // One case above both limits, one below both and one inside them that must come through
    // unchanged.
    const Case cases[] = { { 5, 250000.0f, 1, 100000.0f }, { -3, -250000.0f, 0, -100000.0f }, { 1, 0.5f, 1, 0.5f } };
    for (const Case& c : cases)
    {
        InheritNode node;
        node.module.m_Mode = c.mode;
        node.module.m_Curve.Reset(kMinMaxCurveScalar, c.scalar);
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(node);
        TypeTree tree;
        BuildTypeTree(node, tree);
        InheritNode binary, converted;
        ASSERT_TRUE(ReadBinaryBytes(binary, bytes));
        ASSERT_TRUE(ReadConvertingBytes(converted, bytes, tree));
        // The written node is checked too, because Transfer clamps the object it visits even when
        // writing.
        for (InheritNode* read : { &node, &binary, &converted })
        {
            EXPECT_EQ(c.storedMode, read->module.m_Mode) << c.mode;
            EXPECT_EQ(c.storedScalar, read->module.m_Curve.scalar) << c.mode;
        }
    }
}

using InheritVelocityModuleBinding = ParticleModuleBindingTest;

// The full property paths select rows of the module's table, so this covers the setter's clamping
// as well as the lookup by name.
TEST_F(InheritVelocityModuleBinding, ScalarWritesStayWithinTheLimit)
{
    m_Binding.SetFloat(*m_System, "InheritVelocityModule.m_Curve.scalar", 250000.0f);
    EXPECT_EQ(100000.0f, m_Binding.GetFloat(*m_System, "InheritVelocityModule.m_Curve.scalar"));
    m_Binding.SetFloat(*m_System, "InheritVelocityModule.m_Curve.minScalar", -250000.0f);
    EXPECT_EQ(-100000.0f, m_Binding.GetFloat(*m_System, "InheritVelocityModule.m_Curve.minScalar"));
    m_Binding.SetFloat(*m_System, "InheritVelocityModule.enabled", 1.0f);
    // Read from the system's module directly, which shows that the write reached the real field
    // and not just the getter.
    EXPECT_TRUE(m_System->GetModules().inheritVelocity.enabled);
}
