/*
 * Pins down which members each operation on a ClipMotionResult touches and with what numbers.
 * Sources come from MakeResult, whose seed shows up in nearly every part of the record, so a value
 * that was copied, summed or left alone can be told from the defaults of a fresh record. Masks are
 * either full or built from single bits, to separate the effect of the flags from that of the
 * mask.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Pose/ClipMotionResult.h"

namespace
{
void ExpectNear(Float4 expected, Float4 actual, const char* what)
{
    // The tolerance is absolute up to a magnitude of 1 and relative above it, so an expected 3
    // allows 3e-6.
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR(expected[lane], actual[lane], 1e-6f * std::max(1.0f, std::fabs(expected[lane]))) << what << " lane " << lane;
}

ClipMotionResult MakeResult(float seed)
{
    ClipMotionResult result;
    result.m_DeltaTime = 0.5f;
    result.m_Velocity = Float4{seed, 1, 2, 0};
    result.m_AngularVelocity = Float4{0, seed, 0, 0};
    // Every transform of the record is filled. The scale of 2 and the tilted rotation differ from
    // the defaults, so a missed copy shows.
    for (xform* x : {&result.m_RootX, &result.m_MotionX, &result.m_LeftFootX, &result.m_RightFootX, &result.m_LeftFootDeltaX, &result.m_RightFootDeltaX, &result.m_AuxiliaryX})
        *x = xform { {seed, seed, seed, 0}, NormalizeFloat4(Float4{seed, 0.2f, 0.1f, 1}), {2, 2, 2, 1} };
    // One speed is set on each foot and the other stays 0, so mixing up the two kinds or the two
    // feet would be noticed.
    result.m_LeftFootSpeedT = seed;
    result.m_RightFootSpeedQ = seed;
    result.m_GravityWeight = seed;
    result.m_MotionXZWeight = seed;
    return result;
}

HumanPoseMask MaskOf(std::initializer_list<int> bits)
{
    HumanPoseMask mask;
    // The mask is three 32-bit words: the word comes from the bit's range, the position in it from
    // the low five bits. Bit 57 is bit 25 of word1.
    for (int bit : bits)
        (bit < 32 ? mask.word0 : bit < 64 ? mask.word1 : mask.word2) |= 1u << (bit & 31);
    return mask;
}
}

TEST(ClipMotionResult, FreshResultHoldsIdentitiesAndZeros)
{
    // Starts from a filled record, so the init has to overwrite it.
    ClipMotionResult result = MakeResult(3.0f);
    ClipMotionResultInit(result);
    EXPECT_EQ(0.0f, result.m_DeltaTime);
    ExpectNear(Float4{0, 0, 0, 1}, result.m_AuxiliaryX.q, "rotation");
    ExpectNear(Float4{1, 1, 1, 1}, result.m_LeftFootDeltaX.s, "scale");
    EXPECT_EQ(0.0f, result.m_GravityWeight);
}

TEST(ClipMotionResult, CopyFollowsFlagsAndMask)
{
    const ClipMotionResult source = MakeResult(3.0f);
    // With both flags off, even a full mask copies nothing.
    ClipMotionResult none;
    ClipMotionResultCopy(none, source, false, false, FullHumanPoseMask());
    ExpectNear(Float4{0, 0, 0, 0}, none.m_Velocity, "velocity");

    ClipMotionResult rootOnly;
    ClipMotionResultCopy(rootOnly, source, true, false, FullHumanPoseMask());
    ExpectNear(source.m_Velocity, rootOnly.m_Velocity, "velocity");
    ExpectNear(source.m_AuxiliaryX.t, rootOnly.m_AuxiliaryX.t, "auxiliary");
    // The gravity weight travels with the root group, while the ground-plane weight below needs
    // the humanoid flag and stays 0.
    EXPECT_EQ(3.0f, rootOnly.m_GravityWeight);
    ExpectNear(Float4{0, 0, 0, 0}, rootOnly.m_LeftFootX.t, "left foot");
    EXPECT_EQ(0.0f, rootOnly.m_MotionXZWeight);
    // The source has 0.5 here; a copy leaves the delta time to the destination.
    EXPECT_EQ(0.0f, rootOnly.m_DeltaTime);

    ClipMotionResult rightFoot;
    // Only the right foot's bit is set, so the root stays at its default, yet the m_MotionXZWeight
    // checked last is copied, as the mask does not govern it.
    ClipMotionResultCopy(rightFoot, source, false, true, MaskOf({kHumanMaskFirstGoalBit + 1}));
    ExpectNear(source.m_RightFootDeltaX.t, rightFoot.m_RightFootDeltaX.t, "right foot");
    EXPECT_EQ(3.0f, rightFoot.m_RightFootSpeedQ);
    ExpectNear(Float4{0, 0, 0, 0}, rightFoot.m_RootX.t, "root");
    EXPECT_EQ(3.0f, rightFoot.m_MotionXZWeight);
}

TEST(ClipMotionResult, NormalizingASumFillsTheMissingWeightWithIdentity)
{
    const ClipMotionResult a = MakeResult(0.5f);
    ClipMotionResult sum;
    ClipMotionResultClearForSum(sum);
    ClipMotionResultAddWeighted(sum, a, true, true, FullHumanPoseMask(), 0.25f);
    ClipMotionResultAddWeighted(sum, a, true, true, FullHumanPoseMask(), 0.25f);
    // Kept before normalizing, which overwrites the summed rotation the expected value is built
    // from.
    const Float4 summed = sum.m_RootX.q;
    ClipMotionResultNormalizeSum(sum, true, true, FullHumanPoseMask(), 0.5f);
    ExpectNear(NormalizeFloat4(summed + Float4{0, 0, 0, 0.5f}), sum.m_RootX.q, "root");
    ExpectNear(NormalizeFloat4(summed + Float4{0, 0, 0, 0.5f}), sum.m_LeftFootDeltaX.q, "left foot");
    // Two adds of 0.25 * 0.5 make 0.25, and dividing by the total weight of 0.5 restores the
    // source's 0.5.
    EXPECT_NEAR(0.5f, sum.m_GravityWeight, 1e-6f);
    EXPECT_NEAR(0.5f, sum.m_MotionXZWeight, 1e-6f);
    // The larger speed is taken without weighting, so this is the source's value and not half of
    // it.
    EXPECT_EQ(0.5f, sum.m_LeftFootSpeedT);
}

TEST(ClipMotionResult, BlendOfWeightOneIsACopyAndZeroKeepsTheDestination)
{
    const ClipMotionResult source = MakeResult(3.0f);
    // Both destinations start out equal and far from the source, so agreement afterwards comes
    // from the operations.
    ClipMotionResult blended = MakeResult(-1.0f);
    ClipMotionResult copied = MakeResult(-1.0f);
    ClipMotionResultBlend(blended, source, true, true, FullHumanPoseMask(), 1.0f);
    ClipMotionResultCopy(copied, source, true, true, FullHumanPoseMask());
    ExpectNear(copied.m_RootX.q, blended.m_RootX.q, "root");
    ExpectNear(copied.m_RightFootX.t, blended.m_RightFootX.t, "right foot");
    EXPECT_EQ(copied.m_MotionXZWeight, blended.m_MotionXZWeight);

    const ClipMotionResult original = MakeResult(-1.0f);
    ClipMotionResult kept = original;
    // At weight 0 the interpolated members stay put. The foot speeds are not compared, as they
    // take the larger value at this weight too.
    ClipMotionResultBlend(kept, source, true, true, FullHumanPoseMask(), 0.0f);
    ExpectNear(original.m_MotionX.t, kept.m_MotionX.t, "motion");
    ExpectNear(original.m_MotionX.q, kept.m_MotionX.q, "motion rotation");
    EXPECT_EQ(original.m_GravityWeight, kept.m_GravityWeight);
}

TEST(ClipMotionResult, DeltaRotationOfNoTurnIsTheIdentity)
{
    ClipMotionResult still;
    still.m_AngularVelocity = Float4{0, 0, 0, 0};
    still.m_DeltaTime = 0.5f;
    ExpectNear(Float4{0, 0, 0, 1}, ClipMotionResultDeltaRotation(still), "no velocity");
    ClipMotionResult instant;
    // The record's delta time is still its default 0, so a real turn rate gives no turn.
    instant.m_AngularVelocity = Float4{0, 2, 0, 0};
    ExpectNear(Float4{0, 0, 0, 1}, ClipMotionResultDeltaRotation(instant), "no time");
    instant.m_DeltaTime = 0.5f;
    // 2 radians a second for half a second is a turn of 1 radian, hence the half angle of 0.5.
    ExpectNear(Float4{0, std::sin(0.5f), 0, std::cos(0.5f)}, ClipMotionResultDeltaRotation(instant), "turning");

    ClipMotionResultSetVelocity(still, Float4{1, 2, 3, 0});
    ExpectNear(Float4{2, 4, 6, 0}, still.m_Velocity, "velocity");
    ClipMotionResult noTime;
    ClipMotionResultSetVelocity(noTime, Float4{1, 2, 3, 0});
    ExpectNear(Float4{0, 0, 0, 0}, noTime.m_Velocity, "no time");
}
