/*
 * Checks how a clip's play time becomes a sample time, and how a flat array of curve values is
 * spread over transforms and a humanoid pose. The mapping tests bind a channel by writing a curve
 * index into m_IndexArray: the channel number decides where a value lands, the index where it is
 * read from. One set of bindings then serves the value, delta start and delta stop readers, so all
 * three must agree on the layout. The closing test covers the presence checks and the curve count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Pose/ClipValueMapping.h"

namespace
{
// With a tolerance of zero this demands equal lanes, though 0 and -0 still count as equal.
void ExpectLanesNear(Float4 expected, Float4 actual, float tolerance, const char* what)
{
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR(expected[lane], actual[lane], tolerance) << what << " lane " << lane;
}
}

TEST(ClipTime, WrapsLoopsClampsAndReverses)
{
    const struct
    {
        bool loop;
        float time;
        float offset;
        bool negative;
        float speed;
        float normalized;
        float whole;
        const char* what;
    } cases[] = {
        {true, 1.0f, 0.0f, false, 1.0f, 0.0f, 1.0f, "loop: the start of the second cycle"},
        {false, 1.0f, 0.0f, false, 1.0f, 1.0f, 0.0f, "no loop: the end"},
        {true, 2.25f, 0.0f, false, -1.0f, 0.75f, 2.0f, "loop backwards"},
        {true, -0.25f, 0.0f, true, 1.0f, 0.75f, -0.0f, "loop, negative current time"},
        {false, -3.0f, 0.5f, false, 1.0f, 0.0f, 0.0f, "no loop, before the start"},
        {false, 7.0f, 0.5f, false, 1.0f, 1.0f, 0.0f, "no loop, after the end"},
        {true, 0.5f, 0.75f, false, 1.0f, 0.25f, 1.0f, "loop with a cycle offset"},
        {true, 0.25f, 0.0f, false, -0.0f, 0.75f, 0.0f, "a speed of -0 reverses too"},
    };
    for (const auto& c : cases)
    {
        // No case expects -1 from either output, so one that the call leaves unwritten fails the
        // test.
        float normalized = -1.0f, whole = -1.0f;
        // The clip runs from second 2 to second 6. Playing backwards at time 2.25, the fraction
        // 0.25 turns into 1 - 0.25 = 0.75 and the returned time must be 2 + 4 * 0.75 = 5.
        const float seconds = NormalizedClipTime(c.loop, normalized, whole, c.negative, c.time, 2.0f, 6.0f, c.offset, c.speed);
        EXPECT_FLOAT_EQ(c.normalized, normalized) << c.what;
        EXPECT_EQ(c.whole, whole) << c.what;
        // EXPECT_EQ takes 0 and -0 as equal, so the sign of the whole part, -0 in the negative
        // time row, needs its own check.
        EXPECT_EQ(std::signbit(c.whole), std::signbit(whole)) << c.what;
        EXPECT_FLOAT_EQ(2.0f + 4.0f * c.normalized, seconds) << c.what;
    }
}

TEST(ClipValueMapping, UnboundChannelsReadTheirDefaults)
{
    ClipMuscleConstant clip;
    const float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Nothing is bound yet, so the zeros in values must not reach the scale or the rotation's w.
    const xform x = ClipValuesToX(clip, values, kClipRootChannel);
    ExpectLanesNear(Float4{0, 0, 0, 0}, x.t, 0.0f, "translation");
    ExpectLanesNear(kIdentityQuaternion, x.q, 0.0f, "rotation");
    ExpectLanesNear(kUnitScale, x.s, 0.0f, "scale");

    // A bound rotation whose values are all zero is the identity too, never a non-number.
    for (int i = 0; i < 4; ++i)
        clip.m_IndexArray[kClipRootChannel + 3 + i] = i;
    ExpectLanesNear(kIdentityQuaternion, ClipValuesToX(clip, values, kClipRootChannel).q, 0.0f, "zero rotation");

    // Deltas the clip does not hold read as unbound.
    clip.m_IndexArray[kClipRootChannel] = 3;
    ExpectLanesNear(Float4{0, 0, 0, 0}, ClipDeltaStartX(clip, kClipRootChannel).t, 0.0f, "no deltas");
}

TEST(ClipValueMapping, ChannelsMapOntoTransformsAndThePose)
{
    ClipMuscleConstant clip;
    float values[20] = {};
    ValueDelta deltas[20] = {};
    // Root translation 1 2 3 and rotation (0, 0, 3, 4); goal 2's translation x; muscle 54; right
    // finger 19; translation DoF 20's z.
    const struct { int channel; float value; } bound[] = {
        {7, 1}, {8, 2}, {9, 3}, {12, 3}, {13, 4}, {28, 9}, {96, 0.5f}, {136, -0.25f}, {199, 8},
    };
    // The position in the list becomes the curve index, so channel and index differ. The channel
    // numbers follow from the layout: goal 2 starts at 14 + 2 * 7 = 28, muscle 54 is 42 + 54 = 96,
    // and the z of translation DoF 20 is 137 + 3 * 20 + 2 = 199.
    for (int i = 0; i < 9; ++i)
    {
        clip.m_IndexArray[bound[i].channel] = i;
        values[i] = bound[i].value;
        // The stop is the negated start, so a reader that takes the wrong end shows up as a
        // flipped sign.
        deltas[i] = ValueDelta { bound[i].value, -bound[i].value };
    }
    clip.m_ValueArrayCount = 20;
    clip.m_ValueArrayDelta.Set(deltas);

    const xform root = ClipValuesToX(clip, values, kClipRootChannel);
    ExpectLanesNear(Float4{1, 2, 3, 0}, root.t, 0.0f, "root t");
    // The bound values (0, 0, 3, 4) have length 5, which gives 0.6 and 0.8 after normalising.
    ExpectLanesNear(Float4{0, 0, 0.6f, 0.8f}, root.q, 1e-6f, "root q normalised");
    ExpectLanesNear(Float4{1, 2, 3, 0}, ClipDeltaStartX(clip, kClipRootChannel).t, 0.0f, "start");
    ExpectLanesNear(Float4{-1, -2, -3, 0}, ClipDeltaStopX(clip, kClipRootChannel).t, 0.0f, "stop");

    // Values and delta starts hold the same numbers, so both ways of filling the pose must pass
    // the same checks.
    for (int form = 0; form < 2; ++form)
    {
        HumanPose pose;
        // Goal weights and look-at have no channel here; they are set beforehand to prove that the
        // mapping leaves them alone.
        pose.m_GoalArray[2].m_WeightT = 0.5f;
        pose.m_LookAtWeight = Float4{1, 1, 1, 1};
        if (form == 0)
            ClipValuesToHumanPose(clip, values, pose);
        else
            ClipDeltaStartToHumanPose(clip, deltas, pose);
        ExpectLanesNear(root.t, pose.m_RootX.t, 0.0f, "pose root");
        ExpectLanesNear(Float4{9, 0, 0, 0}, pose.m_GoalArray[2].m_X.t, 0.0f, "goal 2");
        EXPECT_EQ(0.5f, pose.m_GoalArray[2].m_WeightT);
        EXPECT_EQ(1.0f, pose.m_LookAtWeight[0]);
        EXPECT_EQ(0.5f, pose.m_DoFArray[54]);
        EXPECT_EQ(-0.25f, pose.m_RightHandPose.m_DoFArray[19]);
        // The same finger of the other hand is unbound and must stay zero, which catches swapped
        // hands.
        EXPECT_EQ(0.0f, pose.m_LeftHandPose.m_DoFArray[19]);
        ExpectLanesNear(Float4{0, 0, 8, 0}, pose.m_TDoFArray[20], 0.0f, "translation DoF 20");
    }
}

TEST(ClipValueMapping, PresenceTestsLookAtTheirChannelGroups)
{
    // The channels sit on the edges of the groups: 0 and 6 for motion, 7 and 13 for root, 14 and
    // 199 for human. The row with -1 binds nothing.
    const struct { int channel; bool motion; bool root; bool human; } cases[] = {
        {-1, false, false, false}, {0, true, false, false}, {6, true, false, false}, {7, false, true, false},
        {13, false, true, false}, {14, false, false, true}, {42, false, false, true}, {199, false, false, true},
    };
    for (const auto& c : cases)
    {
        ClipMuscleConstant clip;
        // Zero is a valid curve index, so presence cannot be judged by a nonzero entry.
        if (c.channel >= 0)
            clip.m_IndexArray[c.channel] = 0;
        EXPECT_EQ(c.motion, ClipHasMotionCurves(clip)) << c.channel;
        EXPECT_EQ(c.root, ClipHasRootCurves(clip)) << c.channel;
        EXPECT_EQ(c.human, ClipHasHumanCurves(clip)) << c.channel;
    }

    ClipMuscleConstant clip;
    EXPECT_EQ(0u, ClipCurveCount(clip));
    Clip sampled;
    sampled.m_StreamedClip.curveCount = 2;
    sampled.m_DenseClip.m_CurveCount = 3;
    sampled.m_ConstantClip.curveCount = 4;
    clip.m_Clip.Set(&sampled);
    // The count is the sum over the three kinds of curve storage: 2 + 3 + 4.
    EXPECT_EQ(9u, ClipCurveCount(clip));
}
