/*
 * Checks both colour modules with hand-computed bytes, since the batch path works on packed 8-bit
 * channels and its rounding shows in the results. The first tests cover rounding, the blend
 * between two gradients, and the mapping of age and speed to gradient time. Later ones look up key
 * tables directly, run both modules through the render update, and check serialization and
 * property bindings. Colour buffers hold four words even for fewer particles, because the batch
 * path writes whole groups.
 */
#include "Runtime/ParticleSystem/modules/Appearance/ColorModule.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Color/GradientEvaluationData.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/ParticleSystem/Update/ParticleRecord.h"
#include "Runtime/ParticleSystem/Update/ParticleRenderModules.h"
#include "Runtime/ParticleSystem/modules/Appearance/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/modules/Appearance/GradientColorPass.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Red sits in the lowest byte and alpha in the highest: Pack(1, 2, 3, 4) is 0x04030201. The
// arguments are not masked, so a value above 255 would spill into the next channel.
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | g << 8 | b << 16 | a << 24;
}

// Reverses Pack for one channel, counted from red as 0 to alpha as 3: channel 1 of 0x04030201 is
// 2.
uint32_t Channel(uint32_t color, int channel)
{
    return (color >> (8 * channel)) & 0xFF;
}

ColorRGBAf FromBytes(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

// A blending gradient from `start` at time 0 to `end` at time 1, opaque.
void SetTwoKeys(Gradient& gradient, const ColorRGBAf& start, const ColorRGBAf& end)
{
    // The alpha of the given colours is ignored, so the alpha of a blended result stays 255.
    gradient.m_Keys[0] = ColorRGBAf(start.r, start.g, start.b, 1.0f);
    gradient.m_Keys[1] = ColorRGBAf(end.r, end.g, end.b, 1.0f);
    // Colour and alpha keys have their own times and counts, so both sets must be written for the
    // two keys to take effect together.
    gradient.m_ColorTimes[0] = gradient.m_AlphaTimes[0] = 0;
    gradient.m_ColorTimes[1] = gradient.m_AlphaTimes[1] = kGradientKeyTimeEnd;
    gradient.m_NumColorKeys = gradient.m_NumAlphaKeys = 2;
    gradient.m_Mode = kGradientModeBlend;
}

const ColorRGBAf kRed(1.0f, 0.0f, 0.0f, 1.0f);
const ColorRGBAf kBlue(0.0f, 0.0f, 1.0f, 1.0f);

// Draws of the colour module's stream that are exactly 0 and exactly 1.
constexpr uint32_t kSeedDrawingZero = 2803327531u;
constexpr uint32_t kSeedDrawingOne = 2807574319u;
}

TEST(ColorModule, TheBatchPassRoundsToNearestAndTheSingleParticleDownward)
{
    struct Case { uint32_t stored, module, batch, single; };
    // 200 x 100 / 255 is 78.4, which is 78 either way; 1 x 128 / 255 is just over 0.5, so rounding
    // to nearest gives 1 and rounding down gives 0.
    const Case cases[] = { { 200, 100, 78, 78 }, { 1, 128, 1, 0 }, { 37, 255, 37, 37 }, { 90, 0, 0, 0 } };
    ColorModule module(kMemParticles);
    module.gradient.Reset(kMinMaxGradientSingleColor);
    ParticleArrays particles(kMemParticles);
    MakeTestParticles(particles, 3);  // three particles: still one whole group
    for (const Case& test : cases)
    {
        module.gradient.maxColor = FromBytes(test.module, test.module, test.module, 255);
        uint32_t colors[4];
        // Lane 3 has no particle behind it but is filled as well, because Update multiplies the
        // whole group and the check below reads all four lanes.
        for (size_t index = 0; index < 4; ++index)
            colors[index] = particles.color.data()[index] = Pack(test.stored, test.stored, test.stored, 255);
        module.Update(particles, colors);
        for (size_t index = 0; index < 4; ++index)
            EXPECT_EQ(test.batch, Channel(colors[index], 0)) << test.stored << " x " << test.module << " lane " << index;
        EXPECT_EQ(255u, Channel(colors[0], 3));

        uint32_t single = particles.color[0];
        module.EvaluateParticle(CopyParticleRecord(particles, 0), single);
        EXPECT_EQ(test.single, Channel(single, 1)) << test.stored << " x " << test.module;
    }
}

