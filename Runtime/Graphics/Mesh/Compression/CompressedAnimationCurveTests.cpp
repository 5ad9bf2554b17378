/*
 * Checks the compact rotation curve from both ends: the packed fields that compression leaves
 * behind and the keys that decompression gives back. The tests build small curves with MakeCurve,
 * compress them and compare the result with tolerances taken from the quantisation step. Further
 * tests cover a curve without keys, damaged item counts or data sizes, and a round trip through
 * the serializers. The curves share wrap modes that differ from each other, so swapping the two
 * would show up.
 */
#include "Runtime/Graphics/Mesh/Compression/CompressedAnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
KeyframeQuat MakeKey(float time, const Quaternionf& value, const Quaternionf& inSlope, const Quaternionf& outSlope)
{
    KeyframeQuat key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    // A weighted mode other than kWeightedModeNone lets the tests tell a dropped mode from a kept
    // one.
    key.weightedMode = kWeightedModeBoth;
    key.inWeight = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f);
    return key;
}

AnimationCurveQuat MakeCurve(const std::vector<KeyframeQuat>& keys)
{
    AnimationCurveQuat curve;
    for (const KeyframeQuat& key : keys)
        curve.m_Curve.push_back(key);
    curve.m_PreInfinity = kInternalWrapModeRepeat;
    curve.m_PostInfinity = kInternalWrapModePingPong;
    return curve;
}

const Quaternionf kIdentity(0.0f, 0.0f, 0.0f, 1.0f);
// A turn of 90 degrees stores the sine and cosine of half the angle, both 0.7071068 at 45 degrees.
const Quaternionf kQuarterTurnY(0.0f, 0.7071068f, 0.0f, 0.7071068f);
const Quaternionf kZero(0.0f, 0.0f, 0.0f, 0.0f);

// Compares component by component, so q and -q count as different although they are the same
// rotation.
void ExpectNear(const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    for (int component = 0; component < 4; ++component)
        EXPECT_NEAR(expected[component], actual[component], tolerance) << "component " << component;
}
}

TEST(CompressedAnimationCurve, TimesAreStepsInHundredthsFromTheEarlierOfZeroAndTheFirstKey)
{
    const AnimationCurveQuat curve = MakeCurve({
        MakeKey(-0.5f, kIdentity, kZero, kZero),
        MakeKey(0.0f, kIdentity, kZero, kZero),
        MakeKey(0.5f, kIdentity, kZero, kZero),
    });
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve(curve, "Hips/Spine");

    EXPECT_EQ(6, compressed.m_Times.m_BitSize);
    // The times -0.5, 0 and 0.5 become units 0, 50 and 100 and steps 0, 50 and 50. Six bits are
    // enough for 50. Packed from the lowest bit up they give 50 << 6 | 50 << 12 = 208000 =
    // 0x032C80, which is 80 2C 03 in byte order.
    EXPECT_EQ((std::vector<uint8_t> { 0x80, 0x2c, 0x03 }), std::vector<uint8_t>(compressed.m_Times.m_Data.begin(), compressed.m_Times.m_Data.end()));
    EXPECT_EQ("Hips/Spine", compressed.m_Path);
    EXPECT_EQ(kInternalWrapModeRepeat, compressed.m_PreInfinity);
    EXPECT_EQ(kInternalWrapModePingPong, compressed.m_PostInfinity);
    // Equal slopes take no bits.
    EXPECT_EQ(12u, compressed.m_Slopes.m_NumItems);
    EXPECT_EQ(0, compressed.m_Slopes.m_BitSize);
    EXPECT_TRUE(compressed.m_Slopes.m_Data.empty());

    AnimationCurveQuat restored;
    core::string path;
    ASSERT_TRUE(compressed.DecompressQuaternionCurve(restored, path));
    ASSERT_EQ(3u, restored.m_Curve.size());
    // The origin was -0.5 and is not stored, so all three times come back half a second later.
    EXPECT_EQ(0.0f, restored.m_Curve[0].time);
    EXPECT_EQ(0.5f, restored.m_Curve[1].time);
    EXPECT_EQ(1.0f, restored.m_Curve[2].time);
    EXPECT_EQ("Hips/Spine", path);
    EXPECT_EQ(kInternalWrapModeRepeat, restored.m_PreInfinity);
    EXPECT_EQ(kInternalWrapModePingPong, restored.m_PostInfinity);
}

