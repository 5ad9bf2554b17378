/*
 * Checks the stored-pose node on a small binding set, both before anything is captured and after a
 * layer result has been copied in. Set-up binds a clip with a root position curve and one float,
 * then allocates the node's memory. The tests request a capture, pass a hand-filled buffer to
 * RefreshBindings and compare what the motion and pose passes write into two separate targets.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Animation/Director/AnimationPlayableTestFixture.h"
#include "Runtime/Animation/Director/AnimationPosePlayable.h"

namespace
{
// A binding set with the root's position in slot 0 and "Speed".
class AnimationPosePlayableTest : public AnimationPlayableGraphTest
{
protected:
    void SetUp() override
    {
        AnimationPlayableGraphTest::SetUp();
        AnimationClip* clip = FloatClip("Speed", 0.0f, 1.0f);
        // The position curve is there to give the binding set a position slot, which the root is
        // then pointed at.
        AnimationCurveVec3 slide;
        slide.m_Curve.push_back(KeyframeVec3(0.0f, Vector3f(1, 0, 0)));
        slide.m_Curve.push_back(KeyframeVec3(1.0f, Vector3f(3, 0, 0)));
        clip->AddPositionCurve(slide, "Root");
        Bind({ clip });
        // Bind replaces the whole context, so the root fields must be set after it, and before
        // SetupMemory reads them to size the pose buffer.
        context.m_RootPositionSlot = 0;
        context.m_RootBound = true;
        speed = FloatSlot("Speed");
        pose = CreatePosePlayable(*graph);
        pose->SetupMemory(context);
    }

    // A layer result to capture: the root at x = 5 and "Speed" 3, both written.
    EvaluationBuffer* LayerResult()
    {
        EvaluationBuffer* result = NewBuffer();
        result->m_Values->m_PositionValues[0][0] = 5.0f;
        result->m_Values->m_FloatValues[speed] = 3.0f;
        result->m_Mask->m_PositionValues[0] = 1;
        result->m_Mask->m_FloatValues[speed] = 1;
        return result;
    }

    // Both passes into targets whose masks start all set.
    void Evaluate(EvaluationBuffer*& motion, EvaluationBuffer*& posed)
    {
        // Asks the motion pass to write floats too, which it otherwise leaves alone.
        params.m_ExtraValues = true;
        EvaluationTarget motionTarget { NewBuffer() };
        EvaluationTarget poseTarget { NewBuffer() };
        // With masks full of ones at the start, a zero afterwards proves that the pass cleared the
        // entry and did not merely skip it.
        ValueArrayMaskSet(*motionTarget.m_Buffer->m_Mask, true);
        ValueArrayMaskSet(*poseTarget.m_Buffer->m_Mask, true);
        pose->EvaluateMotionPass(context, params, motionTarget);
        pose->EvaluatePosePass(context, params, poseTarget);
        motion = motionTarget.m_Buffer;
        posed = poseTarget.m_Buffer;
    }

    AnimationPosePlayable* pose = nullptr;
    int32_t speed = -1;
    EvaluationParams params;
};
}

TEST_F(AnimationPosePlayableTest, APoseNeverCapturedMarksNothingWritten)
{
    // Nothing was requested, so this call must not start a capture by itself.
    pose->RefreshBindings(context, nullptr);
    EXPECT_FALSE(pose->m_CapturePending);
    pose->m_CapturePending = true;
    pose->RefreshBindings(context, nullptr);
    EXPECT_TRUE(pose->m_CapturePending) << "without a buffer the capture waits";

    EvaluationBuffer* motion = nullptr;
    EvaluationBuffer* posed = nullptr;
    // Set-up has allocated the pose buffer, so the passes do run here and write its empty mask
    // over the full ones.
    Evaluate(motion, posed);
    EXPECT_EQ(0, motion->m_Mask->m_PositionValues[0]);
    EXPECT_EQ(0, posed->m_Mask->m_PositionValues[0]);
    EXPECT_EQ(0, posed->m_Mask->m_FloatValues[speed]);
}

TEST_F(AnimationPosePlayableTest, ACapturedPoseGivesTheRootInTheMotionPassOnly)
{
    pose->m_CapturePending = true;
    // A reallocation between the request and the capture captures into the new buffer.
    TraverseAnimationMemory(*pose, context, kReallocateAnimationMemory);
    // The capture takes its root from position slot 0, so x = 5 should come back in the motion
    // target.
    pose->RefreshBindings(context, LayerResult());
    EXPECT_FALSE(pose->m_CapturePending);

    EvaluationBuffer* motion = nullptr;
    EvaluationBuffer* posed = nullptr;
    Evaluate(motion, posed);
    EXPECT_EQ(1, motion->m_Mask->m_PositionValues[0]);
    EXPECT_EQ(5.0f, motion->m_Values->m_PositionValues[0][0]);
    EXPECT_EQ(1, motion->m_Mask->m_FloatValues[speed]) << "requested floats ride along the motion pass";
    // The captured mask does hold a 1 for the root, so this zero comes from the pose pass clearing
    // it.
    EXPECT_EQ(0, posed->m_Mask->m_PositionValues[0]) << "the root comes from the motion pass";
    EXPECT_EQ(1, posed->m_Mask->m_FloatValues[speed]);
    EXPECT_EQ(3.0f, posed->m_Values->m_FloatValues[speed]);
}
