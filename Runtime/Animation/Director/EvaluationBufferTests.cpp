/*
 * Checks which records a buffer gets for each combination of creation flags, and that reset, copy
 * and destroy cope with the ones it lacks. Each test builds a layout and buffers from its own heap
 * allocator, writes telltale values straight into the records, runs the functions and compares.
 * The buffers are destroyed before the layout they were made from.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Director/EvaluationBuffer.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/HumanPose.h"

using anvora::memory::HeapAllocator;

namespace
{
ValueArrayConstant* FloatLayout(RuntimeBaseAllocator& allocator)
{
    return CreateValueArrayConstant(kFloatType, 2, allocator);
}
}

// Runs every operation on buffers that hold only values and mask; the values and the mask still
// have to be copied.
TEST(EvaluationBuffer, WithoutMotionOrHumanoidThereAreNoRecordsToResetOrCopy)
{
    HeapAllocator heap(kMemAnimation);
    ValueArrayConstant* layout = FloatLayout(heap);
    EvaluationBuffer* source = CreateEvaluationBuffer(layout, false, false, false, heap);
    EvaluationBuffer* destination = CreateEvaluationBuffer(layout, false, false, false, heap);
    ASSERT_TRUE(source != nullptr && destination != nullptr);
    EXPECT_EQ(nullptr, source->m_Motion);
    EXPECT_EQ(nullptr, source->m_HumanPose);
    EXPECT_EQ(nullptr, source->m_SecondHumanPose);
    EXPECT_EQ(2u, source->m_Values->m_FloatCount);
    EXPECT_EQ(0, source->m_Mask->m_FloatValues[1]);

    source->m_Values->m_FloatValues[1] = 4.0f;
    source->m_Mask->m_FloatValues[1] = 1;
    // Set by hand although there is no motion record, to show that the reset clears the flag
    // regardless.
    source->m_MotionValid = 1;
    ResetBufferMotion(*source);
    ResetBufferHumanPoses(*source);
    EXPECT_EQ(0, source->m_MotionValid);
    // Both flags ask for motion and poses that neither buffer has, so only the null tests on the
    // records keep the copy from dereferencing them.
    CopyEvaluationBuffer(*source, *destination, true, true, FullHumanPoseMask());
    EXPECT_EQ(4.0f, destination->m_Values->m_FloatValues[1]);
    EXPECT_EQ(1, destination->m_Mask->m_FloatValues[1]);

    DestroyEvaluationBuffer(source, heap);
    DestroyEvaluationBuffer(destination, heap);
    // Destroying null has to be a no-op.
    DestroyEvaluationBuffer(nullptr, heap);
    DestroyValueArrayConstant(layout, heap);
}

// Pairs a single-pose buffer with a two-pose one, so that the copy meets a second pose on one side
// only.
TEST(EvaluationBuffer, SinglePoseBuffersHoldAndCopyOnlyTheFirstPose)
{
    HeapAllocator heap(kMemAnimation);
    ValueArrayConstant* layout = FloatLayout(heap);
    EvaluationBuffer* single = CreateEvaluationBuffer(layout, false, true, true, heap);
    EvaluationBuffer* both = CreateEvaluationBuffer(layout, true, true, false, heap);
    // The single buffer was made with rootMotion false; its motion record comes from the humanoid
    // flag alone.
    ASSERT_TRUE(single->m_HumanPose != nullptr && single->m_Motion != nullptr);
    EXPECT_EQ(nullptr, single->m_SecondHumanPose);
    ASSERT_NE(nullptr, both->m_SecondHumanPose);
    // The pose is requested with an alignment of 16, so its address must leave no remainder.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(both->m_HumanPose) % 16);

    single->m_HumanPose->m_DoFArray[5] = 0.5f;
    // Differs from the 0.5 in the source, so the check after the copy can tell an untouched second
    // pose from an overwritten one.
    both->m_SecondHumanPose->m_DoFArray[5] = 0.25f;
    CopyBufferHumanPoses(*single, *both, FullHumanPoseMask());
    EXPECT_EQ(0.5f, both->m_HumanPose->m_DoFArray[5]);
    EXPECT_EQ(0.25f, both->m_SecondHumanPose->m_DoFArray[5]);

    single->m_Motion->m_GravityWeight = 0.75f;
    CopyBufferMotion(*single, *both, true, false, FullHumanPoseMask());
    EXPECT_EQ(0.75f, both->m_Motion->m_GravityWeight);

    both->m_HumanValid = 1;
    ResetBufferHumanPoses(*both);
    // Before the reset the first pose held 0.5 and the second 0.25, so both zeros prove that the
    // reset reached each pose.
    EXPECT_EQ(0.0f, both->m_HumanPose->m_DoFArray[5]);
    EXPECT_EQ(0.0f, both->m_SecondHumanPose->m_DoFArray[5]);
    EXPECT_EQ(0, both->m_HumanValid);

    DestroyEvaluationBuffer(single, heap);
    DestroyEvaluationBuffer(both, heap);
    DestroyValueArrayConstant(layout, heap);
}

TEST(EvaluationBuffer, AFreshMotionRecordHoldsIdentitiesAndZeros)
{
    HeapAllocator heap(kMemAnimation);
    // No layout is given, as only the motion record is examined here.
    EvaluationBuffer* buffer = CreateEvaluationBuffer(nullptr, true, false, false, heap);
    ASSERT_NE(nullptr, buffer->m_Motion);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(buffer->m_Motion) % 16);
    const ClipMotionResult& motion = *buffer->m_Motion;
    EXPECT_EQ(0.0f, motion.m_DeltaTime);
    for (const xform* x : {&motion.m_RootX, &motion.m_MotionX, &motion.m_LeftFootX, &motion.m_RightFootX, &motion.m_LeftFootDeltaX, &motion.m_RightFootDeltaX, &motion.m_AuxiliaryX})
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_EQ(0.0f, x->t[lane]);
            // The identity quaternion is (0, 0, 0, 1), so only lane 3 is one.
            EXPECT_EQ(lane == 3 ? 1.0f : 0.0f, x->q[lane]);
            EXPECT_EQ(1.0f, x->s[lane]);
        }
    }
    // One sum covers five fields, as each of them is expected to start at zero.
    EXPECT_EQ(0.0f, motion.m_Velocity[0] + motion.m_AngularVelocity[1] + motion.m_GravityWeight + motion.m_MotionXZWeight + motion.m_RightFootSpeedQ);
    DestroyEvaluationBuffer(buffer, heap);
}