TEST(CompressedAnimationCurve, RestoresValuesAndSlopesWithinTheirStepsAndDefaultWeights)
{
    const Quaternionf slope(0.5f, -1.0f, 2.0f, 0.25f);
    // The out-slopes differ from the in-slopes in both keys, so the comparison further down can
    // only hold if the out-slopes were dropped and filled from the in-slopes.
    const AnimationCurveQuat curve = MakeCurve({
        MakeKey(0.0f, kIdentity, slope, kZero),
        MakeKey(0.25f, kQuarterTurnY, kZero, slope),
    });
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve(curve, "Root");
    EXPECT_EQ(8u, compressed.m_Slopes.m_NumItems) << "in-slopes only";

    AnimationCurveQuat restored;
    core::string path;
    ASSERT_TRUE(compressed.DecompressQuaternionCurve(restored, path));
    ASSERT_EQ(2u, restored.m_Curve.size());
    // The stored slopes run from -1 to 2, a range of 3, and 6 bits split it into 63 steps. The
    // tolerance is one whole step.
    const float slopeStep = 3.0f / 63.0f;
    for (size_t i = 0; i < 2; ++i)
    {
        const KeyframeQuat& key = restored.m_Curve[i];
        ExpectNear(curve.m_Curve[i].value, key.value, 0.005f);
        ExpectNear(curve.m_Curve[i].inSlope, key.inSlope, slopeStep);
        // No tolerance: without stored out-slopes the decoder copies the in-slope it has just
        // read.
        ExpectNear(key.inSlope, key.outSlope, 0.0f);
        EXPECT_EQ(kWeightedModeNone, key.weightedMode);
        ExpectNear(Quaternionf(kDefaultTangentWeight, kDefaultTangentWeight, kDefaultTangentWeight, kDefaultTangentWeight), key.inWeight, 0.0f);
        ExpectNear(key.inWeight, key.outWeight, 0.0f);
    }
    EXPECT_EQ(0.25f, restored.m_Curve[1].time);
}

TEST(CompressedAnimationCurve, ANaNInSlopeKeepsTheOutSlopes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quaternionf outSlope(1.0f, 0.0f, -1.0f, 0.5f);
    // A single NaN component in one key is enough to store the out-slopes of both keys.
    const AnimationCurveQuat curve = MakeCurve({
        MakeKey(0.0f, kIdentity, Quaternionf(0.0f, nan, 0.0f, 0.0f), outSlope),
        MakeKey(1.0f, kIdentity, kZero, kZero),
    });
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve(curve, "");
    // Two keys with four in-slope and four out-slope components each.
    EXPECT_EQ(16u, compressed.m_Slopes.m_NumItems);

    AnimationCurveQuat restored;
    core::string path;
    ASSERT_TRUE(compressed.DecompressQuaternionCurve(restored, path));
    // The out-slopes span -1 to 1, so one 6-bit step is 2 / 63.
    ExpectNear(outSlope, restored.m_Curve[0].outSlope, 2.0f / 63.0f);
    ExpectNear(kZero, restored.m_Curve[1].outSlope, 2.0f / 63.0f);
}

TEST(CompressedAnimationCurve, ACurveWithoutKeysStoresNoItems)
{
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve(AnimationCurveQuat(), "Empty");
    EXPECT_EQ(0u, compressed.m_Times.m_NumItems);
    EXPECT_EQ(0u, compressed.m_Values.m_NumItems);
    EXPECT_EQ(0u, compressed.m_Slopes.m_NumItems);
    // Unlike equal slopes, which take 0 bits, an empty list keeps the requested 6 bits. The start
    // and range match a minimum left at +infinity and a maximum left at -infinity, whose
    // difference is -infinity.
    EXPECT_EQ(6, compressed.m_Slopes.m_BitSize);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), compressed.m_Slopes.m_Start);
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), compressed.m_Slopes.m_Range);

    // Starts with a key so that the empty result proves the old keys were removed.
    AnimationCurveQuat restored = MakeCurve({ MakeKey(0.0f, kIdentity, kZero, kZero) });
    core::string path;
    EXPECT_TRUE(compressed.DecompressQuaternionCurve(restored, path));
    EXPECT_TRUE(restored.m_Curve.empty());
}

