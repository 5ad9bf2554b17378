/*
 * Checks the angular velocities the two rotation modules add and the rotation that already aged
 * particles receive at once. The tests fill a few particles by hand, call the modules directly or
 * through StepSpin, and compare mostly the z arrays (index 2) with values worked out beforehand.
 * Because the modules add to what is there, a test that updates twice clears the angular velocity
 * in between. The last two tests follow settings through the serializers and through the named
 * float properties, size modules included.
 */
#include "Runtime/ParticleSystem/modules/Motion/RotationModule.h"

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ParticleSystem/Update/ParticleSimulationStep.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/Motion/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// A draw of exactly 0 of the rotation-direction stream: the one particle a flip share of 0 turns.
constexpr uint32_t kSeedTurningBack = 17264867u;

// Pairs the module with a type name and a Transfer, which is the shape the serialization helpers
// are given. Forwarding to the module keeps its own field code under test.
struct RotationBySpeedNode
{
    RotationBySpeedModule module { kMemParticles };
    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// The steps' first module work: spin cleared, then the rotation modules.
void StepSpin(ParticleSystemModules& modules, ParticleArrays& particles)
{
    // Called for its clearing of the angular velocity. Without it a second step would add to the
    // first and read 1.5707964 instead of 0.7853982.
    modules.initial.UpdateGravity(particles, 0, particles.Count(), SplatFloat4(0.1f), Vector3f::zero, 0.0f, true);
    UpdateRotationModules(modules, particles, 0, particles.Count());
}
}

TEST(RotationModule, TheDefaultTurnsAQuarterTurnEverySecondAndADrawOfZeroTurnsBack)
{
    ParticleSystemModules modules(kMemParticles);
    modules.rotation.enabled = true;
    modules.rotation.x.Reset(kMinMaxCurveScalar, 5.0f);  // ignored without separate axes
    ParticleArrays particles(kMemParticles);
    particles.EnableAngularVelocity();
    particles.EnableRotation3D();
    MakeTestParticles(particles, 3);
    // Only the third particle gets this seed, so its neighbours in the same group of four show
    // that the sign is chosen for each lane.
    particles.seed[2] = kSeedTurningBack;
    for (int step = 0; step < 2; ++step)
    {
        StepSpin(modules, particles);
        EXPECT_FLOAT_EQ(0.7853982f, particles.angularVelocity[2][0]);
        EXPECT_FLOAT_EQ(0.7853982f, particles.angularVelocity[2][1]);
        EXPECT_FLOAT_EQ(-0.7853982f, particles.angularVelocity[2][2]);
        // The x curve holds 5, yet this stays 0 because separateAxes is off.
        EXPECT_EQ(0.0f, particles.angularVelocity[0][0]);
    }

    // Both modules at constant 1: they add within the step.
    modules.rotation.curve.Reset(kMinMaxCurveScalar, 1.0f);
    modules.rotationBySpeed.enabled = true;
    modules.rotationBySpeed.curve.Reset(kMinMaxCurveScalar, 1.0f);
    StepSpin(modules, particles);
    // 1 from each module gives 2; a module that stored its value instead of adding it would leave
    // 1.
    EXPECT_FLOAT_EQ(2.0f, particles.angularVelocity[2][0]);
}

TEST(RotationModule, AParticleWhoseStartRotationWasNegatedTurnsNegativelyForLife)
{
    InitialModule initial(kMemParticles);
    initial.random.SetSeed(5);
    // A constant start rotation of 1 makes the sign of the z rotation tell directly whether a
    // particle was negated.
    initial.startRotation.Reset(kMinMaxCurveScalar, 1.0f);
    initial.randomizeRotationDirection = 0.5f;
    ParticleArrays particles(kMemParticles);
    particles.EnableAngularVelocity();
    particles.Reserve(64);
    particles.Resize(40);
    initial.InitializeParticles(particles, Matrix4x4f::identity, 0, 40, 0.0f);
    RotationModule rotation(kMemParticles);
    rotation.enabled = true;
    // Two ages, because the direction must not depend on how far a particle is through its life.
    for (float age : { 0.0f, 60.0f })
    {
        for (size_t index = 0; index < 40; ++index)
        {
            particles.agePercent[index] = age;
            // Update adds, so without this a wrong sign at age 60 would only cancel the first pass
            // to 0, and a particle that turns positively would still pass the check.
            particles.angularVelocity[2][index] = 0.0f;
        }
        // The share has to equal randomizeRotationDirection above, since the direction is worked
        // out again from it and not read from the rotation.
        rotation.Update(particles, SplatFloat4(0.5f), 0, 40);
        for (size_t index = 0; index < 40; ++index)
            ASSERT_EQ(particles.rotation[2][index] < 0.0f, particles.angularVelocity[2][index] < 0.0f) << index << " at " << age;
    }
}

