/*
 * Checks colour evaluation, lazy creation of gradients and the stored form of MinMaxGradient.
 * Evaluation tests set a mode first, which creates the gradients, then edit keys and compare
 * packed bytes with hand-worked values or with a scalar recalculation. Storage tests write an
 * object, in places damage the bytes or use an old layout declared here, and read into a fresh
 * object. Null results from the Find methods show that neither writing nor reading created a
 * gradient the mode does not need.
 */
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"

#include <gtest/gtest.h>

#include "Runtime/Math/Color/GradientEvaluationData.h"
#include "Runtime/ParticleSystem/Parameters/GradientEvaluation.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Selects the variant anew on each call, so a test may change the mode or the gradients between
// two evaluations.
void Evaluate(const MinMaxGradient& gradient, Float4 t, Float4 r, PackedColorRGBA* colors)
{
    SelectMinMaxGradientEvaluator(gradient)(gradient, t, r, colors);
}

// Sets the mode and the first two colours only; key times and count stay as the gradient has them.
// Alpha falls from 1 to 0.5 so that it differs between the ends as well.
void SetRedToBlue(Gradient& gradient, int32_t mode)
{
    gradient.m_Mode = mode;
    gradient.m_Keys[0] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    gradient.m_Keys[1] = ColorRGBAf(0.0f, 0.0f, 1.0f, 0.5f);
}

// The old stored colour: packed bytes in a "ColorRGBA" node.
struct OldPackedColor
{
    // The type string below has to equal the one the version 1 path asks for when it looks up a
    // colour field.
    uint32_t rgba;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(rgba, "rgba"); }
};

// Mimics data from before version 2: the same type name and leading fields, but no SetVersion
// call. maxColor and both gradients are left out, so the reader has to cope with absent fields.
struct OldMinMaxGradient
{
    uint16_t minMaxState = kMinMaxGradientTwoColors;
    // The bytes are FF 00 00 FF in either byte order: red and alpha 255, green and blue 0.
    OldPackedColor minColor = {0xFF0000FF};
    static const char* GetTypeString() { return "MinMaxGradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        transfer.Transfer(minColor, "minColor");
    }
};

// Samples a few channels instead of comparing everything. For the min gradient only its presence
// is checked, so a change to its keys would not be caught here.
void ExpectSameGradientRecord(const MinMaxGradient& expected, const MinMaxGradient& actual)
{
    EXPECT_EQ(expected.minMaxState, actual.minMaxState);
    EXPECT_EQ(expected.minColor.g, actual.minColor.g);
    EXPECT_EQ(expected.maxColor.r, actual.maxColor.r);
    // Presence has to agree before the pointers are followed below.
    ASSERT_EQ(expected.FindMaxGradient() != nullptr, actual.FindMaxGradient() != nullptr);
    ASSERT_EQ(expected.FindMinGradient() != nullptr, actual.FindMinGradient() != nullptr);
    if (expected.FindMaxGradient() != nullptr)
    {
        EXPECT_EQ(expected.FindMaxGradient()->m_Keys[1].b, actual.FindMaxGradient()->m_Keys[1].b);
        EXPECT_EQ(expected.FindMaxGradient()->m_Mode, actual.FindMaxGradient()->m_Mode);
    }
}
}

TEST(MinMaxGradient, NewRecordIsWhiteWithoutGradients)
{
    MinMaxGradient gradient;
    EXPECT_EQ(kMinMaxGradientSingleColor, gradient.minMaxState);
    EXPECT_EQ(nullptr, gradient.FindMaxGradient());
    EXPECT_EQ(nullptr, gradient.FindMinGradient());
    gradient.SetMode(kMinMaxGradientTwoGradients);
    EXPECT_NE(nullptr, gradient.FindMaxGradient());
    EXPECT_NE(nullptr, gradient.FindMinGradient());
    // Leaving a gradient mode does not free the gradients.
    gradient.SetMode(kMinMaxGradientSingleColor);
    EXPECT_NE(nullptr, gradient.FindMinGradient());
}

TEST(MinMaxGradient, ColourModesPackWithRounding)
{
    MinMaxGradient gradient;
    // Covers both clamps and the rounding: 1.2 becomes 255, -1 becomes 0, and 0.5 * 255 = 127.5
    // becomes 128.
    gradient.maxColor = ColorRGBAf(1.2f, 0.5f, -1.0f, 1.0f);
    PackedColorRGBA colors[4];
    Evaluate(gradient, SplatFloat4(0.3f), SplatFloat4(0.7f), colors);
    EXPECT_EQ(255, colors[3].r);
    EXPECT_EQ(128, colors[3].g);
    EXPECT_EQ(0, colors[3].b);
    EXPECT_EQ(255, colors[3].a);

    gradient.SetMode(kMinMaxGradientTwoColors);
    gradient.minColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    gradient.maxColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // Each lane has its own r. The blend happens in floats, so r = 0.5 rounds up to 128 and r = 1
    // gives the full 255, where the byte blend in the next test gives 127 and 254.
    Evaluate(gradient, SplatFloat4(0.0f), Float4 {0.5f, 0.0f, 1.0f, 0.5f}, colors);
    EXPECT_EQ(128, colors[0].r);
    EXPECT_EQ(128, colors[0].b);
    EXPECT_EQ(0, colors[1].g);
    EXPECT_EQ(255, colors[2].g);
}

