/*
 * Checks a gradient's defaults, the completion of single keys, the flattening for particle
 * evaluation and the stored form. Tests set the key arrays and counts directly or through
 * MakeGradient, then call BuildEvaluationData and inspect the merged times, padding and colours.
 * The serialization tests write a gradient, or PackedKeyGradient with its older layout, and check
 * what is read back. Colour and alpha share m_Keys but have separate times and counts, so
 * completion is checked one half at a time.
 */
#include "Runtime/Math/Color/Gradient.h"

#include "Runtime/Math/Color/GradientEvaluationData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// One step of a 16-bit key time, where 65535 is the end of the gradient: 20000 steps are about
// 0.305.
constexpr float kStep = 1.0f / 65535.0f;

// Copies just the given times and counts; key colours, mode and the times past the counts keep
// their defaults. Neither count may exceed kGradientMaxKeyCount.
Gradient MakeGradient(const uint16_t* colorTimes, int colorCount, const uint16_t* alphaTimes, int alphaCount)
{
    Gradient gradient;
    for (int key = 0; key < colorCount; ++key)
        gradient.m_ColorTimes[key] = colorTimes[key];
    for (int key = 0; key < alphaCount; ++key)
        gradient.m_AlphaTimes[key] = alphaTimes[key];
    gradient.m_NumColorKeys = static_cast<uint8_t>(colorCount);
    gradient.m_NumAlphaKeys = static_cast<uint8_t>(alphaCount);
    return gradient;
}
}

TEST(Gradient, DefaultIsOpaqueWhiteFromStartToEnd)
{
    const Gradient gradient;
    EXPECT_EQ(2, gradient.m_NumColorKeys);
    EXPECT_EQ(2, gradient.m_NumAlphaKeys);
    EXPECT_EQ(kGradientModeBlend, gradient.m_Mode);
    for (int key = 0; key < kGradientMaxKeyCount; ++key)
    {
        const float expected = key < 2 ? 1.0f : 0.0f;
        EXPECT_EQ(expected, gradient.m_Keys[key].r);
        EXPECT_EQ(expected, gradient.m_Keys[key].a);
        EXPECT_EQ(key == 1 ? 65535 : 0, gradient.m_ColorTimes[key]);
        EXPECT_EQ(key == 1 ? 65535 : 0, gradient.m_AlphaTimes[key]);
    }
}

TEST(Gradient, EnsureTwoKeysCompletesASingleKey)
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    gradient.m_Keys[1] = ColorRGBAf(0.9f, 0.9f, 0.9f, 0.6f);
    gradient.m_ColorTimes[0] = 500;
    gradient.m_AlphaTimes[0] = 700;
    gradient.m_NumColorKeys = 1;
    gradient.m_NumAlphaKeys = 1;

    gradient.EnsureTwoColorKeys();
    EXPECT_EQ(2, gradient.m_NumColorKeys);
    EXPECT_EQ(0.1f, gradient.m_Keys[1].r);
    EXPECT_EQ(0.2f, gradient.m_Keys[1].g);
    EXPECT_EQ(0.3f, gradient.m_Keys[1].b);
    // The alpha in slot 1 belongs to the alpha keys, so completing the colours must copy r, g and
    // b alone.
    EXPECT_EQ(0.6f, gradient.m_Keys[1].a);
    // Completion also stretches the lone key over the whole range: its time 500 moves to 0 and the
    // copy sits at 65535.
    EXPECT_EQ(0, gradient.m_ColorTimes[0]);
    EXPECT_EQ(65535, gradient.m_ColorTimes[1]);
    EXPECT_EQ(1, gradient.m_NumAlphaKeys);

    gradient.EnsureTwoAlphaKeys();
    EXPECT_EQ(2, gradient.m_NumAlphaKeys);
    EXPECT_EQ(0.4f, gradient.m_Keys[1].a);
    EXPECT_EQ(0, gradient.m_AlphaTimes[0]);
    EXPECT_EQ(65535, gradient.m_AlphaTimes[1]);
}

TEST(Gradient, EnsureTwoKeysLeavesEnoughKeysAlone)
{
    Gradient gradient;
    gradient.m_NumColorKeys = 3;
    gradient.m_ColorTimes[0] = 10;
    gradient.m_Keys[1] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    gradient.EnsureTwoColorKeys();
    gradient.EnsureTwoAlphaKeys();
    EXPECT_EQ(3, gradient.m_NumColorKeys);
    EXPECT_EQ(10, gradient.m_ColorTimes[0]);
    EXPECT_EQ(0.5f, gradient.m_Keys[1].r);
    EXPECT_EQ(0.5f, gradient.m_Keys[1].a);
}

