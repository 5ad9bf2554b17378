/*
 * Runs the avatar evaluation steps on a humanoid test rig and compares the poses, goals and stored
 * memory they leave with values worked out by hand. The fixture builds its avatar over the rig's
 * own data, so a test that edits the rig edits the avatar too, and it adds a second avatar without
 * a human for the generic path. One test chains the steps for three frames, carrying the avatar
 * memory from frame to frame, to show that they request no memory. The last two tests need no
 * fixture and check the name tables and the first-evaluation flag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimatorEvaluationRecords.h"
#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Blobs/ControllerMemory.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Pose/AvatarEvaluation.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/HumanTestRig.h"

using anvora::memory::HeapAllocator;

namespace
{
// An avatar whose skeleton is the test rig's own, each human node on the same avatar node.
class AvatarEvaluationTest : public ::testing::Test
{
protected:
    // The allocator must come before the rig, which is built with it. The index has one entry more
    // than there are bones because node 0 is the root and bone b sits on node b + 1.
    AvatarEvaluationTest() : allocator(kMemAnimation), rig(allocator), identityIndex(kHumanBoneCount + 1)
    {
        for (size_t i = 0; i < identityIndex.size(); ++i)
            identityIndex[i] = int32_t(i);
        avatar.m_AvatarSkeleton.Set(rig.m_Skeleton);
        avatar.m_AvatarSkeletonPose.Set(rig.m_Pose);
        // The avatar points at the rig's human and holds no copy, so a test can still change
        // m_Scale or m_FeetSpacing after construction and the evaluation sees it.
        avatar.m_Human.Set(&rig.m_Human);
        avatar.m_HumanSkeletonIndexCount = uint32_t(identityIndex.size());
        // This points into the vector's storage, so identityIndex must not be resized while the
        // avatar is in use.
        avatar.m_HumanSkeletonIndexArray.Set(identityIndex.data());
        for (SkeletonPose*& pose : poses)
            pose = rig.NewPose();
        // Only poses[0] starts as the rig's default pose. The others are outputs or scratch that a
        // test fills before reading, except where it checks that a node stayed untouched.
        SkeletonPoseCopy(*rig.m_Pose, *poses[0]);
    }
    ~AvatarEvaluationTest() override
    {
        // The body of the destructor runs before the members are destroyed, so the allocator is
        // still alive for these poses.
        for (SkeletonPose* pose : poses)
            DestroySkeletonPose(pose, allocator);
    }

    ClipMotionResult Motion(Float4 velocity, float deltaTime)
    {
        ClipMotionResult motion;
        motion.m_DeltaTime = deltaTime;
        motion.m_Velocity = velocity;
        return motion;
    }

    HeapAllocator allocator;
    HumanTestRig rig;
    std::vector<int32_t> identityIndex;
    AvatarConstant avatar;
    AvatarConstant generic;
    AvatarMemory memory;
    SkeletonPose* poses[4];   // human local, human global, and two scratch poses
};
}

TEST_F(AvatarEvaluationTest, AGenericAvatarSkipsTheHumanoidSteps)
{
    rig.m_Human.m_Scale = 2.0f;
    ClipMotionResult motion = Motion(Float4{1.0f, 0.0f, 2.0f, 0.0f}, 0.5f);
    xform avatarX;
    AccumulateAvatarRootMotion(generic, motion, avatarX);
    // The delta is velocity times time: 1 · 0.5 = 0.5 in x and 2 · 0.5 = 1 in z. The human scale
    // of 2 plays no part here.
    ExpectNear(Float4{0.5f, 0.0f, 1.0f, 0.0f}, avatarX.t, 1e-6f, "generic: unscaled");
    AccumulateAvatarRootMotion(avatar, motion, avatarX);
    // Accumulation goes on from the generic result: the humanoid delta is doubled to (1, 0, 2), so
    // x becomes 0.5 + 1 = 1.5 and z becomes 1 + 2 = 3.
    ExpectNear(Float4{1.5f, 0.0f, 3.0f, 0.0f}, avatarX.t, 1e-6f, "humanoid: scaled");

    const AvatarMemory before = memory;
    const ClipMotionResult motionBefore = motion;
    xform output;
    // A value no step would produce by itself, so finding it again later proves that
    // ComputeFeetPivot left outputRoot unwritten.
    output.t = Float4{7.0f, 7.0f, 7.0f, 0.0f};
    HumanPose pose, second, goalPose;
    // This weight is a marker. The retarget below is asked to copy second over pose, and the IK
    // step clears weights, so a surviving 1 shows that neither happened.
    pose.m_GoalArray[0].m_WeightT = 1.0f;
    ComputeFeetPivot(generic, AvatarEvaluationInput(), memory, output, motion);
    EvaluateAvatarRetarget(generic, AvatarEvaluationInput(), pose, second, true, memory, output, motion, goalPose, *poses[0], *poses[1]);
    EvaluateAvatarIK(generic, pose, memory, *poses[0], *poses[1], true, true);
    EXPECT_EQ(0, std::memcmp(&before, &memory, sizeof(memory)));
    EXPECT_EQ(0, std::memcmp(&motionBefore, &motion, sizeof(motion)));
    EXPECT_EQ(7.0f, output.t[0]);
    EXPECT_EQ(1.0f, pose.m_GoalArray[0].m_WeightT);
    ExpectNear(rig.m_Pose->m_X[3].t, poses[0]->m_X[3].t, 0.0f, "skeleton untouched");
}

TEST_F(AvatarEvaluationTest, StillFeetPutThePivotHalfwayAndTheRootFollowsTheScaledDelta)
{
    rig.m_Human.m_Scale = 2.0f;
    ClipMotionResult motion = Motion(Float4{0.0f, 0.0f, 1.0f, 0.0f}, 0.25f);
    motion.m_LeftFootX.t = Float4{-0.2f, 0.0f, 0.4f, 0.0f};
    motion.m_RightFootX.t = Float4{0.2f, 0.0f, -0.2f, 0.0f};
    motion.m_MotionXZWeight = 1.0f;
    memory.m_AvatarX.t = Float4{1.0f, 0.0f, 0.0f, 0.0f};
    xform output;
    ComputeFeetPivot(avatar, AvatarEvaluationInput(), memory, output, motion);
    // Both foot deltas are still zero, so neither foot is slower and the weight lands in the
    // middle.
    EXPECT_FLOAT_EQ(0.5f, memory.m_PivotWeight);
    // The z values of the feet average to (0.4 - 0.2) / 2 = 0.1, and their x values cancel.
    ExpectNear(Float4{0.0f, 0.0f, 0.1f, 0.0f}, memory.m_Pivot, 1e-6f, "midpoint");
    // The delta is 1 · 0.25 = 0.25 in z, doubled by the human scale to 0.5 and appended to
    // m_AvatarX at x = 1. Memory is still in its first evaluation, so no pivot correction is mixed
    // in.
    ExpectNear(Float4{1.0f, 0.0f, 0.5f, 0.0f}, output.t, 1e-6f, "root");

    // A moving right foot shifts the pivot toward the still left one.
    motion.m_RightFootDeltaX.t = Float4{0.0f, 0.0f, 0.5f, 0.0f};
    ComputeFeetPivot(avatar, AvatarEvaluationInput(), memory, output, motion);
    // Weights below one half lie on the left foot's side, so a faster right foot has to lower the
    // value.
    EXPECT_LT(memory.m_PivotWeight, 0.5f);
}

TEST_F(AvatarEvaluationTest, IKSolvesWeightedGoalsAndClearsTheWeights)
{
    HumanPose pose;
    // Goals are given in global space, so the rest position of the foot is needed in global space
    // before an offset can be added to it.
    SkeletonPoseComputeGlobal(*rig.m_Skeleton, *rig.m_Pose, *poses[1]);
    const int32_t foot = kHumanBoneLeftFoot + 1;
    // Raising the foot by 0.15 and moving it by 0.1 in z keeps the goal within reach of the leg.
    // An unreachable goal could not meet the 1e-3 tolerance below.
    pose.m_GoalArray[0].m_X.t = poses[1]->m_X[foot].t + Float4{0.0f, 0.15f, 0.1f, 0.0f};
    pose.m_GoalArray[0].m_WeightT = 1.0f;
    // This goal keeps weight 0. Its far position would visibly bend the right leg if the solver
    // used it, and it also shows up in the stored foot further down.
    pose.m_GoalArray[1].m_X.t = Float4{5.0f, 5.0f, 5.0f, 0.0f};
    pose.m_LookAtWeight = Float4{0.0f, 1.0f, 1.0f, 1.0f};
    // With force off only weighted goals are solved. Hint setting is on, so the hints are filled
    // from the pose.
    EvaluateAvatarIK(avatar, pose, memory, *poses[0], *poses[1], false, true);

    // The solver's result is read back from the local pose, so the global pose is rebuilt into a
    // scratch pose instead of relying on the one passed to the IK.
    SkeletonPoseComputeGlobal(*rig.m_Skeleton, *poses[0], *poses[2]);
    ExpectNear(pose.m_GoalArray[0].m_X.t, poses[2]->m_X[foot].t, 1e-3f, "left foot on its goal");
    ExpectNear(rig.m_Pose->m_X[kHumanBoneRightLowerLeg + 1].t, poses[0]->m_X[kHumanBoneRightLowerLeg + 1].t, 0.0f, "weight 0 leaves the right leg");
    // Goal 2 belongs to the left hand, so its hint is the global position of the left lower arm
    // node, the elbow.
    ExpectNear(poses[2]->m_X[kHumanBoneLeftLowerArm + 1].t, pose.m_GoalArray[2].m_HintT, 1e-6f, "hints set from the pose");
    ExpectNear(pose.m_GoalArray[0].m_X.t, memory.m_LeftFootX.t, 0.0f, "stored left foot");
    // The feet are stored from the goals whatever their weight, so the unsolved right foot is
    // stored at its goal and not where the leg ends.
    ExpectNear(Float4{5.0f, 5.0f, 5.0f, 0.0f}, memory.m_RightFootX.t, 0.0f, "stored right foot");
    for (const HumanGoal& goal : pose.m_GoalArray)
    {
        EXPECT_EQ(0.0f, goal.m_WeightT);
        EXPECT_EQ(0.0f, goal.m_WeightR);
        EXPECT_EQ(0.0f, goal.m_HintWeightT);
    }
    ExpectNear(Float4{}, pose.m_LookAtWeight, 0.0f, "look-at weight");
}

TEST_F(AvatarEvaluationTest, RetargetClearsGoalWeightsAndSlowFeetStayPut)
{
    rig.m_Human.m_FeetSpacing = 0.1f;
    HumanPose pose, second, goalPose;
    second.m_GoalArray[0].m_X.t = Float4{0.3f, 0.0f, 0.3f, 0.0f};
    second.m_GoalArray[0].m_WeightT = 1.0f;
    second.m_LookAtWeight = Float4{1.0f, 1.0f, 1.0f, 1.0f};
    // The stored foot only counts after the first evaluation, so the flag must be off for
    // stabilisation to hold the goal back.
    memory.m_FirstEval = false;
    memory.m_LeftFootX.t = Float4{0.2f, 0.0f, 0.2f, 0.0f};
    AvatarEvaluationInput settings;
    settings.m_DeltaTime = 0.1f;
    settings.m_StabilizeFeet = true;
    const xform outputRoot;   // the avatar does not move this frame
    const ClipMotionResult motion = Motion(Float4{}, 0.1f);

    // The goal asks for (0.3, 0, 0.3) while the stored foot is at (0.2, 0, 0.2). Passing true
    // makes second the source and overwrites pose with it.
    EvaluateAvatarRetarget(avatar, settings, pose, second, true, memory, outputRoot, motion, goalPose, *poses[0], *poses[1]);
    // The allowed speed is 0, so the left goal stays on the stored foot, then steps out to the side.
    ExpectNear(Float4{0.2f, 0.0f, 0.2f, 0.0f}, memory.m_LeftFootX.t, 1e-6f, "stored foot");
    // The spacing of 0.1 is taken off z for the left foot, 0.2 - 0.1 = 0.1. The stored foot
    // checked above does not include it.
    ExpectNear(Float4{0.2f, 0.0f, 0.2f - 0.1f, 0.0f}, goalPose.m_GoalArray[0].m_X.t, 1e-6f, "goal with feet spacing");
    EXPECT_EQ(1.0f, goalPose.m_GoalArray[0].m_WeightT) << "stabilised feet are solved fully";
    // Retargeting clears the weights and stabilisation raises those of the feet again, so a hand
    // goal still reads 0.
    EXPECT_EQ(0.0f, goalPose.m_GoalArray[2].m_WeightT);
    ExpectNear(Float4{}, goalPose.m_LookAtWeight, 0.0f, "look-at weight");
    EXPECT_EQ(0.3f, pose.m_GoalArray[0].m_X.t[0]) << "the first pose became a copy of the second";
}

TEST_F(AvatarEvaluationTest, TheSkeletonOutputHangsTheHumanBonesUnderTheAvatarRoot)
{
    SkeletonPose& humanLocal = *poses[0];
    // The human root and the avatar root get different places and turns, so the hips match only if
    // the output accounts for both.
    humanLocal.m_X[0].t = Float4{0.0f, 0.2f, 0.5f, 0.0f};
    humanLocal.m_X[0].q = AxisAngle(Float4{0, 1, 0, 0}, 0.5f);
    memory.m_AvatarX.t = Float4{2.0f, 0.0f, 0.0f, 0.0f};
    memory.m_AvatarX.q = AxisAngle(Float4{0, 1, 0, 0}, -0.3f);
    SkeletonPose* avatarPose = rig.NewPose();
    SkeletonPose* avatarGlobal = rig.NewPose();
    EvaluateAvatarSkeletonOutput(avatar, memory, humanLocal, *poses[2], *poses[1], *avatarPose, *avatarGlobal);

    ExpectNear(memory.m_AvatarX.t, avatarPose->m_X[0].t, 0.0f, "avatar root");
    const xform hips = XformMul(avatarPose->m_X[0], avatarPose->m_X[1]);
    const xform expected = XformMul(humanLocal.m_X[0], humanLocal.m_X[1]);
    // The hips keep their global place although their parent changed: the avatar root times the
    // new local hips must equal the human root times the old ones.
    ExpectNear(expected.t, hips.t, 1e-5f, "hips position");
    ExpectSameRotation(expected.q, hips.q, 1e-6f, "hips rotation");
    // Nodes further down keep their parent, so their local transforms carry over unchanged, here
    // with zero tolerance.
    ExpectNear(humanLocal.m_X[5].t, avatarPose->m_X[5].t, 0.0f, "limbs copied");
    DestroySkeletonPose(avatarGlobal, allocator);
    DestroySkeletonPose(avatarPose, allocator);
}

TEST_F(AvatarEvaluationTest, ChainsMoveBetweenPosesAndValues)
{
    // The layout holds three positions and no rotations or scales, so those components have index
    // -1 and must come from the defaults.
    ValueArrayConstant* layout = CreateValueArrayConstant(kPositionType, 3, allocator);
    ValueArray* values = CreateValueArray(layout, allocator);
    std::vector<SkeletonValueIndex> indices(kHumanBoneCount + 1);
    indices[1].m_Position = 0;   // hips
    indices[8].m_Position = 1;   // spine
    indices[9].m_Position = 2;   // chest
    values->m_PositionValues[0] = Float4{1.0f, 1.0f, 1.0f, 0.0f};
    values->m_PositionValues[1] = Float4{2.0f, 2.0f, 2.0f, 0.0f};
    values->m_PositionValues[2] = Float4{3.0f, 3.0f, 3.0f, 0.0f};

    SkeletonPose& pose = *poses[2];
    // Starting at node 8 and stopping before its parent, node 1, fills the spine alone.
    ValuesToParentChain(*rig.m_Skeleton, *values, indices.data(), *rig.m_Pose, nullptr, pose, 8, 1);
    ExpectNear(Float4{2.0f, 2.0f, 2.0f, 0.0f}, pose.m_X[8].t, 0.0f, "spine from its value");
    ExpectNear(Float4{}, pose.m_X[1].t, 0.0f, "the stop node is not filled");
    // A stop of -1 walks up to the root, so the hips that the previous call left out are filled
    // now. Without an index array each node takes its default from the same node number.
    ValuesToParentChain(*rig.m_Skeleton, *values, indices.data(), *rig.m_Pose, nullptr, pose, 9, -1);
    ExpectNear(Float4{1.0f, 1.0f, 1.0f, 0.0f}, pose.m_X[1].t, 0.0f, "hips");
    ExpectSameRotation(rig.m_Pose->m_X[9].q, pose.m_X[9].q, 0.0f, "rotation from the defaults");

    pose.m_X[9].t = Float4{9.0f, 0.0f, 0.0f, 0.0f};
    // Node 8 is both the parent and the stop, so only the chest is written back and the value of
    // the spine stays as it was.
    ParentChainToValues(*rig.m_Skeleton, pose, indices.data(), *values, 9, 8);
    ExpectNear(Float4{9.0f, 0.0f, 0.0f, 0.0f}, values->m_PositionValues[2], 0.0f, "chest written");
    SkeletonPoseToValues(*rig.m_Skeleton, *rig.m_Pose, indices.data(), *values);
    ExpectNear(rig.m_Pose->m_X[8].t, values->m_PositionValues[1], 0.0f, "whole pose");
    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(layout, allocator);
}

TEST_F(AvatarEvaluationTest, TheRootMotionBoneIsReExpressedAgainstTheNewRoot)
{
    // Root-motion skeleton: root <- hips <- spine, on avatar nodes 0, 1 and 8.
    Skeleton* skeleton = CreateSkeleton(3, 0, allocator);
    skeleton->m_Node[1].m_ParentId = 0;
    skeleton->m_Node[2].m_ParentId = 1;
    int32_t avatarNodes[3] = {0, kHumanBoneHips + 1, kHumanBoneSpine + 1};
    avatar.m_RootMotionSkeleton.Set(skeleton);
    avatar.m_RootMotionSkeletonIndexCount = 3;
    avatar.m_RootMotionSkeletonIndexArray.Set(avatarNodes);
    // The bone is named by its avatar node and not by its place in the root-motion skeleton, where
    // the spine is node 2.
    avatar.m_RootMotionBoneIndex = avatarNodes[2];

    ValueArrayConstant* positions = CreateValueArrayConstant(kPositionType, 2, allocator);
    ValueArray* values = CreateValueArray(positions, allocator);
    SkeletonValueIndex indices[3];
    indices[1].m_Position = 0;
    indices[2].m_Position = 1;
    values->m_PositionValues[0] = Float4{0.5f, 1.0f, 0.0f, 0.0f};
    values->m_PositionValues[1] = Float4{0.0f, 0.3f, 0.2f, 0.0f};
    // The sum has to be taken before the evaluation overwrites both values. It is (0.5, 1.3, 0.2),
    // the spine's place while the root is at the origin and nothing is turned.
    const Float4 boneGlobal = values->m_PositionValues[0] + values->m_PositionValues[1];

    xform root;
    root.t = Float4{0.0f, 0.0f, 1.0f, 0.0f};
    root.q = AxisAngle(Float4{0, 1, 0, 0}, 0.4f);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    EvaluateRootMotionNode(avatar, indices, root, *values, *local, *global);

    ExpectNear(rig.m_Pose->m_X[avatarNodes[1]].t, values->m_PositionValues[0], 0.0f, "the hips take the default pose");
    const xform parent = XformMul(root, rig.m_Pose->m_X[avatarNodes[1]]);
    // The hips now hold the default pose and the root has moved and turned, so the spine's local
    // value must change for the product of the three to give the old global place.
    ExpectNear(boneGlobal, XformMul(parent, xform { values->m_PositionValues[1], kIdentityQuaternion, kUnitScale }).t, 1e-5f, "the bone keeps its place");
    DestroySkeletonPose(global, allocator);
    DestroySkeletonPose(local, allocator);
    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(positions, allocator);
    DestroySkeleton(skeleton, allocator);
}

TEST_F(AvatarEvaluationTest, AHumanoidFrameAllocatesNothing)
{
    HumanPose pose, second, goalPose;
    second.m_DoFArray[21] = 0.4f;
    second.m_GoalArray[0].m_WeightT = 1.0f;
    second.m_LookAtWeight = Float4{1.0f, 0.5f, 0.5f, 0.5f};
    second.m_LookAtPosition = Float4{1.0f, 1.5f, 2.0f, 0.0f};
    AvatarEvaluationInput settings;
    settings.m_DeltaTime = 0.02f;
    settings.m_StabilizeFeet = true;
    ClipMotionResult motion = Motion(Float4{0.0f, 0.0f, 1.0f, 0.0f}, 0.02f);
    SkeletonPose* avatarPose = rig.NewPose();
    xform output;

    // The count is taken once the poses exist, so creating them does not enter the comparison.
    const uint64_t before = GetThreadAllocationRequestCount();
    // The frames differ on purpose: frame 0 runs as the first evaluation, frame 1 copies second
    // into pose, and frame 2 is an ordinary later frame.
    for (int frame = 0; frame < 3; ++frame)
    {
        ComputeFeetPivot(avatar, settings, memory, output, motion);
        EvaluateAvatarRetarget(avatar, settings, pose, second, frame == 1, memory, output, motion, goalPose, *poses[0], *poses[1]);
        // Retargeting has cleared the goal weights, so force is what makes the IK solve the limbs
        // here.
        EvaluateAvatarIK(avatar, goalPose, memory, *poses[0], *poses[1], true, true);
        EvaluateAvatarSkeletonOutput(avatar, memory, *poses[0], *poses[2], *poses[1], *avatarPose, *poses[3]);
        // The avatar moves after the output is built, so m_AvatarX still holds the start of the
        // frame while the earlier steps use it.
        AccumulateAvatarRootMotion(avatar, motion, memory.m_AvatarX);
        ClearAvatarFirstEval(memory, 1);
    }
    EXPECT_EQ(before, GetThreadAllocationRequestCount());
    DestroySkeletonPose(avatarPose, allocator);
}

TEST(AvatarNames, FingerPhalangeAndMuscleNames)
{
    EXPECT_STREQ("Middle", GetFingerName(2));
    EXPECT_STREQ("Little", GetFingerName(4));
    EXPECT_STREQ("Distal", GetPhalangeName(2));
    EXPECT_STREQ("Spread", GetFingerDoFName(1));
    // Valid fingers are 0 to 4, so 5 is the first index out of range and gives an empty name
    // instead of a null pointer.
    EXPECT_STREQ("", GetFingerName(5));
}

TEST(AvatarMemoryFlags, FirstEvaluationEndsOnTheFirstNonZeroValue)
{
    AvatarMemory memory;
    ClearAvatarFirstEval(memory, 0);
    EXPECT_TRUE(memory.m_FirstEval);
    ClearAvatarFirstEval(memory, 1);
    EXPECT_FALSE(memory.m_FirstEval);
    // A later 0 does not set the flag again; the call can only clear it.
    ClearAvatarFirstEval(memory, 0);
    EXPECT_FALSE(memory.m_FirstEval);
}