TEST(CompressedAnimationCurve, MismatchedCountsReadAsACurveWithoutKeys)
{
    const AnimationCurveQuat curve = MakeCurve({
        MakeKey(0.0f, kIdentity, kZero, kZero),
        MakeKey(1.0f, kQuarterTurnY, kZero, kZero),
    });
    // Two keys give 2 times, 2 values and 8 slopes. Each entry below changes one field of a copy
    // of this curve.
    CompressedAnimationCurve good;
    good.CompressQuaternionCurve(curve, "Arm");

    struct Breakage { const char* name; void (*apply)(CompressedAnimationCurve&); };
    // The first four entries break the count rules: with 2 keys the slope count must lie between 8
    // and 16, so 7 and 17 are just outside. The last two leave the counts alone and make the data
    // too small for them: two items of 31 bits need 62 bits, or 8 bytes, while the steps 0 and 100
    // were packed into far fewer.
    const Breakage breakages[] = {
        { "more times than values", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 3; } },
        { "more values than times", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 3; } },
        { "slopes below 4n", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 7; } },
        { "slopes above 8n", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 17; } },
        { "value bytes short", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize_initialized(5); } },
        { "time bits beyond the bytes", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 31; } },
    };
    for (const Breakage& breakage : breakages)
    {
        CompressedAnimationCurve broken = good;
        breakage.apply(broken);
        // Filled with the original keys, so an empty curve afterwards shows that the failed read
        // cleared it.
        AnimationCurveQuat restored = curve;
        core::string path;
        // Created anew in each pass, so the count of exactly one message belongs to this breakage
        // alone.
        LogRecorder log;
        EXPECT_FALSE(broken.DecompressQuaternionCurve(restored, path)) << breakage.name;
        EXPECT_TRUE(restored.m_Curve.empty()) << breakage.name;
        EXPECT_EQ(1u, log.WithPrefix("Compressed rotation curve 'Arm' is corrupt").size()) << breakage.name;
    }
}

TEST(CompressedAnimationCurve, SurvivesEverySerializer)
{
    const AnimationCurveQuat curve = MakeCurve({
        MakeKey(0.0f, kIdentity, Quaternionf(0.1f, 0.2f, 0.3f, 0.4f), kZero),
        MakeKey(2.5f, kQuarterTurnY, kZero, kZero),
    });
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve(curve, "Body/Head");
    // Bit sizes, start and range have to survive along with the bytes, because the packed data
    // cannot be decoded without them. The final decompression checks that the fields still fit
    // together after loading.
    CheckThroughEverySerializer(compressed, [](const CompressedAnimationCurve& expected, const CompressedAnimationCurve& actual) {
        EXPECT_EQ(expected.m_Path, actual.m_Path);
        EXPECT_EQ(expected.m_Times.m_BitSize, actual.m_Times.m_BitSize);
        EXPECT_EQ(expected.m_Times.m_Data.size(), actual.m_Times.m_Data.size());
        EXPECT_EQ(expected.m_Values.m_NumItems, actual.m_Values.m_NumItems);
        EXPECT_EQ(expected.m_Slopes.m_Start, actual.m_Slopes.m_Start);
        EXPECT_EQ(expected.m_Slopes.m_Range, actual.m_Slopes.m_Range);
        EXPECT_EQ(expected.m_PreInfinity, actual.m_PreInfinity);
        EXPECT_EQ(expected.m_PostInfinity, actual.m_PostInfinity);
        AnimationCurveQuat restored;
        core::string path;
        EXPECT_TRUE(actual.DecompressQuaternionCurve(restored, path));
        EXPECT_EQ(2u, restored.m_Curve.size());
    });
}
