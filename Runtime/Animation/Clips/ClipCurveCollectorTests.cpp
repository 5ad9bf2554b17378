/*
 * Checks how curves are grouped, counted and compiled by feeding small hand-made curves to the
 * collector and reading the built clip back. The fixture holds the allocator and the binding
 * output, and its Build runs CountCurves and BuildClip in that order. ReadFrames unpacks the
 * streamed words into frames, so tests can compare key times and value indices. Slopes steer the
 * grouping: a non-zero one keeps a curve out of the constant group.
 */
#include "Runtime/Animation/Clips/ClipCurveCollector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Bindings/AnimationBindingRegistry.h"
#include "Runtime/Animation/Bindings/GenericBindingNames.h"
#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Pose/ClipSampler.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Must equal the collector's kBeforeAllTime exactly, as the frame times are compared for equality.
const float kBeforeAll = -3.4028235e38f;

Keyframe SlopedKey(float time, float value, float slope)
{
    Keyframe key(time, value);
    key.inSlope = slope;
    key.outSlope = slope;
    return key;
}

AnimationCurve KeyedCurve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        curve.m_Curve.push_back(key);
    return curve;
}

GenericBinding FloatBinding(uint32_t attribute)
{
    GenericBinding binding;
    binding.attribute = attribute;
    // Differs from the 4 that AddFloatCurve refuses.
    binding.typeID = 23;
    return binding;
}

// The frames of a built streamed part: time and the curve indices of its keys.
struct StreamFrame
{
    float time;
    std::vector<uint32_t> curves;
};

std::vector<StreamFrame> ReadFrames(const StreamedClip& streamed)
{
    std::vector<StreamFrame> frames;
    const uint32_t* words = streamed.data.Get();
    // A frame is two words plus five per key, so one with two keys is 12 words long. The closing
    // frame has no keys and just fits the bound of at + 2.
    for (uint32_t at = 0; at + 2 <= streamed.dataSize;)
    {
        StreamFrame frame;
        std::memcpy(&frame.time, &words[at], sizeof(float));
        const uint32_t count = words[at + 1];
        // Reads the index word of each key and steps over its four coefficients.
        for (uint32_t k = 0; k < count; ++k)
            frame.curves.push_back(words[at + 2 + 5 * k]);
        frames.push_back(frame);
        at += 2 + 5 * count;
    }
    return frames;
}

class ClipCurveCollectorTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildGenericBindingNames(); }
    void TearDown() override { DestroyGenericBindingNames(); }

    // The result of CountCurves is ignored, so an empty collector would be built too. The constant
    // comes from m_Allocator, and no test frees it.
    ClipMuscleConstant* Build(ClipCurveCollector& collector)
    {
        CountCurves(collector);
        return BuildClip(collector, m_Output, m_Allocator);
    }

    anvora::memory::ChainedAllocator m_Allocator { 4096, kMemAnimation };
    AnimationClipBindingConstant m_Output;
};
}

