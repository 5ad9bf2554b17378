/*
 * Compares the vector and quaternion forms of the animation curve with float curves and
 * hand-worked segments, then checks how the float curve is stored and read back. The evaluation
 * tests add keys, set the infinity modes and sample both between and outside the keys, because the
 * two take different paths: times between keys can use the segment cache, ping-ponged ones go
 * without it. The serialization tests write a curve, or structs with the older key layout, and
 * pass the bytes and a type tree to shared helpers. Keys edited in place after an evaluation need
 * InvalidateCaches before the next one.
 */
#include "Runtime/Math/Animation/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// Weights and weightedMode keep the constructor's defaults, so a test that wants a weighted key
// sets them on the result.
KeyframeVec3 MakeVec3Key(float time, const Vector3f& value, const Vector3f& inSlope, const Vector3f& outSlope)
{
    KeyframeVec3 key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// The float curve of one component of a vector curve.
AnimationCurve ComponentCurve(const AnimationCurveVec3& curve, int component)
{
    AnimationCurve single;
    for (const KeyframeVec3& key : curve.m_Curve)
    {
        // This constructor gives flat tangents and default weights, so every other field has to be
        // copied over, or the float curve would follow a different path from the vector component.
        Keyframe scalar(key.time, key.value[component]);
        scalar.inSlope = key.inSlope[component];
        scalar.outSlope = key.outSlope[component];
        scalar.weightedMode = key.weightedMode;
        scalar.inWeight = key.inWeight[component];
        scalar.outWeight = key.outWeight[component];
        single.AddKey(scalar);
    }
    // The infinity modes decide the results outside the keys; left at their defaults, they could
    // make samples before 0 or after 2.5 disagree.
    single.m_PreInfinity = curve.m_PreInfinity;
    single.m_PostInfinity = curve.m_PostInfinity;
    return single;
}
}

// Samples from -2 to 6 reach both segments and the time on either side of the keys, which end at
// 2.5.
TEST(AnimationCurveTpl, Vec3CurveEvaluatesEachComponentAsAFloatCurve)
{
    AnimationCurveVec3 curve;
    curve.AddKey(MakeVec3Key(0.0f, Vector3f(0.0f, 1.0f, -2.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, -3.0f, 2.0f)));
    KeyframeVec3 weighted = MakeVec3Key(1.0f, Vector3f(2.0f, 0.0f, 1.0f), Vector3f(0.5f, 1.0f, -1.0f), Vector3f(0.0f, 2.0f, 1.0f));
    // Only the segment from 1 to 2.5 becomes weighted, so the curve has a plain and a weighted
    // segment. The three weights differ, so components mixed up with one another would show.
    weighted.weightedMode = kWeightedModeOut;
    weighted.outWeight = Vector3f(0.1f, 0.6f, 0.9f);
    curve.AddKey(weighted);
    curve.AddKey(MakeVec3Key(2.5f, Vector3f(1.0f, 1.0f, 1.0f), Vector3f(-1.0f, 0.0f, 3.0f), Vector3f(0.0f, 0.0f, 0.0f)));
    // Ping-pong mirrors a time of -0.5 to 0.5, while repeat with a length of 2.5 takes 3 to 0.5.
    curve.m_PreInfinity = kInternalWrapModePingPong;
    curve.m_PostInfinity = kInternalWrapModeRepeat;

    AnimationCurve components[3] = {ComponentCurve(curve, 0), ComponentCurve(curve, 1), ComponentCurve(curve, 2)};
    // Adding 0.1f accumulates rounding, which does no harm here because both curves are given the
    // same t.
    for (float t = -2.0f; t <= 6.0f; t += 0.1f)
    {
        const Vector3f value = curve.Evaluate(t);
        const Vector3f clamped = curve.EvaluateClamped(t);
        for (int component = 0; component < 3; ++component)
        {
            EXPECT_NEAR(components[component].Evaluate(t), value[component], 1e-5f) << "t " << t << ", component " << component;
            EXPECT_NEAR(components[component].EvaluateClamped(t), clamped[component], 1e-5f) << "t " << t << ", component " << component;
        }
    }
}

