/*
 * Builds the animator's evaluation records over small hand-made skeletons and checks which parts
 * each kind of avatar gets, how they start out and how values become a skeleton pose. The fixture
 * owns the skeletons and the human that avatar constants point to, while a test destroys the
 * constants and other records it creates. All of them come from the fixture's one allocator, whose
 * live count must be zero again once the skeletons are gone, so a forgotten record fails the test
 * that made it.
 */
#include "Runtime/Animation/AnimatorEvaluationRecords.h"

#include <gtest/gtest.h>

#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Blobs/ControllerMemory.h"
#include "Runtime/Animation/Blobs/LiveBlockAllocator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/AvatarEvaluation.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/HumanPose.h"

namespace
{
// A chain of nodes with the given ids, node i the parent of node i + 1.
Skeleton* MakeChain(std::initializer_list<uint32_t> ids, RuntimeBaseAllocator& allocator)
{
    Skeleton* skeleton = CreateSkeleton(uint32_t(ids.size()), 0, allocator);
    uint32_t node = 0;
    for (uint32_t id : ids)
    {
        skeleton->m_ID[node] = id;
        // Node 0 gets parent -1 and is the root; three ids give the parents -1, 0 and 1.
        skeleton->m_Node[node].m_ParentId = int32_t(node) - 1;
        ++node;
    }
    return skeleton;
}

class AnimatorEvaluationRecordsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The skeletons are freed before the count is read. A test that builds one or none leaves
        // null here, so this relies on DestroySkeleton accepting null.
        DestroySkeleton(avatarSkeleton, allocator);
        DestroySkeleton(humanSkeleton, allocator);
        EXPECT_EQ(0u, allocator.Live());
    }

    // An avatar of nodes 10, 20, 30, 20 whose human skeleton is nodes 20 and 30.
    AvatarConstant* MakeHumanoid()
    {
        avatarSkeleton = MakeChain({10, 20, 30, 20}, allocator);
        humanSkeleton = MakeChain({20, 30}, allocator);
        // The human is a fixture member because the avatar constant refers to it without owning
        // it, so it has to outlive the constant.
        human.m_Skeleton.Set(humanSkeleton);
        // Bone index 2 comes with a null root-motion skeleton, which lets a test see that the
        // index is kept while no root-motion map is built.
        return CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, &human, nullptr, 2, xform(), allocator);
    }

    LiveBlockAllocator allocator;
    Skeleton* avatarSkeleton = nullptr;
    Skeleton* humanSkeleton = nullptr;
    Human human;
};
}

TEST_F(AnimatorEvaluationRecordsTest, AClipBindingTableOfNoClipsHasNoEntries)
{
    ClipBindingTable* empty = CreateClipBindingTable(0, allocator);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(nullptr, empty->clips);
    EXPECT_EQ(-1, empty->gravityWeightIndex);
    // One live block means that the table alone was allocated, with no separate block for an empty
    // entry array.
    EXPECT_EQ(1u, allocator.Live());
    DestroyClipBindingTable(empty, allocator);

    ClipBindingTable* two = CreateClipBindingTable(2, allocator);
    ASSERT_NE(nullptr, two->clips);
    EXPECT_EQ(nullptr, two->clips[1].clip);
    EXPECT_EQ(nullptr, two->clips[1].floatMap);
    // Nothing in the test frees this map, so the count at teardown reaches zero only if destroying
    // the table also frees what its entries hold.
    two->clips[1].floatMap = NewRuntimeArray<int16_t>(allocator, 3, 2, -1);
    DestroyClipBindingTable(two, allocator);
    DestroyClipBindingTable(nullptr, allocator);
}

TEST_F(AnimatorEvaluationRecordsTest, AGenericAvatarGetsNoHumanOrWorkingPoses)
{
    avatarSkeleton = MakeChain({1, 2}, allocator);
    // With no human and a root-motion bone index of -1, neither kind of index map is built.
    AvatarConstant* generic = CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);

    AvatarSkeletonPoses* poses = CreateAvatarSkeletonPoses(*generic, allocator);
    EXPECT_EQ(nullptr, poses->m_HumanLocal);
    EXPECT_EQ(nullptr, poses->m_HumanWork);
    EXPECT_FALSE(poses->m_NeedsWrite);

    // Without genericOnly, having a skeleton node is enough for both the pose and the matrices,
    // each with one element per avatar node.
    AvatarOutputBuffers* full = CreateAvatarOutputBuffers(*generic, false, allocator);
    ASSERT_NE(nullptr, full->m_SkeletonPose);
    EXPECT_EQ(2u, full->m_SkeletonPose->m_Count);
    ASSERT_NE(nullptr, full->m_GlobalMatrices);
    EXPECT_EQ(2u, full->m_GlobalMatrices->m_Count);
    EXPECT_EQ(nullptr, full->m_HumanPoses[0]);

    // The same avatar gets neither of them with genericOnly, because it has no human.
    AvatarOutputBuffers* genericOnly = CreateAvatarOutputBuffers(*generic, true, allocator);
    EXPECT_EQ(nullptr, genericOnly->m_SkeletonPose);
    EXPECT_EQ(nullptr, genericOnly->m_GlobalMatrices);

    DestroyAvatarOutputBuffers(genericOnly, allocator);
    DestroyAvatarOutputBuffers(full, allocator);
    DestroyAvatarSkeletonPoses(poses, allocator);
    DestroyAvatarConstant(generic, allocator);
}