// Equal colour and alpha times merge into one sample, and an end time of 1 is appended even when a
// key already sits there. Times 0, 100, 65535 and 100, 0, 65535 thus give 0, 100 steps, 1 and 1:
// four samples. Fixed mode samples one step before each key time, so 0 becomes -kStep while the
// appended end stays 1.
TEST(Gradient, EvaluationDataMergesKeyTimes)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        uint16_t colorTimes[8];
        int colorCount;
        uint16_t alphaTimes[8];
        int alphaCount;
        float times[16];
        int count;
    };
    const Case cases[] = {
        {"shared ends", kGradientModeBlend, {0, 65535}, 2, {0, 65535}, 2, {0.0f, 1.0f, 1.0f}, 3},
        {"shared ends, fixed", kGradientModeFixed, {0, 65535}, 2, {0, 65535}, 2, {-kStep, 1.0f - kStep, 1.0f}, 3},
        {"repeats within and across", kGradientModeBlend, {0, 100, 65535}, 3, {100, 0, 65535}, 3, {0.0f, 100 * kStep, 1.0f, 1.0f}, 4},
        {"unsorted alpha", kGradientModeBlend, {0, 65535}, 2, {40000, 20000}, 2, {0.0f, 20000 * kStep, 40000 * kStep, 1.0f, 1.0f}, 5},
    };
    for (const Case& c : cases)
    {
        Gradient gradient = MakeGradient(c.colorTimes, c.colorCount, c.alphaTimes, c.alphaCount);
        gradient.m_Mode = c.mode;
        GradientEvaluationData data;
        gradient.BuildEvaluationData(data);
        ASSERT_EQ(c.count, data.count) << c.name;
        for (int index = 0; index < c.count; ++index)
            EXPECT_NEAR(c.times[index], data.times[index], 1e-7f) << c.name << ", time " << index;
        // Padding up to a group of four repeats the end.
        for (int index = c.count; index % 4 != 0; ++index)
            EXPECT_EQ(1.0f, data.times[index]) << c.name << ", padding " << index;
    }
}

// The sixteen key times are distinct, so no slot is left for the appended end: it takes the place
// of the sixteenth time, 65535 here, and the fifteenth, 60000, survives.
TEST(Gradient, EvaluationDataReplacesTheSixteenthTimeByTheEnd)
{
    const uint16_t colorTimes[8] = {0, 1000, 2000, 3000, 4000, 5000, 6000, 65535};
    const uint16_t alphaTimes[8] = {500, 1500, 2500, 3500, 4500, 5500, 6500, 60000};
    const Gradient gradient = MakeGradient(colorTimes, 8, alphaTimes, 8);
    GradientEvaluationData data;
    gradient.BuildEvaluationData(data);
    ASSERT_EQ(16, data.count);
    EXPECT_EQ(1.0f, data.times[15]);
    EXPECT_NEAR(60000 * kStep, data.times[14], 1e-7f);
    // Distinct keys keep the gaps above zero, so the inverse deltas are finite; the closest times,
    // 500 steps apart, give 65535 / 500 = 131.07.
    for (int index = 1; index < 16; ++index)
    {
        EXPECT_LT(data.times[index - 1], data.times[index]);
        EXPECT_NEAR(1.0f / (data.times[index] - data.times[index - 1]), data.inverseDeltas[index], 1e-2f) << index;
    }
}

TEST(Gradient, EvaluationDataSamplesTheColours)
{
    // Red to blue, alpha 0 to 1 over the first half.
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBAf(1.0f, 0.0f, 0.0f, 0.0f);
    gradient.m_Keys[1] = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    // 32768 / 65535 is just over one half, so the middle sample has red 0.499992 * 255 = 127.498,
    // rounded to 127, and blue 127.502, rounded to 128.
    gradient.m_AlphaTimes[1] = 32768;
    GradientEvaluationData data;
    gradient.BuildEvaluationData(data);
    ASSERT_EQ(4, data.count);
    const PackedColorRGBA expected[] = {{255, 0, 0, 0}, {127, 0, 128, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}};
    for (int index = 0; index < 4; ++index)
    {
        EXPECT_EQ(expected[index].r, data.colors[index].r) << index;
        EXPECT_EQ(expected[index].b, data.colors[index].b) << index;
        EXPECT_EQ(expected[index].a, data.colors[index].a) << index;
    }
}

TEST(Gradient, EvaluationDataSurvivesOversizedKeyCounts)
{
    Gradient gradient;
    // Counts far beyond the key slots must still yield a sample count that fits the arrays of
    // GradientEvaluationData.
    gradient.m_NumColorKeys = 200;
    gradient.m_NumAlphaKeys = 200;
    GradientEvaluationData data;
    gradient.BuildEvaluationData(data);
    EXPECT_GE(data.count, 1);
    EXPECT_LE(data.count, 16);
}