// An infinite slope at either end of a segment makes that component step: x has it leaving the
// left key, z arriving at the right one, and both hold the left value 0. Only y moves; with flat
// tangents its midpoint is 3 * 0.25 - 2 * 0.125 = 0.5.
TEST(AnimationCurveTpl, Vec3InfiniteSlopeHoldsOnlyItsComponent)
{
    AnimationCurveVec3 curve;
    curve.AddKey(MakeVec3Key(0.0f, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(kInfinity, 0.0f, 0.0f)));
    curve.AddKey(MakeVec3Key(1.0f, Vector3f(1.0f, 1.0f, 1.0f), Vector3f(0.0f, 0.0f, kInfinity), Vector3f(0.0f, 0.0f, 0.0f)));
    curve.m_PreInfinity = kInternalWrapModePingPong;

    const Vector3f cached = curve.Evaluate(0.5f);
    const Vector3f uncached = curve.Evaluate(-0.5f);  // ping-pong back to 0.5, without the cache
    for (const Vector3f& value : {cached, uncached})
    {
        EXPECT_EQ(0.0f, value.x);
        EXPECT_NEAR(0.5f, value.y, 1e-6f);
        EXPECT_EQ(0.0f, value.z);
    }
}

// Unlike the vector form, one infinite component, here z of the left key's outSlope, holds all
// four components at the left key.
TEST(AnimationCurveTpl, QuatInfiniteSlopeHoldsTheWholeSegment)
{
    AnimationCurveQuat curve;
    KeyframeQuat first(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    first.outSlope = Quaternionf(0.0f, 0.0f, kInfinity, 0.0f);
    curve.AddKey(first);
    curve.AddKey(KeyframeQuat(1.0f, Quaternionf(1.0f, 1.0f, 1.0f, 0.0f)));
    curve.m_PreInfinity = kInternalWrapModePingPong;

    EXPECT_EQ(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), curve.Evaluate(0.5f));
    EXPECT_EQ(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), curve.Evaluate(-0.5f));
    // The hold ends at the right key's own time, and that key's value comes back as it stands
    // although its length is not 1.
    EXPECT_EQ(Quaternionf(1.0f, 1.0f, 1.0f, 0.0f), curve.Evaluate(1.0f));

    // Without the infinite slope the components move and are not normalised.
    curve.m_Curve[0].outSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    curve.InvalidateCaches();
    const Quaternionf middle = curve.Evaluate(0.5f);
    EXPECT_NEAR(0.5f, middle.x, 1e-6f);
    EXPECT_NEAR(0.5f, middle.w, 1e-6f);
}

// Zero here means all four quaternion components, not the identity. A pair of keys whose second
// time is infinite counts as unusable too, even though both keys hold the identity.
TEST(AnimationCurveTpl, VectorFormsGiveZeroWithoutUsableKeys)
{
    AnimationCurveVec3 vectors;
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), vectors.Evaluate(1.0f));
    AnimationCurveQuat rotations;
    EXPECT_EQ(Quaternionf(0.0f, 0.0f, 0.0f, 0.0f), rotations.EvaluateClamped(1.0f));
    rotations.AddKey(KeyframeQuat(0.0f, Quaternionf::identity));
    rotations.AddKey(KeyframeQuat(kInfinity, Quaternionf::identity));
    EXPECT_EQ(Quaternionf(0.0f, 0.0f, 0.0f, 0.0f), rotations.Evaluate(1.0f));
}

