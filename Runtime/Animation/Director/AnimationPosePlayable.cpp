/*
 * Stores one pose in an evaluation buffer of its own and writes it back out in both passes.
 * AllocateMemory has to run first: without the buffer a requested capture stays pending and both
 * passes return without touching the target. RefreshBindings fills the buffer when a capture is
 * pending, the motion pass then supplies the root and any requested floats, and the pose pass
 * supplies the rest.
 */
#include "Runtime/Animation/Director/AnimationPosePlayable.h"

#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Animation/Director/EvaluationBuffer.h"
#include "Runtime/Animation/Pose/HumanPose.h"
#include "Runtime/Director/Core/PlayableGraph.h"

AnimationPosePlayable* CreatePosePlayable(PlayableGraph& graph, int32_t outputKind)
{
    return graph.CreatePlayable<AnimationPosePlayable>(outputKind);
}

void AnimationPosePlayable::AllocateMemory(const EvaluationContext& context)
{
    // A second call would otherwise replace m_Pose and leak the first buffer.
    if (m_MemoryAllocated)
        return;
    m_Pose = CreateEvaluationBuffer(context.m_ValueLayout, context.m_RootMotion, context.m_Humanoid, context.m_SinglePose, m_Allocator);
    AnimationPlayable::AllocateMemory(context);
}

void AnimationPosePlayable::FreeMemory()
{
    if (!m_MemoryAllocated)
        return;
    DestroyEvaluationBuffer(m_Pose, m_Allocator);
    m_Pose = nullptr;
    AnimationPlayable::FreeMemory();
}

void AnimationPosePlayable::RefreshBindings(const EvaluationContext& context, EvaluationBuffer* buffer)
{
    // The request is kept until both a source and a destination buffer exist, so it survives calls
    // that bring no buffer.
    if (m_CapturePending && buffer != nullptr && m_Pose != nullptr)
    {
        // The whole human pose is captured, because the masks in force are applied later, when the
        // passes replay it.
        CopyEvaluationBuffer(*buffer, *m_Pose, context.m_RootMotion, context.m_Humanoid, FullHumanPoseMask());
        if (context.m_RootBound)
            RootMotionMaskSet(context.m_RootPositionSlot, context.m_RootRotationSlot, context.m_RootScaleSlot, *m_Pose->m_Mask, true);
        m_CapturePending = false;
    }
    AnimationPlayable::RefreshBindings(context, buffer);
}

void AnimationPosePlayable::EvaluateMotionPass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    if (m_Pose == nullptr || target.m_Buffer == nullptr)
        return;
    EvaluationBuffer& out = *target.m_Buffer;
    CopyBufferMotion(*m_Pose, out, context.m_RootMotion, context.m_Humanoid, EffectiveHumanMask(params));
    if (context.m_RootBound)
    {
        RootMotionMaskCopy(context.m_RootPositionSlot, context.m_RootRotationSlot, context.m_RootScaleSlot, *m_Pose->m_Mask, *out.m_Mask);
        RootMotionValuesCopy(context.m_RootPositionSlot, context.m_RootRotationSlot, context.m_RootScaleSlot, *m_Pose->m_Values, *out.m_Values);
    }
    if (params.m_ExtraValues)
    {
        // The masks are merged rather than copied, so floats already marked in the target stay
        // marked.
        ValueArrayMaskOrFloats(*m_Pose->m_Mask, *out.m_Mask);
        ValueArrayCopyFloatsMasked(*m_Pose->m_Values, *out.m_Values, *m_Pose->m_Mask);
    }
    out.m_MotionValid = context.m_RootMotion ? 1 : 0;
}

void AnimationPosePlayable::EvaluatePosePass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    if (m_Pose == nullptr || target.m_Buffer == nullptr)
        return;
    EvaluationBuffer& out = *target.m_Buffer;
    // Order matters: the value copy below follows the target's mask, so clearing the root slots
    // first keeps the stored root out of the target's values as well.
    ValueArrayMaskCopy(*m_Pose->m_Mask, *out.m_Mask);
    // The root comes from the motion pass.
    if (context.m_RootBound)
        RootMotionMaskClear(context.m_RootPositionSlot, context.m_RootRotationSlot, context.m_RootScaleSlot, *out.m_Mask);
    ValueArrayCopyMasked(*m_Pose->m_Values, *out.m_Values, *out.m_Mask);
    if (!context.m_Humanoid)
        return;
    CopyBufferHumanPoses(*m_Pose, out, EffectiveHumanMask(params));
    out.m_HumanValid = 1;
    // Reached for humanoid contexts alone, so a generic rig leaves the target's flags as they
    // were.
    target.m_Flags = m_ReportFlags;
}
