/*
 * Checks how particle sizes are scaled over age and over speed, on small hand-filled particle
 * arrays. The array path fills animatedSize from startSize, while EvaluateParticle scales a size
 * passed in for one copied record; both are held to the same curve settings. The last two tests
 * turn to the speed module, first chained after the size module through UpdateSizes, then alone
 * through the serializers.
 */
#include "Runtime/ParticleSystem/modules/Appearance/SizeModule.h"

#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/Update/ParticleRecord.h"
#include "Runtime/ParticleSystem/Update/ParticleSimulationStep.h"
#include "Runtime/ParticleSystem/modules/Appearance/SizeBySpeedModule.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Draws of the size module's stream that are exactly 0 and exactly 1.
constexpr uint32_t kSizeSeedDrawingZero = 1929813590u;
constexpr uint32_t kSizeSeedDrawingOne = 1934060378u;

// Gives the serialization helpers an object with a type string and a Transfer. The call is
// forwarded straight to the module, so the module's fields become the object's own fields.
struct SizeBySpeedNode
{
    SizeBySpeedModule module { kMemParticles };
    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};
}

TEST(SizeModule, TheDefaultCurveGrowsFromNothingToTheStartSizeAndNegativeValuesGiveZero)
{
    ParticleArrays particles(kMemParticles);
    particles.EnableAnimatedSize();
    MakeTestParticles(particles, 3);
    // Age is a percentage: 0, 50 and 100 put the rising line at 0, 0.5 and 1, so a start size of 4
    // becomes 0, 2 and 4.
    const float ages[] = { 0.0f, 50.0f, 100.0f };
    for (size_t index = 0; index < 3; ++index)
    {
        particles.agePercent[index] = ages[index];
        particles.startSize[0][index] = 4.0f;
    }
    SizeModule module(kMemParticles);
    module.Update(particles, 0, 3);
    EXPECT_NEAR(0.0f, particles.animatedSize[0][0], 1e-5f);
    EXPECT_NEAR(2.0f, particles.animatedSize[0][1], 1e-4f);
    EXPECT_NEAR(4.0f, particles.animatedSize[0][2], 1e-4f);
    EXPECT_EQ(4.0f, particles.startSize[0][1]);  // the start size itself stays

    // A constant of -2 on a start size of 4 would give -8; the cut at 0 has to apply at each age.
    module.x.Reset(kMinMaxCurveScalar, -2.0f);
    module.Update(particles, 0, 3);
    for (size_t index = 0; index < 3; ++index)
        EXPECT_EQ(0.0f, particles.animatedSize[0][index]);
}

TEST(SizeModule, AxesFollowTheirOwnCurvesOnlyWithSeparateAxes)
{
    struct Case { bool separateAxes; Vector3f start, expected; };
    // In the shared case z is the telling axis: x's factor 2 turns 3 into 6, whereas z's own 0.5
    // would give 1.5. The y curve also holds 2, so y alone could not tell the two apart.
    const Case cases[] = {
        { true, Vector3f(1.0f, 1.0f, 1.0f), Vector3f(1.0f, 2.0f, 0.5f) },
        { false, Vector3f(1.0f, 2.0f, 3.0f), Vector3f(2.0f, 4.0f, 6.0f) },  // x's curve on every axis
    };
    for (const Case& test : cases)
    {
        ParticleArrays particles(kMemParticles);
        particles.EnableSize3D();
        particles.EnableAnimatedSize();
        MakeTestParticles(particles, 1);
        for (int axis = 0; axis < 3; ++axis)
            particles.startSize[axis][0] = test.start[axis];
        SizeModule module(kMemParticles);
        module.separateAxes = test.separateAxes;
        module.x.Reset(kMinMaxCurveScalar, test.separateAxes ? 1.0f : 2.0f);
        module.y.Reset(kMinMaxCurveScalar, 2.0f);
        module.z.Reset(kMinMaxCurveScalar, 0.5f);
        module.Update(particles, 0, 1);
        // EvaluateParticle multiplies in place, so it gets a copy of the start size and must land
        // on the same values as the array path.
        Vector3f single = test.start;
        module.EvaluateParticle(CopyParticleRecord(particles, 0), true, single);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FLOAT_EQ(test.expected[axis], particles.animatedSize[axis][0]) << test.separateAxes << " axis " << axis;
            EXPECT_FLOAT_EQ(test.expected[axis], single[axis]) << test.separateAxes << " axis " << axis;
        }
    }
}

TEST(SizeModule, TwoConstantsKeepEachParticlesFactorForLife)
{
    ParticleArrays particles(kMemParticles);
    particles.EnableSize3D();
    particles.EnableAnimatedSize();
    MakeTestParticles(particles, 2);
    // Draws of 0 and 1 pick the two ends of the range from 1 to 3. The factor depends on the seed
    // and not on age, so it must be the same at 10 and at 90 percent.
    particles.seed[0] = kSizeSeedDrawingZero;
    particles.seed[1] = kSizeSeedDrawingOne;
    SizeModule module(kMemParticles);
    SetTwoConstants(module.x, 1.0f, 3.0f);
    for (float age : { 10.0f, 90.0f })
    {
        particles.agePercent[0] = particles.agePercent[1] = age;
        module.Update(particles, 0, 2);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_EQ(1.0f, particles.animatedSize[axis][0]) << age;
            EXPECT_EQ(3.0f, particles.animatedSize[axis][1]) << age;
        }
    }
}