TEST(AnimationCurveTpl, Vec3BakeSamplesWeightedSegments)
{
    AnimationCurveVec3 curve;
    KeyframeVec3 start = MakeVec3Key(0.0f, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 3.0f));
    start.weightedMode = kWeightedModeOut;
    start.outWeight = Vector3f(0.2f, 0.5f, 0.8f);
    curve.AddKey(start);
    curve.AddKey(KeyframeVec3(0.5f, Vector3f(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(curve.HasWeightedKeys());

    AnimationCurveVec3 baked;
    ASSERT_TRUE(curve.BakeWeightedSegments(baked, 10.0f));
    // Half a time unit at 10 samples per unit gives five pieces of 0.1, hence six keys. The
    // assertion stops the test before the loop indexes a list of another size.
    ASSERT_EQ(6u, baked.m_Curve.size());
    for (size_t index = 0; index + 1 < baked.m_Curve.size(); ++index)
    {
        const KeyframeVec3& key = baked.m_Curve[index];
        const KeyframeVec3& next = baked.m_Curve[index + 1];
        for (int component = 0; component < 3; ++component)
        {
            // Slope of the straight line between neighbouring keys. Both tangents facing into the
            // piece must equal it, which makes each baked piece linear.
            const float slope = (next.value[component] - key.value[component]) / (next.time - key.time);
            EXPECT_NEAR(slope, key.outSlope[component], 1e-3f);
            EXPECT_NEAR(slope, next.inSlope[component], 1e-3f);
        }
    }
}

namespace
{
// A key as stored before tangent weights existed.
struct UnweightedKey
{
    float time = 0, value = 0, inSlope = 0, outSlope = 0;

    // Shares its type name with Keyframe, so a type tree built from this struct describes a
    // Keyframe of version 2 that has no weight fields.
    static const char* GetTypeString() { return "Keyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

struct UnweightedCurve
{
    dynamic_array<UnweightedKey> m_Curve { kMemTempAlloc };
    // The read test expects 1 and 2 to arrive as the pre-infinity mode and the rotation order.
    int32_t m_PreInfinity = 1, m_PostInfinity = 0, m_RotationOrder = 2;

    static const char* GetTypeString() { return "AnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Curve, "m_Curve", 1);
        transfer.Align();
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", 1);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", 1);
        transfer.Transfer(m_RotationOrder, "m_RotationOrder", 1);
    }
};

void ExpectSameCurve(const AnimationCurve& expected, const AnimationCurve& actual)
{
    // Has to come first and has to be an assertion: the memcmp below reads the expected number of
    // keys from both arrays.
    ASSERT_EQ(expected.m_Curve.size(), actual.m_Curve.size());
    // Comparing raw bytes works because a Keyframe is seven 32-bit fields in 28 bytes, with no
    // padding between them.
    EXPECT_EQ(0, memcmp(expected.m_Curve.data(), actual.m_Curve.data(), expected.m_Curve.size() * sizeof(Keyframe)));
    EXPECT_EQ(expected.m_PreInfinity, actual.m_PreInfinity);
    EXPECT_EQ(expected.m_PostInfinity, actual.m_PostInfinity);
    EXPECT_EQ(expected.m_RotationOrder, actual.m_RotationOrder);
}
}

TEST(AnimationCurveSerialization, ThreeKeysTakeOneHundredBytesAndReadBackEverywhere)
{
    AnimationCurve curve;
    for (float time : { 0.0f, 0.5f, 2.0f })
        curve.AddKey(Keyframe(time, time * 3.0f));
    // Gives the middle key a mode and an in-weight that differ from the defaults, so a serializer
    // that dropped those fields would fail the comparison.
    curve.m_Curve[1].weightedMode = kWeightedModeBoth;
    curve.m_Curve[1].inWeight = 0.25f;
    curve.m_PreInfinity = kInternalWrapModeRepeat;
    // Three keys of 28 bytes make 84; the key count and three 32-bit settings add 16.
    EXPECT_EQ(100u, WriteBinaryBytes(curve).size());

    TypeTree tree;
    BuildTypeTree(curve, tree);
    EXPECT_STREQ("AnimationCurve", tree.Root().Type());
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
    // Goes three levels down from the root and one sibling along to reach the node of an array
    // element.
    const TypeTreeIterator key = tree.Root().Children().Children().Children().Next();
    EXPECT_STREQ("Keyframe", key.Type());
    EXPECT_EQ(3, key.GetNode().m_Version);
    EXPECT_EQ(28, key.GetNode().m_ByteSize);

    CheckThroughEverySerializer(curve, ExpectSameCurve);
}

// Keys of version 2 are read into the version 3 layout. Fields absent from the stored tree keep
// the values the new keys start with, so the weights come out as defaults.
TEST(AnimationCurveSerialization, KeysStoredWithoutWeightsGetDefaultWeights)
{
    UnweightedCurve stored;
    for (float time : { 0.0f, 1.0f })
    {
        UnweightedKey key;
        key.time = time;
        // Values are 2 at time 0 and 3 at time 1, so the last evaluation can tell the keys that
        // were read from the earlier empty curve.
        key.value = 2.0f + time;
        key.outSlope = 1.0f;
        stored.m_Curve.push_back(key);
    }
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    // The tree describes the old layout and is what lets the converting read match the stored
    // fields by name.
    BuildTypeTree(stored, tree);

    AnimationCurve curve;
    EXPECT_EQ(0.0f, curve.Evaluate(0.0f));  // an empty curve; fills its cache
    ASSERT_TRUE(ReadConvertingBytes(curve, bytes, tree));
    ASSERT_EQ(2u, curve.m_Curve.size());
    for (const Keyframe& key : curve.m_Curve)
    {
        EXPECT_EQ(kWeightedModeNone, key.weightedMode);
        EXPECT_EQ(kDefaultTangentWeight, key.inWeight);
        EXPECT_EQ(kDefaultTangentWeight, key.outWeight);
        EXPECT_EQ(1.0f, key.outSlope);
    }
    EXPECT_EQ(1, curve.m_PreInfinity);
    EXPECT_EQ(2, curve.m_RotationOrder);
    // The read emptied the caches, so evaluation sees the new keys.
    EXPECT_FLOAT_EQ(3.0f, curve.Evaluate(1.0f));
}
