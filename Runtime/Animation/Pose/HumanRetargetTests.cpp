/*
 * Checks retargeting, translation offsets, twist distribution, hint positions and the IK on a
 * small humanoid built in code. Each test gets a fresh rig and three poses of its skeleton,
 * changes the rig's human or the input pose where needed, and compares the result with values
 * worked out by hand or with an independent run. Several tests rebuild global transforms from the
 * local pose, so that an error in the incremental updates would show.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Pose/HumanRetarget.h"
#include "Runtime/Animation/Pose/HumanTestRig.h"

using anvora::memory::HeapAllocator;

namespace
{
// Node 0 is the skeleton root, so human bone 0 sits on node 1.
int32_t NodeOf(int32_t bone)
{
    return bone + 1;
}

// The poses are allocated from the rig's skeleton and released by the fixture, while the rig frees
// its own skeleton and reference pose.
class HumanRetargetTest : public ::testing::Test
{
protected:
    HumanRetargetTest() : allocator(kMemAnimation), rig(allocator)
    {
        local = rig.NewPose();
        global = rig.NewPose();
        scratch = rig.NewPose();
    }
    ~HumanRetargetTest() override
    {
        DestroySkeletonPose(scratch, allocator);
        DestroySkeletonPose(global, allocator);
        DestroySkeletonPose(local, allocator);
    }

    // Declared before the rig, so it is built first and destroyed last; the rig holds a reference
    // to it and frees through it.
    HeapAllocator allocator;
    HumanTestRig rig;
    SkeletonPose* local;
    SkeletonPose* global;
    SkeletonPose* scratch;
};
}

TEST_F(HumanRetargetTest, RootAndGoalsLandInAvatarSpace)
{
    rig.m_Human.m_Scale = 2.0f;
    HumanPose pose, work;
    pose.m_RootX.t = Float4{0.1f, 0.5f, 0.0f, 0.0f};
    pose.m_GoalArray[0].m_X.t = Float4{-0.1f, 0.05f, 0.2f, 0.0f};
    pose.m_GoalArray[0].m_WeightT = 0.75f;
    pose.m_GoalArray[2].m_X.t = Float4{-0.5f, 1.0f, 0.0f, 0.0f};
    xform avatarX;
    // An offset together with a quarter turn makes the order of operations visible: scaling after
    // the avatar transform would double this translation too.
    avatarX.t = Float4{3.0f, 0.0f, 1.0f, 0.0f};
    avatarX.q = AxisAngle(Float4{0, 1, 0, 0}, 1.5707964f);
    HumanRetargetTo(rig.m_Human, pose, nullptr, avatarX, work, *local, *global);

    ExpectNear(avatarX.t + RotateFloat4(avatarX.q, Float4{0.2f, 1.0f, 0.0f, 0.0f}), work.m_RootX.t, 1e-5f, "root");
    // Zero tolerance, because node 0 receives a plain copy of the root left in work.
    ExpectNear(work.m_RootX.t, local->m_X[0].t, 0.0f, "skeleton root");
    ExpectNear(avatarX.t + RotateFloat4(avatarX.q, Float4{-1.0f, 2.0f, 0.0f, 0.0f}), work.m_GoalArray[2].m_X.t, 1e-5f, "hand goal");
    // A foot goal is moved one foot length back along its own x axis.
    ExpectNear(avatarX.t + RotateFloat4(avatarX.q, Float4{-0.2f - 0.1f, 0.1f, 0.4f, 0.0f}), work.m_GoalArray[0].m_X.t, 1e-5f, "foot goal");
    // The weight has to come through the copy into work, since the IK later reads it from there.
    EXPECT_EQ(0.75f, work.m_GoalArray[0].m_WeightT);
}

TEST_F(HumanRetargetTest, ASecondPoseDrivesTheLimbsWhileTheFirstPlacesTheBody)
{
    HumanPose first, second, work;
    first.m_DoFArray[0] = 0.6f;    // spine bends the body
    first.m_DoFArray[21] = 0.5f;   // left upper leg
    second.m_DoFArray[21] = -0.4f;
    second.m_DoFArray[39] = 0.3f;  // left upper arm
    const xform identity;

    // Separate runs with each pose alone supply the expected values: hips from the first, limbs
    // from the second.
    HumanRetargetTo(rig.m_Human, first, nullptr, identity, work, *scratch, *global);
    const xform hipsFromFirst = scratch->m_X[NodeOf(kHumanBoneHips)];
    HumanRetargetTo(rig.m_Human, second, nullptr, identity, work, *scratch, *global);
    const Float4 legFromSecond = scratch->m_X[NodeOf(kHumanBoneLeftUpperLeg)].q;
    const Float4 armFromSecond = scratch->m_X[NodeOf(kHumanBoneLeftUpperArm)].q;

    HumanRetargetTo(rig.m_Human, first, &second, identity, work, *local, *global);
    ExpectNear(hipsFromFirst.t, local->m_X[NodeOf(kHumanBoneHips)].t, 1e-6f, "hips position");
    ExpectSameRotation(hipsFromFirst.q, local->m_X[NodeOf(kHumanBoneHips)].q, 1e-6f, "hips rotation");
    ExpectSameRotation(legFromSecond, local->m_X[NodeOf(kHumanBoneLeftUpperLeg)].q, 1e-6f, "leg");
    ExpectSameRotation(armFromSecond, local->m_X[NodeOf(kHumanBoneLeftUpperArm)].q, 1e-6f, "arm");
    // The first pose bends the spine by 0.6 and the second leaves it at zero. Identity here shows
    // that the second pose's muscles replace the spine as well, while the hips keep the placement
    // that came from the bend.
    ExpectSameRotation(kIdentityQuaternion, local->m_X[NodeOf(kHumanBoneSpine)].q, 1e-6f, "spine from the second pose");
}

TEST_F(HumanRetargetTest, TranslationDegreesOfFreedomOffsetMappedBonesFromTheirReference)
{
    rig.m_Human.m_Scale = 2.0f;
    // Unmapping the chest leaves the spine's parent, the hips, in place but takes away the upper
    // chest's.
    rig.m_Human.m_HumanBoneIndex[kHumanBoneChest] = -1;
    SkeletonPoseCopy(*rig.m_Pose, *local);
    HumanPose pose;
    pose.m_TDoFArray[0] = Float4{0.01f, 0.02f, 0.03f, 0.0f};   // spine, below the hips
    pose.m_TDoFArray[2] = Float4{0.5f, 0.5f, 0.5f, 0.0f};      // upper chest, whose parent bone is unmapped
    HumanPoseApplyTDoF(rig.m_Human, pose, *rig.m_Pose, *local, *global);
    // A scale of 2 doubles the offset (0.01, 0.02, 0.03) to (0.02, 0.04, 0.06); the unrotated
    // parent frame leaves its direction alone.
    ExpectNear(rig.m_Pose->m_X[NodeOf(kHumanBoneSpine)].t + Float4{0.02f, 0.04f, 0.06f, 0.0f}, local->m_X[NodeOf(kHumanBoneSpine)].t, 1e-6f, "spine");
    ExpectNear(rig.m_Pose->m_X[NodeOf(kHumanBoneUpperChest)].t, local->m_X[NodeOf(kHumanBoneUpperChest)].t, 0.0f, "skipped");

    // With every entry zero the bones sit at their reference positions, even when moved before.
    local->m_X[NodeOf(kHumanBoneHead)].t = Float4{9.0f, 9.0f, 9.0f, 0.0f};
    // The head's parent bone is still mapped, so its position is reset even though its offset is
    // zero.
    HumanPoseApplyTDoF(rig.m_Human, HumanPose(), *rig.m_Pose, *local, *global);
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
        ExpectNear(rig.m_Pose->m_X[NodeOf(bone)].t, local->m_X[NodeOf(bone)].t, 1e-6f, "reference");
}

TEST_F(HumanRetargetTest, TwistMovesToTheChildKeepingTheChildsRotation)
{
    const int32_t bone = kHumanBoneLeftLowerArm, node = NodeOf(bone), child = NodeOf(kHumanBoneLeftHand);
    SkeletonPoseCopy(*rig.m_Pose, *local);
    // Lane 0 is twist and lane 2 is a swing, so the checks below can tell the two apart.
    MusclesToRotation(*rig.m_Skeleton, *local, Float4{0.8f, 0.0f, -0.5f, 0.0f}, node);
    MusclesToRotation(*rig.m_Skeleton, *local, Float4{0.2f, 0.4f, 0.3f, 0.0f}, child);
    SkeletonPoseComputeGlobal(*rig.m_Skeleton, *local, *global);
    // The child's global rotation before any twist moves is the value the final check must find
    // again.
    const Float4 childBefore = global->m_X[child].q;
    const Float4 boneBefore = local->m_X[node].q;

    // scratch serves as the working global pose here, because the function overwrites entries
    // along the chain.
    HumanTwistBone(rig.m_Human, *local, *scratch, bone, kHumanBoneLeftHand, 1.0f);
    ExpectSameRotation(boneBefore, local->m_X[node].q, 1e-5f, "factor 1 keeps the bone");

    // Factor 0 sends all of the 0.8 twist to the hand, the largest correction the child can be
    // asked to absorb here.
    HumanTwistBone(rig.m_Human, *local, *scratch, bone, kHumanBoneLeftHand, 0.0f);
    const Float4 muscles = RotationToMuscles(*rig.m_Skeleton, *local, node);
    EXPECT_NEAR(0.0f, muscles[0], 1e-5f) << "no twist left";
    EXPECT_NEAR(-0.5f, muscles[2], 1e-4f) << "swing unchanged";
    // Rebuilt from the local pose alone, so the check covers the child's stored local rotation and
    // not a leftover global value.
    SkeletonPoseComputeGlobal(*rig.m_Skeleton, *local, *global);
    ExpectSameRotation(childBefore, global->m_X[child].q, 1e-5f, "child");
}

TEST_F(HumanRetargetTest, TwistAlignWithTheSameAxisChangesNothing)
{
    const Float4 rotation = AxisAngle(NormalizeFloat4(Float4{0.2f, 0.5f, -0.3f, 0.0f}), 0.8f);
    // The extra turn is about the bone's own x axis, which is the twist axis in this rig. Both
    // rotations thus point that axis the same way and the correction comes out as identity.
    const Float4 twisted = QuaternionMultiplyFloat4(rotation, AxisAngle(Float4{1, 0, 0, 0}, 0.6f));
    Float4 aligned = twisted;
    TwistAlign(*rig.m_Skeleton, rotation, aligned, NodeOf(kHumanBoneLeftLowerArm));
    ExpectSameRotation(twisted, aligned, 1e-6f, "same twist axis");
}

TEST_F(HumanRetargetTest, HintsSitAtTheElbowAndInFrontOfTheKnee)
{
    rig.m_Human.m_Scale = 2.0f;
    SkeletonPoseComputeGlobal(*rig.m_Skeleton, *rig.m_Pose, *global);
    // Goal 3 is the right hand, whose hint is the elbow position itself, so the match is exact.
    ExpectNear(global->m_X[NodeOf(kHumanBoneRightLowerArm)].t, HumanGoalHintPosition(rig.m_Human, *global, 3), 0.0f, "elbow");
    // The knee hint lies a quarter of the scale along the foot's negative y axis: 0.25 times 2 is
    // 0.5.
    ExpectNear(global->m_X[NodeOf(kHumanBoneLeftLowerLeg)].t - Float4{0.0f, 0.5f, 0.0f, 0.0f}, HumanGoalHintPosition(rig.m_Human, *global, 0), 1e-6f, "knee");
}

TEST_F(HumanRetargetTest, IKPutsAWeightedFootOnItsGoal)
{
    SkeletonPoseCopy(*rig.m_Pose, *local);
    SkeletonPoseComputeGlobal(*rig.m_Skeleton, *local, *global);
    const int32_t foot = NodeOf(kHumanBoneLeftFoot);
    HumanPose pose;
    // The leg is 0.9 long and straight at rest. This goal lies about 0.81 from the hip joint, so
    // the knee has to bend, and as the default hint lies on the leg's line, the solver must pick
    // an axis of its own.
    pose.m_GoalArray[0].m_X.t = global->m_X[foot].t + Float4{0.05f, 0.1f, 0.08f, 0.0f};
    pose.m_GoalArray[0].m_X.q = AxisAngle(Float4{1, 0, 0, 0}, 0.3f);

    HumanIK(rig.m_Human, pose, *local, *global);
    // The goal is set but its weights are still zero, and zero tolerance demands that no bone is
    // touched.
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        ExpectSameRotation(rig.m_Pose->m_X[NodeOf(bone)].q, local->m_X[NodeOf(bone)].q, 0.0f, "weight 0 changes nothing");

    pose.m_GoalArray[0].m_WeightT = 1.0f;
    pose.m_GoalArray[0].m_WeightR = 1.0f;
    HumanIK(rig.m_Human, pose, *local, *global);
    // Recomputing into scratch gives an independent result to hold against both the goal and the
    // global pose the IK maintained.
    SkeletonPoseComputeGlobal(*rig.m_Skeleton, *local, *scratch);
    ExpectNear(pose.m_GoalArray[0].m_X.t, scratch->m_X[foot].t, 1e-3f, "foot on the goal");
    ExpectSameRotation(pose.m_GoalArray[0].m_X.q, scratch->m_X[foot].q, 1e-4f, "foot turned as the goal");
    ExpectNear(scratch->m_X[foot].t, global->m_X[foot].t, 1e-5f, "the global pose is kept current");
    ExpectSameRotation(rig.m_Pose->m_X[NodeOf(kHumanBoneRightUpperLeg)].q, local->m_X[NodeOf(kHumanBoneRightUpperLeg)].q, 0.0f, "other limbs untouched");
}

TEST_F(HumanRetargetTest, LookAtTurnsTheHeadTowardTheTarget)
{
    SkeletonPoseCopy(*rig.m_Pose, *local);
    SkeletonPoseComputeGlobal(*rig.m_Skeleton, *local, *global);
    HumanPose pose;
    const int32_t head = NodeOf(kHumanBoneHead);
    pose.m_LookAtPosition = global->m_X[head].t + Float4{2.0f, 0.0f, 2.0f, 0.0f};
    // Full overall weight, none for the body, full for neck and head, none for the eyes. The neck
    // takes half the turn and the head completes it.
    pose.m_LookAtWeight = Float4{1.0f, 0.0f, 1.0f, 0.0f};
    // The gaze starts between the eyes, slightly off the head joint, so the turn is not exactly 45
    // degrees; the tolerance below covers the difference.
    HumanIK(rig.m_Human, pose, *local, *global);
    // The head's forward (+z at rest) now points 45 degrees to the side.
    ExpectSameRotation(AxisAngle(Float4{0, 1, 0, 0}, 0.7853982f), global->m_X[head].q, 1e-3f, "head");
    // A zero body weight skips the spine bones altogether, so the rotation must match exactly.
    ExpectSameRotation(kIdentityQuaternion, local->m_X[NodeOf(kHumanBoneSpine)].q, 0.0f, "body weight 0");
}