TEST(SizeModule, ASingleParticleWithoutLifetimeIsEvaluatedAtTheStart)
{
    SizeModule module(kMemParticles);  // the rising line
    // With both lifetimes 0 the normalized age would be 0 / 0; the evaluation has to take it as 0,
    // where the rising line gives 0.
    ParticleRecord record {};
    record.startLifetime = 0.0f;
    record.remainingLifetime = 0.0f;
    Vector3f size(2.0f, 2.0f, 2.0f);
    module.EvaluateParticle(record, false, size);
    EXPECT_EQ(0.0f, size.x);
    EXPECT_EQ(2.0f, size.y);  // one axis only without the all-axes flag
}

TEST(SizeBySpeedModule, TheCurveReadsTheMappedSpeedOnTheSizeModulesResultOrTheStartSize)
{
    ParticleSystemModules modules(kMemParticles);
    ParticleArrays particles(kMemParticles);
    particles.EnableAnimatedSize();
    MakeTestParticles(particles, 3);
    const float speeds[] = { 0.0f, 5.0f, 20.0f };
    for (size_t index = 0; index < 3; ++index)
    {
        // Against a range of 0 to 10 the speeds map to curve times 0, 0.5 and, held at the end, 1.
        // On a start size of 2 that gives 0, 1 and 2.
        SetTestSpeed(particles, index, speeds[index]);
        particles.startSize[0][index] = 2.0f;
        particles.agePercent[index] = 50.0f;
    }
    SizeBySpeedModule& bySpeed = modules.sizeBySpeed;
    bySpeed.enabled = true;
    bySpeed.range = Vector2f(0.0f, 10.0f);
    UpdateSizes(modules, particles, 0, 3);
    EXPECT_EQ(0.0f, particles.animatedSize[0][0]);  // at rest: no division, curve time 0
    EXPECT_NEAR(1.0f, particles.animatedSize[0][1], 1e-4f);
    EXPECT_NEAR(2.0f, particles.animatedSize[0][2], 1e-4f);

    // After an enabled size module (half way through life: half size) the factors multiply.
    modules.size.enabled = true;
    UpdateSizes(modules, particles, 0, 3);
    EXPECT_NEAR(0.5f, particles.animatedSize[0][1], 1e-4f);
    EXPECT_NEAR(1.0f, particles.animatedSize[0][2], 1e-4f);

    modules.size.enabled = false;
    // With the size module off, the factor 2 must start from the start size 2 again and give 4,
    // not build on the sizes left by the previous call.
    bySpeed.x.Reset(kMinMaxCurveScalar, 2.0f);
    UpdateSizes(modules, particles, 0, 3);
    for (size_t index = 0; index < 3; ++index)
        EXPECT_EQ(4.0f, particles.animatedSize[0][index]) << index;

    ParticleRecord record = CopyParticleRecord(particles, 2);
    Vector3f size(1.0f, 1.0f, 1.0f);
    bySpeed.EvaluateParticle(record, true, size);
    EXPECT_EQ(Vector3f(2.0f, 2.0f, 2.0f), size);
}

TEST(SizeBySpeedModule, EverySerializerKeepsTheSettingsAndNegativeRangeEndsBecomeZero)
{
    SizeBySpeedNode node;
    node.module.enabled = true;
    node.module.separateAxes = true;
    node.module.y.Reset(kMinMaxCurveTwoScalars, 3.0f);
    node.module.range = Vector2f(1.0f, 4.0f);
    // Only y was switched to two scalars while x keeps the curve it was built with, so the modes
    // must come back per axis.
    CheckThroughEverySerializer(node, [](const SizeBySpeedNode& expected, const SizeBySpeedNode& actual) {
        EXPECT_EQ(expected.module.enabled, actual.module.enabled);
        EXPECT_EQ(expected.module.separateAxes, actual.module.separateAxes);
        EXPECT_EQ(kMinMaxCurveTwoScalars, actual.module.y.GetMode());
        EXPECT_EQ(kMinMaxCurveSingleCurve, actual.module.x.GetMode());
        EXPECT_TRUE(actual.module.x.IsOptimized());
        EXPECT_EQ(expected.module.range.y, actual.module.range.y);
    });
    node.module.range = Vector2f(-2.0f, 3.0f);
    SizeBySpeedNode read;
    ASSERT_TRUE(ReadBinaryBytes(read, WriteBinaryBytes(node)));
    EXPECT_EQ(Vector2f(0.0f, 3.0f), read.module.range);
}