TEST(RotationBySpeedModule, TheCurveReadsTheMappedSpeedAndConstantsIgnoreIt)
{
    RotationBySpeedModule module(kMemParticles);
    module.range = Vector2f(2.0f, 4.0f);
    module.curve.Reset(kMinMaxCurveSingleCurve, 1.0f);  // the rising line
    ParticleArrays particles(kMemParticles);
    particles.EnableAngularVelocity();
    MakeTestParticles(particles, 3);
    // With the range 2 to 4, speed 1 lies below and reads the line at 0, speed 3 lies halfway and
    // reads 0.5, and speed 10 is held at the end and reads 1.
    const float speeds[] = { 1.0f, 3.0f, 10.0f };
    const float expected[] = { 0.0f, 0.5f, 1.0f };
    for (size_t index = 0; index < 3; ++index)
        SetTestSpeed(particles, index, speeds[index]);
    module.Update(particles, SplatFloat4(0.0f), 0, 3);
    for (size_t index = 0; index < 3; ++index)
        EXPECT_NEAR(expected[index], particles.angularVelocity[2][index], 1e-4f) << speeds[index];

    module.curve.Reset(kMinMaxCurveScalar, 3.0f);
    // Cleared because Update adds: the third particle would otherwise end at 1 + 3 = 4.
    for (size_t index = 0; index < 3; ++index)
        particles.angularVelocity[2][index] = 0.0f;
    module.Update(particles, SplatFloat4(0.0f), 0, 3);
    for (size_t index = 0; index < 3; ++index)
        EXPECT_EQ(3.0f, particles.angularVelocity[2][index]);
}

TEST(RotationModule, AgedParticlesGainTheIntegralOverTheirAge)
{
    RotationModule module(kMemParticles);
    module.curve.Reset(kMinMaxCurveScalar, 2.0f);
    ParticleArrays particles(kMemParticles);
    MakeTestParticles(particles, 2);
    particles.agePercent[0] = particles.agePercent[1] = 25.0f;
    particles.invStartLifetime[0] = 0.25f;  // 4 s: 1 s old
    particles.invStartLifetime[1] = 0.0f;   // an infinite lifetime given by a script
    module.IntegrateAgedParticles(particles, SplatFloat4(0.0f));
    // Ages are percentages, so 25 percent of 4 s is 1 s, and 1 s at 2 radians per second gives 2.
    EXPECT_FLOAT_EQ(2.0f, particles.rotation[2][0]);
    EXPECT_EQ(0.0f, particles.rotation[2][1]);

    // A rising line integrates to t^2 / 2 over normalized age: 1/32 of the 4 s life.
    module.curve.Reset(kMinMaxCurveSingleCurve, 1.0f);
    // The integral is added to the rotation, so the 2 from the first call has to go before 0.125
    // can be checked.
    particles.rotation[2][0] = 0.0f;
    module.IntegrateAgedParticles(particles, SplatFloat4(0.0f));
    EXPECT_NEAR(4.0f * 0.25f * 0.25f * 0.5f, particles.rotation[2][0], 1e-4f);
}

TEST(RotationBySpeedModule, EverySerializerKeepsTheSettingsAndNegativeRangeEndsBecomeZero)
{
    RotationBySpeedNode node;
    node.module.enabled = true;
    node.module.separateAxes = true;
    node.module.x.Reset(kMinMaxCurveTwoScalars, 3.0f);
    node.module.range = Vector2f(1.0f, 5.0f);
    CheckThroughEverySerializer(node, [](const RotationBySpeedNode& expected, const RotationBySpeedNode& actual) {
        EXPECT_EQ(expected.module.enabled, actual.module.enabled);
        EXPECT_EQ(expected.module.separateAxes, actual.module.separateAxes);
        EXPECT_EQ(kMinMaxCurveTwoScalars, actual.module.x.GetMode());
        // The z curve was never set on the node, so this is the default pi / 4 after the round
        // trip.
        EXPECT_FLOAT_EQ(0.7853982f, actual.module.curve.scalar);
        EXPECT_EQ(expected.module.range, actual.module.range);
    });
    // A lower end of -1 comes back as 0 after one write and read, while the valid upper end 5 is
    // kept.
    node.module.range = Vector2f(-1.0f, 5.0f);
    RotationBySpeedNode read;
    ASSERT_TRUE(ReadBinaryBytes(read, WriteBinaryBytes(node)));
    EXPECT_EQ(Vector2f(0.0f, 5.0f), read.module.range);
}

namespace
{
// An alias gives the shared fixture a suite name of its own in the test listing.
typedef ParticleModuleBindingTest AxisCurvesBindingTest;
}

TEST_F(AxisCurvesBindingTest, CurveScalarsAreStoredAsGivenAndRangeEndsRaisedToZero)
{
    struct Case { const char* name; float value, stored; };
    // Each row writes `value` by name and expects `stored` back. The last row shows that a flag
    // keeps only on or off: a small negative value switches it on and reads back as 1.
    const Case cases[] = {
        { "RotationModule.curve.scalar", 3.14159f, 3.14159f },  // radians per second, unconverted
        { "RotationBySpeedModule.range.x", -3.0f, 0.0f },
        { "RotationBySpeedModule.range.y", 6.0f, 6.0f },
        { "SizeModule.z.minScalar", -2.0f, -2.0f },            // size curves keep no range
        { "SizeBySpeedModule.range.x", -1.0f, 0.0f },
        { "SizeBySpeedModule.enabled", -0.002f, 1.0f },
    };
    for (const Case& test : cases)
    {
        m_Binding.SetFloat(*m_System, test.name, test.value);
        EXPECT_EQ(test.stored, m_Binding.GetFloat(*m_System, test.name)) << test.name;
    }
    // Looks at the fields themselves, so a getter that merely repeated the written value would not
    // pass. The two range rows together leave (0, 6).
    EXPECT_EQ(Vector2f(0.0f, 6.0f), m_System->GetModules().rotationBySpeed.range);
    EXPECT_EQ(-2.0f, m_System->GetModules().size.z.minScalar);
}