TEST_F(AnimatorEvaluationRecordsTest, AHumanoidGetsWorkingPosesHumanPosesAndItsIndexMaps)
{
    AvatarConstant* avatar = MakeHumanoid();
    // Human node 0 (id 20) maps to the first avatar node with that id.
    ASSERT_EQ(2u, avatar->m_HumanSkeletonIndexCount);
    EXPECT_EQ(1, avatar->m_HumanSkeletonIndexArray[0]);
    EXPECT_EQ(2, avatar->m_HumanSkeletonIndexArray[1]);
    ASSERT_EQ(4u, avatar->m_HumanSkeletonReverseIndexCount);
    // This map runs from avatar node to human node, with -1 for a node outside the human. Node 0
    // (id 10) has no counterpart, and nodes 1 and 2 give 0 and 1. Node 3 also has id 20 but stays
    // at -1, since node 1 already stands for human node 0.
    const int32_t reverse[] = {-1, 0, 1, -1};
    for (int node = 0; node < 4; ++node)
        EXPECT_EQ(reverse[node], avatar->m_HumanSkeletonReverseIndexArray[node]) << node;
    // With a human the root-motion skeleton map stays empty whatever the bone index.
    EXPECT_EQ(0u, avatar->m_RootMotionSkeletonIndexCount);
    EXPECT_TRUE(avatar->m_RootMotionSkeletonIndexArray.IsNull());
    EXPECT_EQ(2, avatar->m_RootMotionBoneIndex);

    AvatarSkeletonPoses* poses = CreateAvatarSkeletonPoses(*avatar, allocator);
    ASSERT_NE(nullptr, poses->m_HumanGlobal);
    EXPECT_EQ(2u, poses->m_HumanGlobal->m_Count);
    // A humanoid keeps its skeleton pose even with genericOnly, unlike the generic avatar, but
    // still gets no global matrices.
    AvatarOutputBuffers* buffers = CreateAvatarOutputBuffers(*avatar, true, allocator);
    EXPECT_NE(nullptr, buffers->m_SkeletonPose);
    EXPECT_EQ(nullptr, buffers->m_GlobalMatrices);
    for (HumanPose* pose : buffers->m_HumanPoses)
        ASSERT_NE(nullptr, pose);

    // The layout is null, so the motion record is what this call is checked for. After the free
    // the pointers must be null again, so that neither a rebinding nor the destroy below meets a
    // freed record.
    AllocateAvatarOutputValues(buffers, true, nullptr, allocator);
    EXPECT_NE(nullptr, buffers->m_Motion);
    FreeAvatarOutputValues(buffers, allocator);
    EXPECT_EQ(nullptr, buffers->m_Motion);
    EXPECT_EQ(nullptr, buffers->m_Values);

    DestroyAvatarOutputBuffers(buffers, allocator);
    DestroyAvatarSkeletonPoses(poses, allocator);
    DestroyAvatarConstant(avatar, allocator);
}

TEST_F(AnimatorEvaluationRecordsTest, AGenericAvatarMapsItsRootMotionSkeleton)
{
    avatarSkeleton = MakeChain({1, 2, 3}, allocator);
    // The fixture's humanSkeleton holds the root-motion skeleton here so that TearDown frees it;
    // the avatar itself has no human.
    humanSkeleton = MakeChain({3, 9}, allocator);
    AvatarConstant* avatar = CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, nullptr, humanSkeleton, 1, xform(), allocator);
    ASSERT_EQ(2u, avatar->m_RootMotionSkeletonIndexCount);
    // Id 3 is avatar node 2. Id 9 is on no avatar node, and its entry is -1 rather than left out,
    // so the map stays indexed by root-motion node.
    EXPECT_EQ(2, avatar->m_RootMotionSkeletonIndexArray[0]);
    EXPECT_EQ(-1, avatar->m_RootMotionSkeletonIndexArray[1]);
    DestroyAvatarConstant(avatar, allocator);

    AvatarConstant* empty = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
    EXPECT_TRUE(empty->m_AvatarSkeleton.IsNull());
    // With no skeleton there are no nodes to hold a pose for, so even the full request leaves the
    // pose null.
    AvatarOutputBuffers* buffers = CreateAvatarOutputBuffers(*empty, false, allocator);
    EXPECT_EQ(nullptr, buffers->m_SkeletonPose);
    DestroyAvatarOutputBuffers(buffers, allocator);
    DestroyAvatarConstant(empty, allocator);
    DestroyAvatarConstant(nullptr, allocator);
}

