#include "Runtime/Math/Animation/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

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
        Keyframe scalar(key.time, key.value[component]);
        scalar.inSlope = key.inSlope[component];
        scalar.outSlope = key.outSlope[component];
        scalar.weightedMode = key.weightedMode;
        scalar.inWeight = key.inWeight[component];
        scalar.outWeight = key.outWeight[component];
        single.AddKey(scalar);
    }
    single.m_PreInfinity = curve.m_PreInfinity;
    single.m_PostInfinity = curve.m_PostInfinity;
    return single;
}
}

TEST(AnimationCurveTpl, Vec3CurveEvaluatesEachComponentAsAFloatCurve)
{
    AnimationCurveVec3 curve;
    curve.AddKey(MakeVec3Key(0.0f, Vector3f(0.0f, 1.0f, -2.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, -3.0f, 2.0f)));
    KeyframeVec3 weighted = MakeVec3Key(1.0f, Vector3f(2.0f, 0.0f, 1.0f), Vector3f(0.5f, 1.0f, -1.0f), Vector3f(0.0f, 2.0f, 1.0f));
    weighted.weightedMode = kWeightedModeOut;
    weighted.outWeight = Vector3f(0.1f, 0.6f, 0.9f);
    curve.AddKey(weighted);
    curve.AddKey(MakeVec3Key(2.5f, Vector3f(1.0f, 1.0f, 1.0f), Vector3f(-1.0f, 0.0f, 3.0f), Vector3f(0.0f, 0.0f, 0.0f)));
    curve.m_PreInfinity = kInternalWrapModePingPong;
    curve.m_PostInfinity = kInternalWrapModeRepeat;

    AnimationCurve components[3] = {ComponentCurve(curve, 0), ComponentCurve(curve, 1), ComponentCurve(curve, 2)};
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
    EXPECT_EQ(Quaternionf(1.0f, 1.0f, 1.0f, 0.0f), curve.Evaluate(1.0f));

    // Without the infinite slope the components move and are not normalised.
    curve.m_Curve[0].outSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    curve.InvalidateCaches();
    const Quaternionf middle = curve.Evaluate(0.5f);
    EXPECT_NEAR(0.5f, middle.x, 1e-6f);
    EXPECT_NEAR(0.5f, middle.w, 1e-6f);
}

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
    ASSERT_EQ(6u, baked.m_Curve.size());
    for (size_t index = 0; index + 1 < baked.m_Curve.size(); ++index)
    {
        const KeyframeVec3& key = baked.m_Curve[index];
        const KeyframeVec3& next = baked.m_Curve[index + 1];
        for (int component = 0; component < 3; ++component)
        {
            const float slope = (next.value[component] - key.value[component]) / (next.time - key.time);
            EXPECT_NEAR(slope, key.outSlope[component], 1e-3f);
            EXPECT_NEAR(slope, next.inSlope[component], 1e-3f);
        }
    }
}
