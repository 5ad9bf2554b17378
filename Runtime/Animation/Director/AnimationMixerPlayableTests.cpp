/*
 * Checks how a mixer blends weighted inputs, by running single passes by hand on small graphs and
 * reading the values and masks they leave in a buffer. SetUp binds the clips, wires two clip
 * playables under a mixer and gives their common slot a default of 10; a test then sets weights or
 * params and calls one of the two passes. As 10 lies far from both clip values, a default share
 * that is missing or too large shows clearly in the result. Two tests bind clips of their own and
 * build new playables for them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableTestFixture.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"

namespace
{
// Two clips on "Speed" (0.5 and 3 at time 0.5) under one mixer; "Other" is animated by neither.
class AnimationMixerPlayableTest : public AnimationPlayableGraphTest
{
protected:
    void SetUp() override
    {
        AnimationPlayableGraphTest::SetUp();
        AnimationClip* slow = FloatClip("Speed", 0.0f, 1.0f);
        AnimationClip* fast = FloatClip("Speed", 2.0f, 4.0f);
        AnimationClip* other = FloatClip("Other", 0.0f, 1.0f);
        // The third clip is bound but never connected: it gives "Other" a slot in the layout that
        // neither input writes. Slots are looked up after Bind, as they index the layout it binds.
        Bind({ slow, fast, other });
        speed = FloatSlot("Speed");
        defaults->m_FloatValues[speed] = 10.0f;
        mixer = CreateMixerPlayable(*graph);
        mixer->SetInputCount(2);
        AnimationClip* clips[] = { slow, fast };
        for (int32_t i = 0; i < 2; ++i)
        {
            inputs[i] = CreateClipPlayable(*graph);
            inputs[i]->m_Clip = clips[i];
            // Memory is allocated by hand, since the tests call the passes directly and run no
            // update traversal.
            inputs[i]->SetupMemory(context);
            inputs[i]->SetTime(0.5);
            PlayableGraph::Connect(inputs[i], 0, mixer, i);
        }
    }

    // Runs one pose pass with the two weights. The buffer is requested anew for each call and has
    // to outlive target, which holds only a pointer to it.
    EvaluationBuffer& Pose(float first, float second)
    {
        mixer->SetInputWeight(0, first);
        mixer->SetInputWeight(1, second);
        EvaluationTarget target { NewBuffer() };
        mixer->EvaluatePosePass(context, params, target);
        return *target.m_Buffer;
    }

    AnimationMixerPlayable* mixer = nullptr;
    AnimationClipPlayable* inputs[2] = {};
    int32_t speed = -1;
    EvaluationParams params;
};
}

TEST_F(AnimationMixerPlayableTest, WeightsBlendAndMissingWeightFillsFromTheDefault)
{
    // The default takes the weight the inputs leave over: 0.5 and 0.5 give 0.25 + 1.5 = 1.75, 0.5
    // alone gives 0.25 + 0.5 * 10 = 5.25, and 1 alone gives the clip's own 0.5.
    const struct { float first, second, value; const char* what; } cases[] = {
        { 0.5f, 0.5f, 0.5f * 0.5f + 0.5f * 3.0f, "full weight: the plain weighted sum" },
        { 0.5f, 0.0f, 0.5f * 0.5f + 5.0f, "half weight: half the default added" },
        { 1.0f, 0.0f, 0.5f, "one input at full weight" },
    };
    for (const auto& c : cases)
    {
        EvaluationBuffer& result = Pose(c.first, c.second);
        EXPECT_NEAR(c.value, result.m_Values->m_FloatValues[speed], 1e-5f) << c.what;
        EXPECT_EQ(1, result.m_Mask->m_FloatValues[speed]) << c.what;
        EXPECT_EQ(0, result.m_Mask->m_FloatValues[FloatSlot("Other")]) << c.what << ": a slot no input wrote stays unwritten";
    }
}

TEST_F(AnimationMixerPlayableTest, ASingleInputAtFullWeightWritesStraightIntoTheTarget)
{
    // Only "Speed" is requested: the direct path leaves the rest of the caller's mask alone,
    // where mixing would clear the whole mask first.
    ValueArrayMask* requested = CreateValueArrayMask(context.m_ValueLayout, m_Heap);
    requested->m_FloatValues[speed] = 1;
    // params only borrows the mask, so it must live until the last pass of the loop.
    params.m_RequestedMask = requested;
    const int32_t other = FloatSlot("Other");
    // 1.0 takes the direct path and keeps the mark set on the other slot; 0.999 is just short of
    // full weight, goes through mixing and loses it.
    for (float weight : { 1.0f, 0.999f })
    {
        mixer->SetInputWeight(0, weight);
        mixer->SetInputWeight(1, 0.0f);
        EvaluationTarget target { NewBuffer() };
        target.m_Buffer->m_Mask->m_FloatValues[other] = 1;
        mixer->EvaluatePosePass(context, params, target);
        EXPECT_EQ(weight == 1.0f ? 1 : 0, target.m_Buffer->m_Mask->m_FloatValues[other]) << weight;
    }
    DestroyValueArrayMask(requested, m_Heap);
}

TEST_F(AnimationMixerPlayableTest, DelayedAndWeightlessInputsContributeNothing)
{
    // The delayed input keeps its weight of 0.5 yet counts as absent, so its half falls to the
    // default: 0.25 + 5 = 5.25.
    inputs[1]->SetDelay(0.25);
    EvaluationBuffer& delayed = Pose(0.5f, 0.5f);
    EXPECT_NEAR(0.5f * 0.5f + 5.0f, delayed.m_Values->m_FloatValues[speed], 1e-5f);

    // With the delay gone, the zero weights alone must keep the inputs out.
    inputs[1]->SetDelay(0.0);
    EvaluationTarget target { NewBuffer() };
    // Every slot starts as written, so a 0 afterwards can only come from the pass.
    ValueArrayMaskSet(*target.m_Buffer->m_Mask, true);
    mixer->SetInputWeight(0, 0.0f);
    mixer->SetInputWeight(1, 0.0f);
    mixer->EvaluatePosePass(context, params, target);
    EXPECT_EQ(0, target.m_Buffer->m_Mask->m_FloatValues[speed]) << "the no-input step clears the mask";
}

TEST_F(AnimationMixerPlayableTest, TheMotionPassMixesRequestedFloats)
{
    // Without this flag the motion pass does not produce the requested floats. Weights of 0.25
    // each leave half to the default: 0.125 + 0.75 + 5 = 5.875.
    params.m_ExtraValues = true;
    mixer->SetInputWeight(0, 0.25f);
    mixer->SetInputWeight(1, 0.25f);
    EvaluationTarget target { NewBuffer() };
    mixer->EvaluateMotionPass(context, params, target);
    EXPECT_NEAR(0.25f * 0.5f + 0.25f * 3.0f + 0.5f * 10.0f, target.m_Buffer->m_Values->m_FloatValues[speed], 1e-5f);
}

TEST_F(AnimationMixerPlayableTest, AdditiveMixesAddNoDefaultsYetNormaliseRotations)
{
    AnimationClip* turn = MakeClip();
    AnimationCurveQuat spin;
    spin.m_Curve.push_back(KeyframeQuat(0.0f, Quaternionf(0, 0.70710677f, 0, 0.70710677f)));
    spin.m_Curve.push_back(KeyframeQuat(1.0f, Quaternionf(0, 1, 0, 0)));
    turn->AddRotationCurve(spin, "Arm");
    AddFloat(*turn, "Speed", 2.0f, 2.0f);
    Bind({ turn });
    // The new binding has its own layout, so the slot is looked up and the default set again.
    speed = FloatSlot("Speed");
    defaults->m_FloatValues[speed] = 10.0f;
    AnimationClipPlayable* playable = CreateClipPlayable(*graph);
    playable->m_Clip = turn;
    playable->SetupMemory(context);
    AnimationMixerPlayable* additive = CreateMixerPlayable(*graph);
    additive->SetInputCount(1);
    PlayableGraph::Connect(playable, 0, additive, 0);
    // At half weight a default fill would add 0.5 * 10 = 5 to the float, and a weighted rotation
    // falls short of unit length unless it is normalised.
    additive->SetInputWeight(0, 0.5f);

    params.m_Additive = true;
    EvaluationTarget target { NewBuffer() };
    additive->EvaluatePosePass(context, params, target);
    ASSERT_EQ(1u, target.m_Buffer->m_Values->m_QuaternionCount);
    const Float4 q = target.m_Buffer->m_Values->m_QuaternionValues[0];
    EXPECT_NEAR(1.0f, std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]), 1e-5f);
    // The clip's own additive delta of a still float is 0; half of it, and no default, remains.
    EXPECT_NEAR(0.0f, target.m_Buffer->m_Values->m_FloatValues[speed], 1e-5f);
}

TEST_F(AnimationMixerPlayableTest, MotionRecordsAreMixedByWeight)
{
    AnimationClip* near = FloatClip("MotionT.x", 0.0f, 1.0f);
    AnimationClip* far = FloatClip("MotionT.x", 0.0f, 3.0f);
    Bind({ near, far });
    // Set before SetupMemory, because evaluation memory is sized from the context.
    context.m_RootMotion = true;
    AnimationMixerPlayable* motionMixer = CreateMixerPlayable(*graph);
    motionMixer->SetInputCount(2);
    AnimationClip* clips[] = { near, far };
    for (int32_t i = 0; i < 2; ++i)
    {
        AnimationClipPlayable* playable = CreateClipPlayable(*graph);
        playable->m_Clip = clips[i];
        playable->SetupMemory(context);
        playable->SetTime(0.5);
        PlayableGraph::Connect(playable, 0, motionMixer, i);
        motionMixer->SetInputWeight(i, 0.5f);
    }
    EvaluationTarget target { NewBuffer() };
    motionMixer->EvaluateMotionPass(context, params, target);
    EXPECT_EQ(1, target.m_Buffer->m_MotionValid);
    // At time 0.5 the clips stand at 0.5 and 1.5, so equal weights give 0.25 + 0.75 = 1.
    EXPECT_NEAR(0.5f * 0.5f + 0.5f * 1.5f, target.m_Buffer->m_Motion->m_MotionX.t[0], 1e-5f);
    EXPECT_NEAR(1.0f, target.m_Buffer->m_Motion->m_GravityWeight, 1e-6f);
}