TEST_F(AnimatorEvaluationRecordsTest, InputAndMemoryStartAtTheirDefaults)
{
    avatarSkeleton = MakeChain({1}, allocator);
    AvatarConstant* avatar = CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
    AvatarEvaluationInput* input = CreateAvatarEvaluationInput(allocator);
    EXPECT_EQ(0.0f, input->m_DeltaTime);
    EXPECT_EQ(-1, input->m_UnusedIndex);
    EXPECT_EQ(1.0f, input->m_FeetPivotActive);
    EXPECT_FALSE(input->m_RootPoseValid);
    AvatarMemory* memory = CreateAvatarMemory(*avatar, allocator);
    EXPECT_EQ(0.5f, memory->m_PivotWeight);
    EXPECT_TRUE(memory->m_FirstEval);
    EXPECT_FALSE(memory->m_SkeletonPoseOutputReady);
    // A fourth quaternion component of one is the identity rotation.
    EXPECT_EQ(1.0f, memory->m_AvatarX.q[3]);
    DestroyAvatarMemory(memory, allocator);
    DestroyAvatarEvaluationInput(input, allocator);
    DestroyAvatarConstant(avatar, allocator);
}

TEST_F(AnimatorEvaluationRecordsTest, ValuesToSkeletonPoseFillsOpenNodesFromValuesOrDefaults)
{
    avatarSkeleton = MakeChain({1, 2, 3, 4}, allocator);
    SkeletonPose* defaults = CreateSkeletonPose(*avatarSkeleton, allocator);
    SkeletonPose* output = CreateSkeletonPose(*avatarSkeleton, allocator);
    for (uint32_t node = 0; node < 4; ++node)
    {
        // Each default carries its node number as x, so a copied default shows which node it came
        // from. The output starts at -9, which no source holds, so an untouched node can be told
        // from a written one.
        defaults->m_X[node].t = Float4{float(node), 0.0f, 0.0f, 0.0f};
        output->m_X[node].t = Float4{-9.0f, -9.0f, -9.0f, 0.0f};
    }
    ValueArrayConstant* layout = CreateValueArrayConstant(kPositionType, 2, allocator);
    ValueArray* values = CreateValueArray(layout, allocator);
    values->m_PositionValues[0] = Float4{5.0f, 5.0f, 5.0f, 0.0f};
    values->m_PositionValues[1] = Float4{7.0f, 7.0f, 7.0f, 0.0f};
    // Node 0 and 2 have value slots, node 1 none; node 3 is closed by the filter.
    SkeletonValueIndex indices[4];
    // The slots do not follow the node order: node 0 reads slot 1, which holds 7, and node 2 reads
    // slot 0, which holds 5. Node 1 is left as constructed, which means no slot.
    indices[0].m_Position = 1;
    indices[2].m_Position = 0;
    indices[3].m_Position = 0;
    // In this filter -1 leaves a node open and 0 closes it, so node 3 keeps its -9 although it has
    // a slot.
    const int32_t filter[4] = {-1, -1, -1, 0};

    ValuesToSkeletonPose(*avatarSkeleton, *defaults, *values, indices, *output, filter, true);
    EXPECT_EQ(-9.0f, output->m_X[0].t[0]) << "skip root leaves node 0";
    EXPECT_EQ(1.0f, output->m_X[1].t[0]) << "a node without indices copies the default";
    EXPECT_EQ(1.0f, output->m_X[1].q[3]);
    EXPECT_EQ(5.0f, output->m_X[2].t[1]);
    EXPECT_EQ(-9.0f, output->m_X[3].t[0]) << "the filter closes node 3";

    // With no filter and the root included, the two nodes skipped before are now written: node 0
    // takes 7 from slot 1 and node 3 takes 5 from slot 0.
    ValuesToSkeletonPose(*avatarSkeleton, *defaults, *values, indices, *output, nullptr, false);
    EXPECT_EQ(7.0f, output->m_X[0].t[0]);
    EXPECT_EQ(5.0f, output->m_X[3].t[0]);

    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(layout, allocator);
    DestroySkeletonPose(output, allocator);
    DestroySkeletonPose(defaults, allocator);
}