namespace
{
// A gradient as stored before version 2: packed 8-bit key colours.
struct PackedKeyGradient
{
    PackedColorRGBA keys[kGradientMaxKeyCount] {};
    uint16_t colorTimes[kGradientMaxKeyCount] {};
    // A single colour key makes the reader complete the pair; two alpha keys need no completion.
    uint8_t numColorKeys = 1;
    uint8_t numAlphaKeys = 2;

    static const char* GetTypeString() { return "Gradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        char name[16];
        for (int key = 0; key < kGradientMaxKeyCount; ++key)
        {
            snprintf(name, sizeof(name), "key%d", key);
            transfer.Transfer(keys[key], name);
        }
        // Alpha times and mode are not written, so a reader finds no such fields in this layout.
        for (int key = 0; key < kGradientMaxKeyCount; ++key)
        {
            snprintf(name, sizeof(name), "ctime%d", key);
            transfer.Transfer(colorTimes[key], name);
        }
        transfer.Transfer(numColorKeys, "m_NumColorKeys");
        transfer.Transfer(numAlphaKeys, "m_NumAlphaKeys");
        transfer.Align();
    }
};

// Compares the arrays byte for byte, which includes the slots past the key counts and tells 0 from
// -0.
void ExpectSameGradient(const Gradient& expected, const Gradient& actual)
{
    EXPECT_EQ(0, memcmp(expected.m_Keys, actual.m_Keys, sizeof(expected.m_Keys)));
    EXPECT_EQ(0, memcmp(expected.m_ColorTimes, actual.m_ColorTimes, sizeof(expected.m_ColorTimes)));
    EXPECT_EQ(0, memcmp(expected.m_AlphaTimes, actual.m_AlphaTimes, sizeof(expected.m_AlphaTimes)));
    EXPECT_EQ(expected.m_Mode, actual.m_Mode);
    EXPECT_EQ(expected.m_NumColorKeys, actual.m_NumColorKeys);
    EXPECT_EQ(expected.m_NumAlphaKeys, actual.m_NumAlphaKeys);
}
}

TEST(GradientSerialization, LayoutAndEverySerializer)
{
    Gradient gradient;
    // Values that differ from the defaults help reveal a field that a serializer drops.
    gradient.m_Keys[2] = ColorRGBAf(0.25f, 0.5f, 0.75f, 0.125f);
    gradient.m_ColorTimes[1] = 30000;
    gradient.m_ColorTimes[2] = 65535;
    gradient.m_AlphaTimes[1] = 1234;
    gradient.m_Mode = kGradientModeFixed;
    gradient.m_NumColorKeys = 3;
    // Eight keys of four floats take 128 bytes and the sixteen times 32; the last 8 hold the mode,
    // the two counts and padding.
    EXPECT_EQ(168u, WriteBinaryBytes(gradient).size());

    TypeTree tree;
    BuildTypeTree(gradient, tree);
    // The first child is a key. Its flags must match exactly, as must those of its first channel,
    // while the root is tested for one bit alone.
    const TypeTreeIterator key0 = tree.Root().Children();
    EXPECT_STREQ("ColorRGBA", key0.Type());
    EXPECT_EQ(uint32_t(1 | 0x200000), key0.GetNode().m_MetaFlag);
    EXPECT_EQ(uint32_t(1 | 0x200000), key0.Children().GetNode().m_MetaFlag);
    EXPECT_TRUE(tree.Root().GetNode().m_MetaFlag & 0x8000);

    CheckThroughEverySerializer(gradient, ExpectSameGradient);
}

TEST(GradientSerialization, PackedKeysOfOldDataAndMissingKeys)
{
    PackedKeyGradient stored;
    // The other stored keys stay zero, so a colour found in slot 1 after reading must have been
    // copied from slot 0.
    stored.keys[0] = PackedColorRGBA(255, 128, 0, 255);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);

    Gradient gradient;
    ASSERT_TRUE(ReadConvertingBytes(gradient, bytes, tree));
    EXPECT_FLOAT_EQ(1.0f, gradient.m_Keys[0].r);
    // 128 / 255 = 0.5019608: bytes turn into floats on a scale where 255 is 1.
    EXPECT_FLOAT_EQ(0.5019608f, gradient.m_Keys[0].g);
    EXPECT_FLOAT_EQ(0.0f, gradient.m_Keys[0].b);
    EXPECT_FLOAT_EQ(1.0f, gradient.m_Keys[0].a);
    // One stored colour key becomes two, the second taking the first's colour.
    EXPECT_EQ(2, gradient.m_NumColorKeys);
    EXPECT_FLOAT_EQ(0.5019608f, gradient.m_Keys[1].g);
    EXPECT_EQ(65535, gradient.m_ColorTimes[1]);
}
