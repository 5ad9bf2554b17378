/*
 * Allocates, clears, copies and frees the buffer that an animation pass fills. Creation decides
 * from its flags which optional records exist, and the rest of the code goes by the pointers: a
 * null record is skipped by reset, copy and destroy, so buffers of different shapes can be mixed
 * in one copy. The same allocator has to be given to creation and destruction, because the buffer
 * keeps no reference to it.
 */
#include "Runtime/Animation/Director/EvaluationBuffer.h"

#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/HumanPose.h"

namespace
{
// Hands back the raw memory without running a destructor, so the records passed here must not own
// anything further.
void FreeRecord(void* record, RuntimeBaseAllocator& allocator)
{
    if (record != nullptr)
        allocator.Deallocate(record);
}
}

// Null comes back only when the buffer record itself can't be allocated; a failed member
// allocation just leaves that pointer null. A humanoid buffer gets a motion record even without
// root motion: with rootMotion false, humanoid true and singlePose true it holds the motion and
// the first pose, but no second pose.
EvaluationBuffer* CreateEvaluationBuffer(const ValueArrayConstant* layout, bool rootMotion, bool humanoid, bool singlePose, RuntimeBaseAllocator& allocator)
{
    EvaluationBuffer* buffer = NewRuntimeRecord<EvaluationBuffer>(allocator, 8);
    if (buffer == nullptr)
        return nullptr;
    buffer->m_Values = CreateValueArray(layout, allocator);
    buffer->m_Mask = CreateValueArrayMask(layout, allocator);
    if (rootMotion || humanoid)
        buffer->m_Motion = NewRuntimeRecord<ClipMotionResult>(allocator, 16);
    if (humanoid)
    {
        buffer->m_HumanPose = NewRuntimeRecord<HumanPose>(allocator, 16);
        if (!singlePose)
            buffer->m_SecondHumanPose = NewRuntimeRecord<HumanPose>(allocator, 16);
    }
    return buffer;
}

void DestroyEvaluationBuffer(EvaluationBuffer* buffer, RuntimeBaseAllocator& allocator)
{
    if (buffer == nullptr)
        return;
    DestroyValueArray(buffer->m_Values, allocator);
    DestroyValueArrayMask(buffer->m_Mask, allocator);
    FreeRecord(buffer->m_Motion, allocator);
    FreeRecord(buffer->m_HumanPose, allocator);
    FreeRecord(buffer->m_SecondHumanPose, allocator);
    // Goes last, since the member pointers above are read out of this record.
    allocator.Deallocate(buffer);
}

void ResetBufferMotion(EvaluationBuffer& buffer)
{
    if (buffer.m_Motion != nullptr)
        ClipMotionResultReset(*buffer.m_Motion);
    // Cleared even without a motion record, so the flag can't outlast a reset.
    buffer.m_MotionValid = 0;
}

void ResetBufferHumanPoses(EvaluationBuffer& buffer)
{
    for (HumanPose* pose : {buffer.m_HumanPose, buffer.m_SecondHumanPose})
    {
        if (pose != nullptr)
            HumanPoseReset(*pose);
    }
    buffer.m_HumanValid = 0;
}

// Leaves the destination's m_MotionValid as it was; a caller that needs the flag has to carry it
// over.
void CopyBufferMotion(const EvaluationBuffer& source, EvaluationBuffer& destination, bool rootMotion, bool humanoid, const HumanPoseMask& mask)
{
    if (source.m_Motion != nullptr && destination.m_Motion != nullptr)
        ClipMotionResultCopy(*destination.m_Motion, *source.m_Motion, rootMotion, humanoid, mask);
}

void CopyBufferHumanPoses(const EvaluationBuffer& source, EvaluationBuffer& destination, const HumanPoseMask& mask)
{
    if (source.m_HumanPose != nullptr && destination.m_HumanPose != nullptr)
        HumanPoseCopyMasked(*destination.m_HumanPose, *source.m_HumanPose, mask);
    // The poses are paired one by one: copying a single-pose buffer into one with two poses leaves
    // the destination's second pose untouched.
    if (source.m_SecondHumanPose != nullptr && destination.m_SecondHumanPose != nullptr)
        HumanPoseCopyMasked(*destination.m_SecondHumanPose, *source.m_SecondHumanPose, mask);
}

void CopyEvaluationBuffer(const EvaluationBuffer& source, EvaluationBuffer& destination, bool rootMotion, bool humanoid, const HumanPoseMask& mask)
{
    if (source.m_Values != nullptr && destination.m_Values != nullptr)
        ValueArrayCopy(*source.m_Values, *destination.m_Values);
    if (source.m_Mask != nullptr && destination.m_Mask != nullptr)
        ValueArrayMaskCopy(*source.m_Mask, *destination.m_Mask);
    CopyBufferMotion(source, destination, rootMotion, humanoid, mask);
    if (humanoid)
        CopyBufferHumanPoses(source, destination, mask);
}