TEST(ColorModule, TwoGradientsBlendFromTheMinColourByTheDrawsByteWeight)
{
    ColorModule module(kMemParticles);
    module.gradient.Reset(kMinMaxGradientTwoGradients);
    const ColorRGBAf low = FromBytes(10, 200, 0, 255), high = FromBytes(250, 20, 255, 255);
    // Both keys of each gradient have the same colour, so age plays no part and only the random
    // draw decides the result.
    SetTwoKeys(module.gradient.GetMinGradient(), low, low);
    SetTwoKeys(module.gradient.GetMaxGradient(), high, high);
    ParticleArrays particles(kMemParticles);
    MakeTestParticles(particles, 2);
    // These seeds give 0 and 1 only with ColorModule's salt; changing that salt means finding new
    // seeds.
    particles.seed[0] = kSeedDrawingZero;
    particles.seed[1] = kSeedDrawingOne;
    uint32_t colors[4] = { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };
    module.Update(particles, colors);
    EXPECT_EQ(Pack(10, 200, 0, 255), colors[0]);   // exactly the min gradient
    // The largest weight is 255 out of 256: from 10 to 250 that is 10 + ((255 x 240 + 128) >> 8) =
    // 249.
    EXPECT_EQ(Pack(249, 21, 254, 255), colors[1]);  // one short of the max where the weight is 255
}

TEST(ColorModule, LifetimeColourFollowsAgeAndSpeedColourTheMappedRange)
{
    ParticleArrays particles(kMemParticles);
    MakeTestParticles(particles, 3);
    ColorModule lifetime(kMemParticles);
    // A new module is in single-gradient mode, which reads the max gradient, so only that one
    // needs keys.
    SetTwoKeys(lifetime.gradient.GetMaxGradient(), kRed, kBlue);
    particles.agePercent[0] = 0.0f;
    particles.agePercent[1] = 50.0f;
    particles.agePercent[2] = 100.0f;
    uint32_t colors[4] = { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };
    // Update does not look at `enabled`, so the module works here although it starts disabled; the
    // caller decides whether to run it.
    lifetime.Update(particles, colors);
    EXPECT_EQ(Pack(255, 0, 0, 255), colors[0]);
    // Half way the weight is 127, not 128: blue rises to 127 and red falls by 127 to 128.
    EXPECT_EQ(Pack(128, 0, 127, 255), colors[1]);
    EXPECT_EQ(Pack(0, 0, 255, 255), colors[2]);

    ColorBySpeedModule bySpeed(kMemParticles);
    SetTwoKeys(bySpeed.gradient.GetMaxGradient(), kRed, kBlue);
    bySpeed.range = Vector2f(2.0f, 4.0f);
    // One speed below the range, one in its middle and one above it, to give the same three
    // colours as the ages 0, 50 and 100.
    const float speeds[] = { 1.0f, 3.0f, 10.0f };
    for (size_t index = 0; index < 3; ++index)
        SetTestSpeed(particles, index, speeds[index]);
    uint32_t bySpeedColors[4] = { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };
    bySpeed.Update(particles, bySpeedColors);
    EXPECT_EQ(Pack(255, 0, 0, 255), bySpeedColors[0]);
    EXPECT_EQ(Pack(128, 0, 127, 255), bySpeedColors[1]);
    EXPECT_EQ(Pack(0, 0, 255, 255), bySpeedColors[2]);
    for (size_t index = 0; index < 3; ++index)
    {
        uint32_t single = 0xFFFFFFFFu;
        bySpeed.EvaluateParticle(CopyParticleRecord(particles, index), single);
        // Only full red is compared, since the two paths round differently and the blended bytes
        // need not match.
        EXPECT_EQ(Channel(bySpeedColors[index], 0) == 255, Channel(single, 0) == 255) << index;
    }
}

TEST(ColorModule, KeyTablesBlendBetweenKeysOrHoldTheFirstKeyAfterTheTime)
{
    GradientEvaluationData table {};
    table.count = 2;
    table.times[0] = 0.25f;
    table.times[1] = 1.0f;
    // The entry at a key holds 1 over the time since the key before it, here 1 - 0.25 = 0.75, so
    // time 0.625 lies (0.625 - 0.25) / 0.75 = 0.5 of the way.
    table.inverseDeltas[1] = 1.0f / 0.75f;
    const uint32_t a = Pack(10, 20, 30, 255), b = Pack(200, 100, 50, 255);
    __builtin_memcpy(&table.colors[0], &a, 4);
    __builtin_memcpy(&table.colors[1], &b, 4);
    struct Case { float t; uint32_t stepped; };
    // Stepped lookup takes the first key whose time is still ahead. At exactly 0.25 the first key
    // has passed, so the second applies, and at 1.0 the last key holds.
    for (const Case& test : { Case { 0.1f, a }, Case { 0.25f, b }, Case { 1.0f, b } })
        EXPECT_EQ(test.stepped, GradientColorPass::LookUp(table, true, test.t)) << test.t;
    EXPECT_EQ(a, GradientColorPass::LookUp(table, false, 0.1f));  // before the first key: its colour
    // Half way: weight 127, each channel a + ((127 (b - a) + 128) >> 8).
    EXPECT_EQ(Pack(104, 60, 40, 255), GradientColorPass::LookUp(table, false, 0.625f));
    // With fewer than two keys the lookup gives white, which leaves a stored colour unchanged when
    // multiplied.
    table.count = 1;
    EXPECT_EQ(0xFFFFFFFFu, GradientColorPass::LookUp(table, false, 0.5f));
}