TEST(MinMaxGradient, TwoGradientsBlendPackedBytes)
{
    MinMaxGradient gradient;
    gradient.SetMode(kMinMaxGradientTwoGradients);
    Gradient& min = gradient.GetMinGradient();
    // Equal keys make the min gradient the same at each time, so t cannot affect the result. The
    // max gradient stays default white; red and alpha therefore go from 0 to 255 while green is
    // 255 on both sides.
    min.m_Keys[0] = min.m_Keys[1] = ColorRGBAf(0.0f, 1.0f, 0.0f, 0.0f);
    PackedColorRGBA colors[4];
    Evaluate(gradient, SplatFloat4(0.5f), Float4 {1.0f, 0.0f, 0.5f, 1.0f}, colors);
    EXPECT_EQ(254, colors[0].r);  // 0 to 255 at w = 255 falls one short
    EXPECT_EQ(255, colors[0].g);
    EXPECT_EQ(254, colors[0].a);
    EXPECT_EQ(0, colors[1].r);
    EXPECT_EQ(255, colors[1].g);
    // Weight 127: (127 * 255 + 128) >> 8 = 127.
    EXPECT_EQ(127, colors[2].r);
}

// Runs the three gradient modes with each pairing of gradient modes, 12 cases of four lanes, and
// checks the vector code against a scalar calculation.
TEST(MinMaxGradient, VariantsAgreeWithLaneByLaneEvaluation)
{
    for (int maxMode = 0; maxMode < 2; ++maxMode)
    {
        for (int minMode = 0; minMode < 2; ++minMode)
        {
            for (int mode : {kMinMaxGradientSingleGradient, kMinMaxGradientTwoGradients, kMinMaxGradientRandomColor})
            {
                MinMaxGradient gradient;
                gradient.SetMode(static_cast<MinMaxGradientMode>(mode));
                SetRedToBlue(gradient.GetMaxGradient(), maxMode);
                // Created even where the mode does not use it, so that a variant wrongly
                // influenced by the min gradient would show up.
                SetRedToBlue(gradient.GetMinGradient(), minMode);
                // Without this the two gradients would have equal keys, and a blend with the wrong
                // weight could go unnoticed.
                gradient.GetMinGradient().m_Keys[0].g = 1.0f;
                const Float4 t = {0.0f, 0.25f, 0.6f, 1.0f};
                const Float4 r = {0.9f, 0.1f, 0.5f, 0.0f};
                PackedColorRGBA colors[4];
                Evaluate(gradient, t, r, colors);
                for (int lane = 0; lane < 4; ++lane)
                {
                    const float input = mode == kMinMaxGradientRandomColor ? r[lane] : t[lane];
                    // The same input fills the four lanes and only lane 0 of the result is used,
                    // so a mix-up of lanes in the vector path cannot repeat itself in the expected
                    // value.
                    const float times[4] = {input, input, input, input};
                    PackedColorRGBA high[4];
                    PackedColorRGBA low[4];
                    EvaluateGradientPacked4(gradient.GetMaxGradient(), times, high);
                    EvaluateGradientPacked4(gradient.GetMinGradient(), times, low);
                    PackedColorRGBA expected = high[0];
                    if (mode == kMinMaxGradientTwoGradients)
                    {
                        // Repeats the byte blend in plain integers. Green in lane 0: r = 0.9 gives
                        // w = 229, low is 255 and high is 0, so (-58395 + 128) >> 8 = -228 and the
                        // result is 27. The difference is negative there, so rounding must go
                        // down, not towards zero.
                        const int w = static_cast<int>(r[lane] * 255.0f);
                        expected.r = uint8_t(low[0].r + ((w * (high[0].r - low[0].r) + 128) >> 8));
                        expected.g = uint8_t(low[0].g + ((w * (high[0].g - low[0].g) + 128) >> 8));
                        expected.b = uint8_t(low[0].b + ((w * (high[0].b - low[0].b) + 128) >> 8));
                        expected.a = uint8_t(low[0].a + ((w * (high[0].a - low[0].a) + 128) >> 8));
                    }
                    SCOPED_TRACE(testing::Message() << "mode " << mode << " max " << maxMode << " min " << minMode << " lane " << lane);
                    EXPECT_EQ(expected.r, colors[lane].r);
                    EXPECT_EQ(expected.g, colors[lane].g);
                    EXPECT_EQ(expected.b, colors[lane].b);
                    EXPECT_EQ(expected.a, colors[lane].a);
                }
            }
        }
    }
}