TEST_F(ClipCurveCollectorTest, CurvesAreSortedByTheirKeys)
{
    const float third = 1.0f / 30.0f;
    // The middle key is the negated quaternion, which is the same rotation, so all three keys
    // count as one value.
    AnimationCurveQuat flipping;
    flipping.m_Curve.push_back(KeyframeQuat(0.0f, Quaternionf(0.0f, 0.6f, 0.0f, 0.8f)));
    flipping.m_Curve.push_back(KeyframeQuat(1.0f, Quaternionf(0.0f, -0.6f, 0.0f, -0.8f)));
    flipping.m_Curve.push_back(KeyframeQuat(2.0f, Quaternionf(0.0f, 0.6f, 0.0f, 0.8f)));
    EXPECT_EQ(kClipCurveConstant, ClassifyClipCurve(flipping, 30.0f, false));

    // At 30 frames per second the first row weighs 4 * 28 = 112 against 4 * 3 = 12 and its keys
    // are a frame apart, so it is dense; the second weighs 56 against 120. In the last row the
    // infinite slope is on the third key, past the early test of the first key, so the loop over
    // the keys has to find it.
    const struct
    {
        AnimationCurve curve;
        bool streamedOnly;
        int32_t group;
        const char* what;
    } cases[] = {
        { KeyedCurve({ SlopedKey(0, 0, 1), SlopedKey(third, 1, 1), SlopedKey(2 * third, 0, 1), SlopedKey(3 * third, 1, 1) }), false, kClipCurveDense, "a key every frame" },
        { KeyedCurve({ SlopedKey(0, 0, 0), SlopedKey(1, 1, 0) }), false, kClipCurveStreamed, "two keys a second apart" },
        { KeyedCurve({ SlopedKey(0, 0, 1), SlopedKey(third, 1, 1), SlopedKey(2 * third, 0, 1), SlopedKey(3 * third, 1, 1) }), true, kClipCurveStreamed, "streamed only" },
        { KeyedCurve({ SlopedKey(0.5f, 2, 1) }), false, kClipCurveDense, "one key with a slope" },
        { KeyedCurve({ SlopedKey(0.5f, 2, 0) }), false, kClipCurveConstant, "one flat key" },
        { KeyedCurve({ SlopedKey(0, 0, 1), SlopedKey(std::numeric_limits<float>::infinity(), 1, 1) }), false, kClipCurveSkipped, "infinite last key" },
        { KeyedCurve({}), false, kClipCurveSkipped, "no keys" },
        { KeyedCurve({ SlopedKey(0, 0, 1), SlopedKey(third, 1, 1), SlopedKey(2 * third, 0, std::numeric_limits<float>::infinity()), SlopedKey(3 * third, 1, 1) }), false,
            kClipCurveStreamed, "a stepped key" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.group, ClassifyClipCurve(c.curve, 30.0f, c.streamedOnly)) << c.what;
}

TEST_F(ClipCurveCollectorTest, TransformBoundFloatCurvesWarnAndAreDropped)
{
    ClipCurveCollector collector;
    GenericBinding onTransform = FloatBinding(7);
    onTransform.typeID = 4;
    LogRecorder log;
    AddFloatCurve(collector, KeyedCurve({ SlopedKey(0, 0, 1), SlopedKey(1, 1, 1) }), onTransform, false);
    // Warns although it has no keys, because the type is tested before the curve is classified.
    AddFloatCurve(collector, KeyedCurve({}), onTransform, false);
    // Dropped without a warning: the type is accepted, but the infinite last key time makes
    // Classify skip the curve.
    AddFloatCurve(collector, KeyedCurve({ SlopedKey(0, 0, 1), SlopedKey(std::numeric_limits<float>::infinity(), 1, 1) }), FloatBinding(8), false);
    EXPECT_EQ(2u, log.WithPrefix("Cannot bind generic curve on Transform component, only position, rotation and scale curve are supported.").size());
    // No curve was stored and hasContent is still false.
    EXPECT_FALSE(CountCurves(collector));
    for (const ClipCurveGroupList& group : collector.groups)
        EXPECT_TRUE(group.bindings.empty());
}

TEST_F(ClipCurveCollectorTest, StreamFramesShareExactTimesOnly)
{
    // The time range stays unset; it matters only to dense curves, and there are none here.
    ClipCurveCollector collector;
    AddFloatCurve(collector, KeyedCurve({ SlopedKey(0, 0, 0), SlopedKey(0.5f, 1, 0), SlopedKey(2, 0, 0) }), FloatBinding(1), true);
    AddFloatCurve(collector, KeyedCurve({ SlopedKey(0, 3, 0), SlopedKey(0.5f, 1, 0), SlopedKey(2, 4, 0) }), FloatBinding(2), true);
    // 0.50000006f is the next float after 0.5f, so the third curve gets a frame of its own.
    AddFloatCurve(collector, KeyedCurve({ SlopedKey(0, 0, 0), SlopedKey(0.50000006f, 1, 0), SlopedKey(2, 5, 0) }), FloatBinding(3), true);
    ClipMuscleConstant* constant = Build(collector);
    ASSERT_NE(nullptr, constant);

    const std::vector<StreamFrame> frames = ReadFrames(constant->m_Clip->m_StreamedClip);
    std::vector<float> times;
    for (const StreamFrame& frame : frames)
        times.push_back(frame.time);
    EXPECT_EQ((std::vector<float> { kBeforeAll, 0.0f, 0.5f, 0.50000006f, 2.0f, std::numeric_limits<float>::infinity() }), times);
    EXPECT_EQ((std::vector<uint32_t> { 0, 1 }), frames[2].curves);
    EXPECT_EQ((std::vector<uint32_t> { 2 }), frames[3].curves);
    EXPECT_EQ((std::vector<uint32_t> { 0, 1, 2 }), frames[4].curves) << "the final value of each curve";
    EXPECT_TRUE(frames.back().curves.empty());
    EXPECT_EQ(3u, m_Output.genericBindings.size());
}

TEST_F(ClipCurveCollectorTest, AStreamedOneKeyCurveHoldsItsValueFromTheStart)
{
    ClipCurveCollector collector;
    // The slope keeps the curve from being constant and the flag keeps it from being dense. One
    // key makes no segment, so just the leading and final values are written before the closing
    // frame.
    AddFloatCurve(collector, KeyedCurve({ SlopedKey(0.25f, 2, 1) }), FloatBinding(1), true);
    ClipMuscleConstant* constant = Build(collector);
    const std::vector<StreamFrame> frames = ReadFrames(constant->m_Clip->m_StreamedClip);
    ASSERT_EQ(3u, frames.size());
    EXPECT_EQ(kBeforeAll, frames[0].time);
    EXPECT_EQ(0.25f, frames[1].time);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), frames[2].time);
}

