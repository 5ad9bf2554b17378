/*
 * Tests the pose operations on poses built from a seed, so that two seeds give two poses whose
 * channels can be told apart. Most tests run one operation and compare the result with its source,
 * with the rest pose or with a value worked out by hand. The shared comparison covers just the
 * channels that have a mask bit, so look-at and goal weights are checked separately where they
 * matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Pose/HumanPose.h"

namespace
{
void ExpectNear(Float4 expected, Float4 actual, const char* what)
{
    // The tolerance is 1e-6 for values up to one and grows with larger ones: an expected 5 allows
    // 5e-6.
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR(expected[lane], actual[lane], 1e-6f * std::max(1.0f, std::fabs(expected[lane]))) << what << " lane " << lane;
}

void ExpectNear(const xform& expected, const xform& actual, const char* what)
{
    ExpectNear(expected.t, actual.t, what);
    ExpectNear(expected.q, actual.q, what);
    ExpectNear(expected.s, actual.s, what);
}

// A pose whose every channel holds a distinct value; rotations are unit length.
HumanPose MakePose(float seed)
{
    HumanPose pose;
    // The fixed 0.3 and 0.9 keep the length above zero, so normalising is well defined for any
    // seed.
    auto rotation = [](float a, float b) { return NormalizeFloat4(Float4{a, b, 0.3f, 0.9f}); };
    // The root's scale is deliberately not one, so an operation that drops or keeps scale gives a
    // visible difference.
    pose.m_RootX = xform { {seed, 1, 2, 0}, rotation(0.1f, seed), {1, 2, 3, 1} };
    pose.m_LookAtPosition = Float4{seed, 5, 6, 0};
    pose.m_LookAtWeight = Float4{0.5f, 0.5f, 0.5f, 0.5f};
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        HumanGoal& goal = pose.m_GoalArray[g];
        goal.m_X = xform { {float(g), seed, -1, 0}, rotation(0.2f * g, 0.4f), {1, 1, 1, 1} };
        goal.m_WeightT = 0.25f * g;
        goal.m_WeightR = 0.5f;
        goal.m_HintT = Float4{1, float(g), 0, 0};
        goal.m_HintWeightT = 0.75f;
    }
    for (int m = 0; m < kHumanMuscleCount; ++m)
        pose.m_DoFArray[m] = seed + 0.01f * m;
    for (int f = 0; f < kHumanFingerDoFCount; ++f)
    {
        // The two hands get different values beyond finger value 0, so mixing them up is noticed.
        pose.m_LeftHandPose.m_DoFArray[f] = 0.02f * f;
        pose.m_RightHandPose.m_DoFArray[f] = -0.03f * f;
    }
    for (int i = 0; i < kHumanTDoFCount; ++i)
        pose.m_TDoFArray[i] = Float4{0.1f * i, seed, 0.2f, 0};
    return pose;
}

// Look-at, goal weights, hints and the grab state are not compared here.
void ExpectSameChannels(const HumanPose& expected, const HumanPose& actual)
{
    ExpectNear(expected.m_RootX, actual.m_RootX, "root");
    for (int g = 0; g < kHumanGoalCount; ++g)
        ExpectNear(expected.m_GoalArray[g].m_X, actual.m_GoalArray[g].m_X, "goal");
    for (int m = 0; m < kHumanMuscleCount; ++m)
        EXPECT_NEAR(expected.m_DoFArray[m], actual.m_DoFArray[m], 1e-6f) << "muscle " << m;
    for (int f = 0; f < kHumanFingerDoFCount; ++f)
    {
        EXPECT_NEAR(expected.m_LeftHandPose.m_DoFArray[f], actual.m_LeftHandPose.m_DoFArray[f], 1e-6f) << "left finger " << f;
        EXPECT_NEAR(expected.m_RightHandPose.m_DoFArray[f], actual.m_RightHandPose.m_DoFArray[f], 1e-6f) << "right finger " << f;
    }
    for (int i = 0; i < kHumanTDoFCount; ++i)
        ExpectNear(expected.m_TDoFArray[i], actual.m_TDoFArray[i], "translation DoF");
}
}

TEST(HumanPose, FullMaskCoversEveryChannelBit)
{
    const HumanPoseMask full = FullHumanPoseMask();
    EXPECT_EQ(0xFFFFFFFFu, full.word0);
    EXPECT_EQ(0xFFFFFFFFu, full.word1);
    EXPECT_EQ(0x7FFFFu, full.word2);
    // Bit 82 is the last translation DoF, 62 + 20; bit 83 belongs to no channel.
    EXPECT_TRUE(full.Test(82));
    EXPECT_FALSE(full.Test(83));
}

TEST(HumanPose, OnlyAnExactFullMaskCopiesLookAtAndGoalWeights)
{
    const HumanPose source = MakePose(0.5f);
    HumanPose full;
    HumanPoseCopyMasked(full, source, FullHumanPoseMask());
    ExpectNear(source.m_LookAtPosition, full.m_LookAtPosition, "look-at");
    // A new pose has goal weights of zero, so 0.5 can only have come from the source.
    EXPECT_EQ(0.5f, full.m_GoalArray[3].m_WeightR);
    ExpectSameChannels(source, full);

    // All but muscle 3 (bit 4): the per-bit path, look-at and weights untouched.
    HumanPoseMask partial = FullHumanPoseMask();
    partial.word0 &= ~(1u << 4);
    HumanPose masked;
    HumanPoseCopyMasked(masked, source, partial);
    ExpectNear(Float4{0, 0, 0, 0}, masked.m_LookAtPosition, "look-at");
    EXPECT_EQ(0.0f, masked.m_GoalArray[3].m_WeightR);
    EXPECT_EQ(0.0f, masked.m_DoFArray[3]);
    EXPECT_EQ(source.m_DoFArray[4], masked.m_DoFArray[4]);
    ExpectNear(source.m_GoalArray[1].m_X, masked.m_GoalArray[1].m_X, "goal");

    // Root, left fingers and the last translation DoF unselected: rest values.
    HumanPoseMask sparse = FullHumanPoseMask();
    sparse.word0 &= ~1u;
    // Bits are counted from the start of their word: the left hand is bit 60 - 32 = 28 of word1,
    // and translation DoF 20 is bit 82 - 64 = 18 of word2.
    sparse.word1 &= ~(1u << (kHumanMaskLeftHandBit - 32));
    sparse.word2 &= ~(1u << (kHumanMaskFirstTDoFBit + 20 - 64));
    // The pose still holds the source's root from the call before, so this also shows that
    // unselected channels are overwritten and not merely skipped.
    HumanPoseCopyMasked(masked, source, sparse);
    ExpectNear(xform(), masked.m_RootX, "root");
    EXPECT_EQ(0.0f, masked.m_LeftHandPose.m_DoFArray[5]);
    EXPECT_EQ(source.m_RightHandPose.m_DoFArray[5], masked.m_RightHandPose.m_DoFArray[5]);
    ExpectNear(Float4{0, 0, 0, 0}, masked.m_TDoFArray[20], "translation DoF");
}

TEST(HumanPose, BlendMaskedIgnoresNonPositiveWeightsAndDoesNotExtrapolate)
{
    const HumanPose source = MakePose(0.5f);
    const HumanPose original = MakePose(-0.25f);
    for (float weight : {0.0f, -1.0f})
    {
        HumanPose destination = original;
        HumanPoseBlendMasked(destination, source, FullHumanPoseMask(), weight);
        ExpectSameChannels(original, destination);
    }
    HumanPose destination = original;
    // A plain blend would overshoot: muscle 0 would go from -0.25 to -0.25 + 1.5 * 0.75 = 0.875,
    // while the source holds 0.5.
    HumanPoseBlendMasked(destination, source, FullHumanPoseMask(), 1.5f);
    ExpectSameChannels(source, destination);

    HumanPose half = original;
    HumanPoseBlendMasked(half, source, FullHumanPoseMask(), 0.5f);
    // Muscle 7 is -0.18 in one pose and 0.57 in the other, so halfway is 0.195.
    EXPECT_NEAR(0.5f * (original.m_DoFArray[7] + source.m_DoFArray[7]), half.m_DoFArray[7], 1e-6f);
    ExpectNear(0.5f * (original.m_RootX.t + source.m_RootX.t), half.m_RootX.t, "root");
}

TEST(HumanPose, WeightedSumAlignsHemispheresAndFillsTheMissingWeight)
{
    HumanPose a = MakePose(0.5f);
    HumanPose b = a;
    // The same rotation with the opposite sign: without alignment the two halves would cancel to
    // zero.
    b.m_RootX.q = -a.m_RootX.q;
    HumanPose sum;
    // Clearing must come first, because a new pose already holds identity rotations that would
    // join the sum.
    HumanPoseClear(sum);
    HumanPoseAddWeighted(sum, a, 0.5f);
    HumanPoseAddWeighted(sum, b, 0.5f);
    // The weights add up to one and both rotations are the same, so the sum has unit length even
    // before it is normalised.
    ExpectNear(a.m_RootX.q, sum.m_RootX.q, "rotation sum");
    const float total = 1.0f;
    HumanPoseNormalizeWeighted(sum, &total);
    ExpectNear(a.m_RootX.q, sum.m_RootX.q, "normalised");
    EXPECT_NEAR(a.m_DoFArray[10], sum.m_DoFArray[10], 1e-6f);

    HumanPose nothing;
    HumanPoseClear(nothing);
    const float zero = 0.0f;
    // With no weight at all the rotations are still zero; the fill must turn them into the
    // identity instead of normalising a zero length.
    HumanPoseNormalizeWeighted(nothing, &zero);
    ExpectNear(Float4{0, 0, 0, 1}, nothing.m_RootX.q, "root");
    ExpectNear(Float4{0, 0, 0, 1}, nothing.m_GoalArray[2].m_X.q, "goal");
}

TEST(HumanPose, MirroringTwiceRestoresThePose)
{
    const HumanPose original = MakePose(0.5f);
    HumanPose pose = original;
    HumanPoseMirror(pose);
    // A mirror that did nothing would pass the round trip below, so a single pass is checked
    // first: a swapped muscle pair, a flipped muscle, a swapped finger and the reflected root.
    EXPECT_EQ(original.m_DoFArray[29], pose.m_DoFArray[21]);
    EXPECT_EQ(-original.m_DoFArray[1], pose.m_DoFArray[1]);
    EXPECT_EQ(original.m_RightHandPose.m_DoFArray[3], pose.m_LeftHandPose.m_DoFArray[3]);
    EXPECT_EQ(-original.m_RootX.t[0], pose.m_RootX.t[0]);
    HumanPoseMirror(pose);
    ExpectSameChannels(original, pose);
    // Look-at is not part of ExpectSameChannels, and mirroring is expected to leave it alone.
    ExpectNear(original.m_LookAtPosition, pose.m_LookAtPosition, "look-at");
}

TEST(HumanPose, APoseMinusItselfIsTheIdentity)
{
    const HumanPose pose = MakePose(0.5f);
    // The result starts with unrelated values, so any compared channel the subtraction failed to
    // write would show.
    HumanPose difference = MakePose(3.0f);
    HumanPoseSub(difference, pose, pose);
    // The pose's root scale is (1, 2, 3), yet the difference must have scale one, since
    // subtraction does not carry scale.
    ExpectNear(xform(), difference.m_RootX, "root");
    for (const HumanGoal& goal : difference.m_GoalArray)
        ExpectNear(xform(), goal.m_X, "goal");
    EXPECT_EQ(0.0f, difference.m_DoFArray[54]);
    EXPECT_EQ(0.0f, difference.m_RightHandPose.m_DoFArray[19]);

    // Adding the difference back onto a base of unit scale gives the pose again.
    HumanPose base = MakePose(-1.0f);
    // MakePose gives the base a root scale of (1, 2, 3), which HumanPoseSub ignores, so the round
    // trip is tested with that scale removed.
    base.m_RootX.s = kUnitScale;
    HumanPose delta, restored;
    HumanPoseSub(delta, pose, base);
    HumanPoseAdd(restored, base, delta);
    ExpectNear(pose.m_RootX.t, restored.m_RootX.t, "root translation");
    ExpectNear(pose.m_RootX.q, restored.m_RootX.q, "root rotation");
    EXPECT_NEAR(pose.m_DoFArray[9], restored.m_DoFArray[9], 1e-6f);
}

TEST(HumanPose, ResetKeepsGoalWeightsAndInitClearsThem)
{
    HumanPose pose = MakePose(0.5f);
    HumanPoseReset(pose);
    // Goal weights survive the reset although the goal's transform goes back to rest; only
    // HumanPoseInit clears both.
    EXPECT_EQ(0.5f, pose.m_GoalArray[1].m_WeightR);
    ExpectNear(xform(), pose.m_GoalArray[1].m_X, "goal");
    EXPECT_EQ(0.0f, pose.m_DoFArray[3]);
    HumanPoseInit(pose);
    EXPECT_EQ(0.0f, pose.m_GoalArray[1].m_WeightR);
}

TEST(HumanPose, MaskedAdditionAndWeightingWorkOnTheSelectedChannels)
{
    const HumanPose base = MakePose(0.5f);
    const HumanPose layer = MakePose(-0.25f);
    HumanPoseMask mask;
    mask.word0 = 1u | (1u << 3);   // the root and muscle 2
    HumanPose added = base;
    HumanPoseAddMasked(added, layer, mask, 0.5f);
    // With the numbers of muscle 2 this is 0.52 + 0.5 * -0.23 = 0.405.
    EXPECT_NEAR(base.m_DoFArray[2] + 0.5f * layer.m_DoFArray[2], added.m_DoFArray[2], 1e-6f);
    EXPECT_EQ(base.m_DoFArray[3], added.m_DoFArray[3]);
    ExpectNear(base.m_GoalArray[0].m_X, added.m_GoalArray[0].m_X, "unselected goal");
    // The weighted layer rotation goes on the right, so it turns in the frame of the base.
    ExpectNear(QuaternionMultiplyFloat4(base.m_RootX.q, QuaternionWeightFloat4(layer.m_RootX.q, 0.5f)), added.m_RootX.q, "root");
    HumanPose unchanged = base;
    HumanPoseAddMasked(unchanged, layer, mask, 0.0f);
    ExpectSameChannels(base, unchanged);

    HumanPose applied = base;
    // Masking in place keeps the root and muscle 2 and puts the other maskable channels at rest,
    // unlike the masked addition above, which leaves unselected channels as they were.
    HumanPoseApplyMask(applied, mask);
    EXPECT_EQ(base.m_DoFArray[2], applied.m_DoFArray[2]);
    EXPECT_EQ(0.0f, applied.m_DoFArray[3]);
    ExpectNear(xform(), applied.m_GoalArray[1].m_X, "goal");
    ExpectNear(base.m_RootX, applied.m_RootX, "root");

    HumanPose weighted;
    HumanPoseWeight(weighted, base, 0.0f);
    // Weight zero must give the identity rotation, not a zero quaternion, so the result remains
    // usable as a pose.
    ExpectNear(Float4{0, 0, 0, 1}, weighted.m_RootX.q, "no weight");
    EXPECT_EQ(0.0f, weighted.m_DoFArray[9]);
    HumanPoseWeight(weighted, base, 1.0f);
    ExpectNear(base.m_RootX.q, weighted.m_RootX.q, "full weight");
    // The scale is one even at full weight, although the base's root has (1, 2, 3): weighting
    // treats the pose as a difference without scale.
    ExpectNear(kUnitScale, weighted.m_RootX.s, "scale");
}