TEST(ColorModule, TheRenderedColourIsTheStoredOneTimesEachModuleInTurn)
{
    ParticleSystemModules modules(kMemParticles);
    modules.color.enabled = modules.colorBySpeed.enabled = true;
    modules.color.gradient.Reset(kMinMaxGradientSingleColor);
    modules.color.gradient.maxColor = FromBytes(100, 100, 100, 255);
    modules.colorBySpeed.gradient.Reset(kMinMaxGradientSingleColor);
    modules.colorBySpeed.gradient.maxColor = FromBytes(128, 128, 128, 128);
    ParticleArrays particles(kMemParticles);
    MakeTestParticles(particles, 1);
    particles.color[0] = Pack(200, 200, 200, 200);
    uint32_t colors[4];
    UpdateRenderModules(modules, particles, colors, nullptr, false);
    // Alpha goes its own way: 200 x 255 stays 200, then x 128 gives 100.
    EXPECT_EQ(Pack(39, 39, 39, 100), colors[0]);  // 200 x 100 = 78, then x 128 = 39
    // The modules work on the copy in `colors`; multiplying the stored colour would darken it
    // again on each update.
    EXPECT_EQ(Pack(200, 200, 200, 200), particles.color[0]);

    modules.color.enabled = modules.colorBySpeed.enabled = false;
    // With both modules off, only the last argument can change the colour. 0 and 255 are the same
    // in both colour spaces, so the middle value 128 shows the conversion.
    particles.color[0] = Pack(0, 255, 128, 77);
    UpdateRenderModules(modules, particles, colors, nullptr, true);
    EXPECT_EQ(0u, Channel(colors[0], 0));
    EXPECT_EQ(255u, Channel(colors[0], 1));
    EXPECT_LT(Channel(colors[0], 2), 128u);  // darker in linear space
    EXPECT_EQ(77u, Channel(colors[0], 3));   // alpha stays
}

namespace
{
// The module's constructor needs a memory label; this wrapper supplies it, so a node can be
// created without arguments, as `read` is below.
struct ColorBySpeedNode
{
    ColorBySpeedModule module { kMemParticles };
    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

typedef ParticleModuleBindingTest ColorBindingTest;
}

TEST(ColorBySpeedModule, EverySerializerKeepsTheSettingsAndRangesNeverNegative)
{
    ColorBySpeedNode node;
    node.module.enabled = true;
    node.module.gradient.Reset(kMinMaxGradientTwoColors);
    node.module.gradient.minColor = kRed;
    node.module.range = Vector2f(0.5f, 7.0f);
    CheckThroughEverySerializer(node, [](const ColorBySpeedNode& expected, const ColorBySpeedNode& actual) {
        EXPECT_EQ(expected.module.enabled, actual.module.enabled);
        EXPECT_EQ(expected.module.gradient.minMaxState, actual.module.gradient.minMaxState);
        EXPECT_EQ(expected.module.gradient.minColor.r, actual.module.gradient.minColor.r);
        EXPECT_EQ(expected.module.range.x, actual.module.range.x);
        EXPECT_EQ(expected.module.range.y, actual.module.range.y);
    });

    // Writing the field directly bypasses the property setter's clamp, so raising the -1 to 0 is
    // left to the transfer.
    node.module.range = Vector2f(-1.0f, 5.0f);
    ColorBySpeedNode read;
    ASSERT_TRUE(ReadBinaryBytes(read, WriteBinaryBytes(node)));
    EXPECT_EQ(0.0f, read.module.range.x);
    EXPECT_EQ(5.0f, read.module.range.y);

    TypeTree tree;
    BuildTypeTree(node, tree);
    // The mask picks out one bit, so other flags on the node do not affect the check.
    EXPECT_EQ(0x200000u, FindTypeTreeNode(tree, "range").GetNode().m_MetaFlag & 0x200000u);
}

TEST_F(ColorBindingTest, ColourChannelsAreStoredAsGivenAndRangeEndsRaisedToZero)
{
    m_Binding.SetFloat(*m_System, "ColorBySpeedModule.range.x", -3.0f);
    EXPECT_EQ(0.0f, m_System->GetModules().colorBySpeed.range.x);
    m_Binding.SetFloat(*m_System, "ColorModule.gradient.maxColor.g", 1.5f);  // colours are not clamped
    EXPECT_EQ(1.5f, m_System->GetModules().color.gradient.maxColor.g);
    EXPECT_EQ(1.5f, m_Binding.GetFloat(*m_System, "ColorModule.gradient.maxColor.g"));
    m_Binding.SetFloat(*m_System, "ColorBySpeedModule.enabled", 1.0f);
    EXPECT_TRUE(m_System->GetModules().colorBySpeed.enabled);
    // Pins the key to a fixed number, so a change in how keys are derived from property names
    // fails here.
    EXPECT_EQ(1573479557, ParticlePropertyKey("ColorModule.enabled"));
}