TEST_F(ClipCurveCollectorTest, MusclesAndBindingsFollowTheValueOrderGroupAfterGroup)
{
    ClipCurveCollector collector;
    collector.beginTime = 0.0f;
    collector.endTime = 1.0f;
    AnimationCurveVec3 moving;
    moving.m_Curve.push_back(KeyframeVec3(0.0f, Vector3f(0, 0, 0)));
    moving.m_Curve.push_back(KeyframeVec3(1.0f, Vector3f(1, 2, 3)));
    AddPositionCurve(collector, moving, "Hips", true);
    GenericBinding muscle;
    CreateGenericBinding(core::string(), &Animator::s_TypeRecord, 0, core::string("Spine Front-Back"), false, muscle);
    ASSERT_EQ(kAnimatorNameBinding, muscle.customType);
    // Both flat keys are constant: this one takes slot 0 of the group and the muscle after it
    // takes slot 1.
    AddFloatCurve(collector, KeyedCurve({ SlopedKey(0, 0.5f, 0) }), FloatBinding(9), false);
    AddFloatCurve(collector, KeyedCurve({ SlopedKey(0, 0.25f, 0) }), muscle, false);
    ClipMuscleConstant* constant = Build(collector);
    ASSERT_NE(nullptr, constant);

    EXPECT_EQ(3u, constant->m_Clip->m_StreamedClip.curveCount);
    EXPECT_EQ(2u, constant->m_Clip->m_ConstantClip.curveCount);
    EXPECT_EQ(4, constant->m_IndexArray[muscle.attribute]) << "after the three streamed values and the first constant";
    // The index here is local to the constant group, while m_IndexArray counts through the whole
    // clip, 3 + 0 + 1 = 4.
    EXPECT_EQ(0.25f, constant->m_Clip->m_ConstantClip.data.Get()[1]);
    // The streamed position comes first, then the two constants in the order they were added.
    ASSERT_EQ(3u, m_Output.genericBindings.size());
    EXPECT_EQ(1u, m_Output.genericBindings[0].attribute);
    EXPECT_EQ(4, m_Output.genericBindings[0].typeID);
    EXPECT_EQ(9u, m_Output.genericBindings[1].attribute);
}