TEST(MinMaxGradient, StoredFormHoldsBothGradientsAndCreatesNone)
{
    MinMaxGradient constant;
    constant.maxColor = ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f);
    TypeTree tree;
    BuildTypeTree(constant, tree);
    EXPECT_FALSE(FindTypeTreeNode(tree, "minGradient").IsNull());
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(constant);
    // The stored form contains both gradients, yet the write left the object without any.
    EXPECT_EQ(nullptr, constant.FindMaxGradient());

    MinMaxGradient read;
    EXPECT_TRUE(ReadBinaryBytes(read, bytes));
    EXPECT_EQ(nullptr, read.FindMaxGradient());
    EXPECT_EQ(0.25f, read.maxColor.g);

    for (int mode = 0; mode <= 4; ++mode)
    {
        MinMaxGradient gradient;
        gradient.SetMode(static_cast<MinMaxGradientMode>(mode));
        gradient.minColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
        // The fixed mode and the blue in key 1 are what the comparison looks at, so they are set
        // to something other than the default.
        if (gradient.UsesMaxGradient())
            SetRedToBlue(gradient.GetMaxGradient(), kGradientModeFixed);
        SCOPED_TRACE(mode);
        CheckThroughEverySerializer(gradient, ExpectSameGradientRecord);
    }
}

TEST(MinMaxGradient, AStoredModeAboveRandomColorIsLoggedAndReadAsRandomColorWithItsGradient)
{
    MinMaxGradient stored;
    // Stored in a mode that uses the max gradient, so its real keys are in the bytes; otherwise a
    // default gradient would be written and nothing could be recovered.
    stored.SetMode(kMinMaxGradientRandomColor);
    SetRedToBlue(stored.GetMaxGradient(), kGradientModeBlend);
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    const uint16_t damaged = 9;
    memcpy(bytes.data(), &damaged, sizeof(damaged));  // "minMaxState" comes first

    MinMaxGradient binary, converted;
    // Has to exist before the reads to catch their messages: one from each of the two readers,
    // hence the count of 2.
    LogRecorder log;
    EXPECT_TRUE(ReadBinaryBytes(binary, bytes));
    EXPECT_TRUE(ReadConvertingBytes(converted, bytes, tree));
    ASSERT_EQ(2u, log.WithPrefix("MinMaxGradient: stored minMaxState 9 ").size());
    for (const MinMaxGradient* read : { &binary, &converted })
    {
        EXPECT_EQ(kMinMaxGradientRandomColor, read->minMaxState);
        ASSERT_NE(nullptr, read->FindMaxGradient());
        EXPECT_EQ(1.0f, read->FindMaxGradient()->m_Keys[1].b);
        // The colour is the stored gradient's at the random value, as for RandomColor.
        PackedColorRGBA colors[4];
        // t is 0 in each lane while r alternates between the ends. Lane 1 turns blue only if r is
        // used as the time; with t it would be red like lane 0.
        Evaluate(*read, SplatFloat4(0.0f), Float4 { 0.0f, 1.0f, 0.0f, 1.0f }, colors);
        EXPECT_EQ(255, colors[0].r);
        EXPECT_EQ(255, colors[1].b);
    }
}

TEST(MinMaxGradient, VersionOneReadsPackedColours)
{
    OldMinMaxGradient old;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    TypeTree tree;
    BuildTypeTree(old, tree);

    MinMaxGradient read;
    // Starts as transparent black, so the white expected below must come from the fallback for an
    // absent field and not from the constructor.
    read.maxColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(ReadConvertingBytes(read, bytes, tree));
    EXPECT_EQ(kMinMaxGradientTwoColors, read.minMaxState);
    EXPECT_EQ(1.0f, read.minColor.r);
    EXPECT_EQ(0.0f, read.minColor.g);
    EXPECT_EQ(0.0f, read.minColor.b);
    EXPECT_EQ(1.0f, read.minColor.a);
    EXPECT_EQ(1.0f, read.maxColor.r);  // absent: white
    EXPECT_EQ(1.0f, read.maxColor.a);
}

TEST(MinMaxGradient, EvaluationDataComesFromTheGradientsInUse)
{
    MinMaxGradient gradient;
    gradient.SetMode(kMinMaxGradientTwoGradients);
    // Only the max gradient is changed; the min gradient stays white.
    SetRedToBlue(gradient.GetMaxGradient(), kGradientModeBlend);
    GradientEvaluationData first {};
    GradientEvaluationData second {};
    gradient.BuildEvaluationData(first, second);
    EXPECT_EQ(255, first.colors[0].r);
    // Red has no green, so 255 here shows that second was filled from the white min gradient and
    // not from max.
    EXPECT_EQ(255, second.colors[0].g);
}
