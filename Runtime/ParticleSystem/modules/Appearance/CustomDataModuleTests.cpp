/*
 * Checks the two per-particle data streams from storage to simulation: out-of-range settings after
 * a binary round trip, survival through the serializers, the type tree's field order, the values
 * written into the particle arrays, and access by property name. The update tests share one
 * device: MakeStreamParticles fills both streams with kUnwritten, the module then runs directly or
 * through SimulateStep, and an entry still holding that value shows that nothing was written
 * there. CustomDataNode lends the module to the serialization helpers.
 */
#include "Runtime/ParticleSystem/modules/Appearance/CustomDataModule.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/Update/ParticleSimulationStep.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Transfer only forwards, so the stored fields are the module's own with no extra level around
// them, and the type string is the module's too.
struct CustomDataNode
{
    CustomDataModule module { kMemParticles };
    static const char* GetTypeString() { return "CustomDataModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// The curves and colours in the tests that call Update yield no negative number, so an entry equal
// to this was left alone.
constexpr float kUnwritten = -7.0f;

// Both streams' arrays, every entry kUnwritten, ages spread over the lifetime.
void MakeStreamParticles(ParticleArrays& particles, size_t count)
{
    // Both streams are switched on before the particles are made, because the loop below writes
    // count entries into their arrays.
    particles.EnableCustomData(0);
    particles.EnableCustomData(1);
    MakeTestParticles(particles, count);
    for (size_t index = 0; index < count; ++index)
    {
        // 7 and 100 share no factor, so up to 100 particles get distinct ages: 0, 7, 14 and so on,
        // 77 for the twelfth.
        particles.agePercent[index] = float(index * 7 % 100);
        for (int component = 0; component < 4; ++component)
        {
            particles.customData1[component][index] = kUnwritten;
            particles.customData2[component][index] = kUnwritten;
        }
    }
}
}

TEST(CustomDataModule, StoredModesAndComponentCountsAreHeldInRange)
{
    struct Case { int32_t mode, count, modeRead, countRead; };
    // The mode is tried on stream 0 and the count on stream 1. Mode 5 comes back as 2 and -3 as 0,
    // a count of 0 as 1 and 9 as 4; the last case is already in range and must pass unchanged.
    const Case cases[] = { { 5, 0, 2, 1 }, { -3, 9, 0, 4 }, { 1, 3, 1, 3 } };
    for (const Case& test : cases)
    {
        CustomDataNode written;
        written.module.mode[0] = test.mode;
        written.module.vectorComponentCount[1] = test.count;
        CustomDataNode read;
        ASSERT_TRUE(ReadBinaryBytes(read, WriteBinaryBytes(written)));
        EXPECT_EQ(test.modeRead, read.module.mode[0]) << test.mode;
        EXPECT_EQ(test.countRead, read.module.vectorComponentCount[1]) << test.count;
    }
}

TEST(CustomDataModule, EverySerializerKeepsBothStreams)
{
    CustomDataNode node;
    // These values differ from what Reset leaves, so a field dropped by a serializer would come
    // back as its default and fail below.
    node.module.enabled = true;
    node.module.mode[1] = 2;
    node.module.vectorComponentCount[0] = 3;
    node.module.color[1].Reset(kMinMaxGradientRandomColor);
    node.module.vector[1][3].Reset(kMinMaxCurveSingleCurve, 2.0f);
    CheckThroughEverySerializer(node, [](const CustomDataNode& expected, const CustomDataNode& actual) {
        EXPECT_EQ(expected.module.mode[1], actual.module.mode[1]);
        EXPECT_EQ(expected.module.vectorComponentCount[0], actual.module.vectorComponentCount[0]);
        EXPECT_EQ(kMinMaxGradientRandomColor, actual.module.color[1].minMaxState);
        EXPECT_EQ(kMinMaxCurveSingleCurve, actual.module.vector[1][3].GetMode());
        EXPECT_TRUE(actual.module.vector[1][3].IsOptimized());
        // Stream 1's count was not set, so this checks that a default survives next to changed
        // fields.
        EXPECT_EQ(4, actual.module.vectorComponentCount[1]);
    });
}

TEST(CustomDataModule, VectorModeWritesItsComponentsForTheRangeOnly)
{
    ParticleArrays particles(kMemParticles);
    MakeStreamParticles(particles, 12);
    CustomDataModule module(kMemParticles);
    module.mode[0] = 1;
    module.vectorComponentCount[0] = 2;
    module.vector[0][0].Reset(kMinMaxCurveScalar, 3.0f);
    module.vector[0][1].Reset(kMinMaxCurveScalar, 7.0f);
    // The third component has a curve but lies beyond the count of 2, so its 9 must not turn up
    // anywhere.
    module.vector[0][2].Reset(kMinMaxCurveScalar, 9.0f);
    // The range starts at 4, a multiple of 4 as Update requires, which leaves particles 0 to 3 to
    // show that nothing before the range is touched.
    module.Update(particles, 4, 12);
    for (size_t index = 0; index < 12; ++index)
    {
        const bool inRange = index >= 4;
        EXPECT_EQ(inRange ? 3.0f : kUnwritten, particles.customData1[0][index]) << index;
        EXPECT_EQ(inRange ? 7.0f : kUnwritten, particles.customData1[1][index]) << index;
        EXPECT_EQ(kUnwritten, particles.customData1[2][index]);
        EXPECT_EQ(kUnwritten, particles.customData1[3][index]);
        EXPECT_EQ(kUnwritten, particles.customData2[0][index]);  // stream 1 is off
    }
}

TEST(CustomDataModule, RandomComponentsAreIndependentAndFixedForLife)
{
    ParticleArrays particles(kMemParticles);
    MakeStreamParticles(particles, 8);
    CustomDataModule module(kMemParticles);
    module.mode[1] = 1;
    module.vectorComponentCount[1] = 2;
    // With constants 0 and 10 the result is simply ten times the random value, so the draw itself
    // can be compared.
    SetTwoConstants(module.vector[1][0], 0.0f, 10.0f);
    SetTwoConstants(module.vector[1][1], 0.0f, 10.0f);
    module.Update(particles, 0, 8);
    float first[8];
    size_t differ = 0;
    for (size_t index = 0; index < 8; ++index)
    {
        first[index] = particles.customData2[0][index];
        // Pins the salt as well as the formula: the first component of stream 1 uses the base plus
        // 4. Another offset would change the random values of existing effects.
        EXPECT_FLOAT_EQ(10.0f * ParticleSeedRandom(particles.seed[index], 1940387771u + 4u), first[index]);
        differ += particles.customData2[0][index] != particles.customData2[1][index];
    }
    // At least seven of the eight particles must differ between the two components; a shared draw
    // would make them all equal.
    EXPECT_GT(differ, 6u);
    // Only the ages change before the second update, so equal results show that the draw depends
    // on the seed and not on the age.
    for (size_t index = 0; index < 8; ++index)
        particles.agePercent[index] = 90.0f;
    module.Update(particles, 0, 8);
    for (size_t index = 0; index < 8; ++index)
        EXPECT_EQ(first[index], particles.customData2[0][index]);
}

TEST(CustomDataModule, ColourModeWritesExactFloatsForEveryParticleOfTheSystem)
{
    ParticleArrays particles(kMemParticles);
    MakeStreamParticles(particles, 10);
    CustomDataModule module(kMemParticles);
    module.mode[1] = 2;
    module.color[1].maxColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    // The range covers particles 4 to 7, yet all ten are expected to be written, since colours
    // ignore the range.
    module.Update(particles, 4, 8);
    // 0.25 has no exact byte form (0.25 * 255 = 63.75), so exact equality would fail if the colour
    // passed through packed bytes.
    const float expected[] = { 0.25f, 0.5f, 0.75f, 1.0f };
    for (size_t index = 0; index < 10; ++index)
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(expected[channel], particles.customData2[channel][index]) << index;

    // A random colour of a gradient stays the particle's for its whole life.
    module.color[1].Reset(kMinMaxGradientRandomColor);
    Gradient& gradient = module.color[1].GetMaxGradient();
    // Red falls from 1 to 0 while blue rises from 0 to 1, so a single sampling position makes the
    // two add up to 1.
    gradient.m_Keys[0] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    gradient.m_Keys[1] = ColorRGBAf(0.0f, 0.0f, 1.0f, 0.0f);
    module.Update(particles, 0, 10);
    float red[10];
    for (size_t index = 0; index < 10; ++index)
        red[index] = particles.customData2[0][index];
    // Mirrors the ages, 0 becoming 99 and 63 becoming 36, so a colour sampled by age would change
    // between the updates.
    for (size_t index = 0; index < 10; ++index)
        particles.agePercent[index] = 99.0f - particles.agePercent[index];
    module.Update(particles, 0, 10);
    for (size_t index = 0; index < 10; ++index)
    {
        EXPECT_EQ(red[index], particles.customData2[0][index]) << index;
        EXPECT_NEAR(1.0f - red[index], particles.customData2[2][index], 1e-6f) << index;
    }
}

TEST(CustomDataModule, NothingIsWrittenWhileDisabledOrWithBothStreamsOff)
{
    ParticleSystemModules modules(kMemParticles);
    ParticleArrays particles(kMemParticles);
    MakeStreamParticles(particles, 4);
    // The curve yields 5 from the start, so the three steps differ only in the switches. The last
    // one turns both on and proves that the step does reach the module.
    modules.customData.vector[0][0].Reset(kMinMaxCurveScalar, 5.0f);
    modules.customData.enabled = true;
    SimulateStep(modules, 0.0f, Vector3f::zero, particles, 0, nullptr, 0.01f);
    EXPECT_EQ(kUnwritten, particles.customData1[0][0]);  // both streams off
    modules.customData.enabled = false;
    modules.customData.mode[0] = 1;
    SimulateStep(modules, 0.0f, Vector3f::zero, particles, 0, nullptr, 0.01f);
    EXPECT_EQ(kUnwritten, particles.customData1[0][0]);
    modules.customData.enabled = true;
    SimulateStep(modules, 0.0f, Vector3f::zero, particles, 0, nullptr, 0.01f);
    EXPECT_EQ(5.0f, particles.customData1[0][0]);
}

namespace
{
// TEST_F takes its suite name from the fixture, so the alias gives these tests a name of their
// own.
typedef ParticleModuleBindingTest CustomDataBindingTest;
}

TEST_F(CustomDataBindingTest, ScalarsRescaleCurvesAndColoursAreStoredUnclamped)
{
    CustomDataModule& module = m_System->GetModules().customData;
    module.vector[1][2].Reset(kMinMaxCurveSingleCurve, 1.0f);
    struct Case { const char* name; float value; };
    // The -200000, 2.5 and -1 would expose a clamp to a curve limit or to the 0-1 colour range.
    const Case cases[] = {
        { "CustomDataModule.vector1_2.scalar", 5.0f },
        { "CustomDataModule.vector0_3.minScalar", -200000.0f },
        { "CustomDataModule.color0.maxColor.r", 2.5f },
        { "CustomDataModule.color1.minColor.a", -1.0f },
    };
    for (const Case& test : cases)
    {
        m_Binding.SetFloat(*m_System, test.name, test.value);
        EXPECT_EQ(test.value, m_Binding.GetFloat(*m_System, test.name)) << test.name;
    }
    // Setting the scalar must rescale the curve's optimized form too, or evaluation at the end of
    // life would still give the old height.
    EXPECT_TRUE(module.vector[1][2].IsOptimized());
    EXPECT_NEAR(5.0f, EvaluateMinMaxCurve(module.vector[1][2], 1.0f, 0.0f), 1e-5f);
    EXPECT_EQ(2.5f, module.color[0].maxColor.r);
    EXPECT_EQ(-1.0f, module.color[1].minColor.a);
    CustomDataModulePropertyBindings bindings;
    // The rows run from 0 to 32, so 33 is the first index past the table and must read as 0.
    EXPECT_EQ(0.0f, bindings.GetFloat(*m_System, 33));
}

TEST(CustomDataModule, TheTypeTreeHoldsSevenFieldsPerStreamInOrder)
{
    CustomDataNode node;
    TypeTree tree;
    BuildTypeTree(node, tree);
    const char* const order[] = { "mode0", "vectorComponentCount0", "color0", "vector0_0", "vector0_1", "vector0_2", "vector0_3",
        "mode1", "vectorComponentCount1", "color1", "vector1_0", "vector1_1", "vector1_2", "vector1_3" };
    const char* const types[] = { "int", "int", "MinMaxGradient", "MinMaxCurve" };
    TypeTreeIterator field = FindTypeTreeNode(tree, "mode0");
    for (size_t index = 0; index < sizeof(order) / sizeof(order[0]); ++index)
    {
        ASSERT_FALSE(field.IsNull()) << order[index];
        EXPECT_STREQ(order[index], field.Name());
        // The index within a stream picks the type: 0 and 1 are ints, 2 the gradient, and 3 to 6
        // are all held at 3, the curve. Entry 9 gives 9 % 7 = 2, which is color1.
        EXPECT_STREQ(types[std::min<size_t>(index % 7, 3)], field.Type()) << order[index];
        field = field.Next();
    }
    // Nothing may follow the last curve, so an added field fails here.
    EXPECT_TRUE(field.IsNull());
}
