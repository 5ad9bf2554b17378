/*
 * Builds, checks and serializes a clip's muscle constant, a root record that points to its clip,
 * value deltas and reference pose. TransferMuscleClip is the outer entry: it transfers the blob
 * size, then hands TransferBlobRoot a factory for a default constant and the validity check.
 * TransferClipMuscleConstantStream transfers the fields, with nested templates for the pose and
 * the clip. The order of the transfer calls is the stored layout, so changing it calls for a new
 * version and an upgrade step like those that converting reads run here.
 */
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"

#include <algorithm>

#include "Runtime/Animation/Blobs/BlobStreamTransfer.h"
#include "Runtime/Animation/Blobs/ChainedAllocator.h"

using anvora::memory::ChainedAllocator;

// With -1 everywhere a fresh constant is valid even without a clip; zeros would name curve 0,
// which does not exist then.
ClipMuscleConstant::ClipMuscleConstant()
{
    std::fill(m_IndexArray, m_IndexArray + kClipMuscleIndexCount, -1);
}

// Makes the record first, then one delta per curve. A null clip or one without curves gives a
// constant without deltas, and so does a failed allocation of the deltas alone; null means the
// record itself could not be had.
ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, RuntimeBaseAllocator& allocator)
{
    ClipMuscleConstant* constant = NewRuntimeRecord<ClipMuscleConstant>(allocator, 16);
    if (constant == nullptr)
        return nullptr;
    constant->m_Clip.Set(clip);
    if (clip == nullptr)
        return constant;
    const uint32_t curveCount = clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount + clip->m_ConstantClip.curveCount;
    if (curveCount == 0)
        return constant;
    ValueDelta* deltas = NewRuntimeArray(allocator, curveCount, 4, ValueDelta());
    if (deltas == nullptr)
        return constant;
    // Set only once the array exists, so a failed allocation leaves count 0 instead of a count
    // over a null pointer.
    constant->m_ValueArrayCount = curveCount;
    constant->m_ValueArrayDelta.Set(deltas);
    return constant;
}

uint32_t GetClipCurveCount(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.curveCount;
}

bool IsClipMuscleConstantValid(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    // Without a clip the count is 0 and every index has to be -1. With 3 curves, -1 to 2 pass and
    // 3 fails.
    const uint32_t curveCount = clip != nullptr ? GetClipCurveCount(*clip) : 0;
    for (int32_t index : constant.m_IndexArray)
    {
        if (index < -1 || (index >= 0 && static_cast<uint32_t>(index) >= curveCount))
            return false;
    }
    if (clip == nullptr)
        return true;
    const DenseClip& dense = clip->m_DenseClip;
    // The product is taken in 64 bits: 65536 frames of 65536 curves would wrap to 0 in 32 bits and
    // pass against an empty sample array. A negative frame count is refused even with no dense
    // curves, where the product would be 0.
    if (dense.m_FrameCount < 0 || uint64_t(dense.m_FrameCount) * dense.m_CurveCount > dense.m_SampleArraySize)
        return false;
    return clip->m_ConstantClip.curveCount == 0 || !clip->m_ConstantClip.data.IsNull();
}

namespace
{
template<class TransferFunction>
void TransferHumanGoalStream(TransferFunction& transfer, HumanGoal& goal)
{
    TransferStreamRecord(transfer, "data", "HumanGoal", &goal, 1, [&] {
        TransferXform(transfer, goal.m_X, "m_X");
        transfer.Transfer(goal.m_WeightT, "m_WeightT");
        transfer.Transfer(goal.m_WeightR, "m_WeightR");
        TransferFloat3(transfer, goal.m_HintT, "m_HintT");
        transfer.Transfer(goal.m_HintWeightT, "m_HintWeightT");
    });
}

template<class TransferFunction>
void TransferHandPoseStream(TransferFunction& transfer, HandPose& hand, const char* name)
{
    TransferStreamRecord(transfer, name, "HandPose", &hand, 1, [&] {
        TransferXform(transfer, hand.m_GrabX, "m_GrabX");
        TransferStaticValues(transfer, hand.m_DoFArray, kHumanFingerDoFCount, "m_DoFArray");
        transfer.Transfer(hand.m_Override, "m_Override");
        transfer.Transfer(hand.m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(hand.m_InOut, "m_InOut");
        transfer.Transfer(hand.m_Grab, "m_Grab");
    });
}

// Poses of version 1 kept 20 translation degrees of freedom in another order; spread them to
// their current places.
void UpgradeTDoFArray(HumanPose& pose, int32_t storedCount)
{
    // Places from storedCount on were not filled by the read. They are cleared before the moves,
    // because clearing afterwards would wipe moved values: with storedCount 8, places 9, 13 and
    // 17.
    for (int32_t i = storedCount; i < kHumanTDoFCount; ++i)
        pose.m_TDoFArray[i] = Float4{0.0f, 0.0f, 0.0f, 0.0f};
    // Place 5 is the source for 9 and then the target of 4, so 9 has to be filled first.
    pose.m_TDoFArray[17] = pose.m_TDoFArray[7];
    pose.m_TDoFArray[13] = pose.m_TDoFArray[6];
    pose.m_TDoFArray[9] = pose.m_TDoFArray[5];
    pose.m_TDoFArray[5] = pose.m_TDoFArray[4];
}

template<class TransferFunction>
void TransferHumanPoseStream(TransferFunction& transfer, HumanPose& pose, const char* name)
{
    TransferStreamRecord(transfer, name, "HumanPose", &pose, 2, [&] {
        TransferXform(transfer, pose.m_RootX, "m_RootX");
        TransferFloat3(transfer, pose.m_LookAtPosition, "m_LookAtPosition");
        TransferFloat4(transfer, pose.m_LookAtWeight, "m_LookAtWeight");
        TransferStaticVector(transfer, pose.m_GoalArray, kHumanGoalCount, "m_GoalArray", 64, [&](HumanGoal& goal) { TransferHumanGoalStream(transfer, goal); });
        TransferHandPoseStream(transfer, pose.m_LeftHandPose, "m_LeftHandPose");
        TransferHandPoseStream(transfer, pose.m_RightHandPose, "m_RightHandPose");
        TransferStaticValues(transfer, pose.m_DoFArray, kHumanMuscleCount, "m_DoFArray");
        // Stays -1 unless the array transfer reports a stored count, and then the upgrade does not
        // run.
        int32_t tdofCount = -1;
        TransferStaticVector(transfer, pose.m_TDoFArray, kHumanTDoFCount, "m_TDoFArray", 12,
            [&](Float4& value) { TransferStoredValue<StoredFloat3>(transfer, value, "data", kStoredVectorMetaFlags); }, &tdofCount);
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // The pose record has a version of its own, 2, apart from the constant's 3. An array
            // stored at full length is left as read, even at version 1.
            if (transfer.IsStoredVersionAtMost(1) && tdofCount >= 0 && tdofCount <= kHumanTDoFCount - 1)
                UpgradeTDoFArray(pose, tdofCount);
        }
    });
}

template<class TransferFunction>
void TransferClipStream(TransferFunction& transfer, Clip& clip)
{
    StreamedClip& streamed = clip.m_StreamedClip;
    TransferStreamRecord(transfer, "m_StreamedClip", "StreamedClip", &streamed, 1, [&] {
        TransferStoredArray<uint32_t>(transfer, streamed.dataSize, streamed.data, "data", 0, 0u);
        transfer.Transfer(streamed.curveCount, "curveCount");
    });
    DenseClip& dense = clip.m_DenseClip;
    TransferStreamRecord(transfer, "m_DenseClip", "DenseClip", &dense, 1, [&] {
        transfer.Transfer(dense.m_FrameCount, "m_FrameCount");
        transfer.Transfer(dense.m_CurveCount, "m_CurveCount");
        transfer.Transfer(dense.m_SampleRate, "m_SampleRate");
        transfer.Transfer(dense.m_BeginTime, "m_BeginTime");
        TransferStoredArray<float>(transfer, dense.m_SampleArraySize, dense.m_SampleArray, "m_SampleArray", 0, 0.0f);
    });
    ConstantClip& constant = clip.m_ConstantClip;
    // curveCount has no transfer of its own: it travels as the array's count, one value per curve.
    // The streamed clip differs, with its curveCount stored beside the count of data words.
    TransferStreamRecord(transfer, "m_ConstantClip", "ConstantClip", &constant, 1,
        [&] { TransferStoredArray<float>(transfer, constant.curveCount, constant.data, "data", 0, 0.0f); });
    TransferStreamOffsetPtr(transfer, clip.m_Binding, "m_Binding", "ValueArrayConstant", 1, [](RuntimeBaseAllocator& allocator) { return NewRuntimeRecord<ValueArrayConstant>(allocator, 8); },
        [&](ValueArrayConstant& binding) { TransferValueArrayConstantStream(transfer, binding); });
}

// Clips of version 2 or older had three fewer binding names before position 51.
void UpgradeIndexArray(ClipMuscleConstant& constant)
{
    // Runs from the top down so that each source is read before it is overwritten: 199 takes 196,
    // and so on to 51 taking 48. Going up, 54 would take the value just written to 51, and the
    // same three indices would repeat to the end.
    for (int32_t i = kClipMuscleIndexCount - 1; i >= 51; --i)
        constant.m_IndexArray[i] = constant.m_IndexArray[i - 3];
}

}

template<class TransferFunction>
void TransferClipMuscleConstantStream(TransferFunction& transfer, ClipMuscleConstant& constant)
{
    // RemapPPtr visits nothing in the constant, and the discarded branch is not even instantiated
    // for it.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.SetVersion(3);
        TransferHumanPoseStream(transfer, constant.m_DeltaPose, "m_DeltaPose");
        TransferXform(transfer, constant.m_StartX, "m_StartX");
        TransferXform(transfer, constant.m_StopX, "m_StopX");
        TransferXform(transfer, constant.m_LeftFootStartX, "m_LeftFootStartX");
        TransferXform(transfer, constant.m_RightFootStartX, "m_RightFootStartX");
        TransferFloat3(transfer, constant.m_AverageSpeed, "m_AverageSpeed");
        TransferStreamOffsetPtr(transfer, constant.m_Clip, "m_Clip", "Clip", 1, [](RuntimeBaseAllocator& allocator) { return NewRuntimeRecord<Clip>(allocator, 8); },
            [&](Clip& clip) { TransferClipStream(transfer, clip); });
        transfer.Transfer(constant.m_StartTime, "m_StartTime");
        transfer.Transfer(constant.m_StopTime, "m_StopTime");
        transfer.Transfer(constant.m_OrientationOffsetY, "m_OrientationOffsetY");
        transfer.Transfer(constant.m_Level, "m_Level");
        transfer.Transfer(constant.m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(constant.m_AverageAngularSpeed, "m_AverageAngularSpeed");
        TransferStaticValues(transfer, constant.m_IndexArray, kClipMuscleIndexCount, "m_IndexArray");
        TransferStreamArray(transfer, constant.m_ValueArrayCount, constant.m_ValueArrayDelta, "m_ValueArrayDelta", 8, 4, [](ValueDelta&) {},
            [&](ValueDelta& delta) { transfer.Transfer(delta, "data"); });
        TransferStoredArray<float>(transfer, constant.m_ValueArrayReferencePoseCount, constant.m_ValueArrayReferencePose, "m_ValueArrayReferencePose", 0, 0.0f);
        transfer.Transfer(constant.m_Mirror, "m_Mirror");
        transfer.Transfer(constant.m_LoopTime, "m_LoopTime");
        transfer.Transfer(constant.m_LoopBlend, "m_LoopBlend");
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Version 1 data takes its m_LoopTime from m_LoopBlend. The copy has to follow the
            // transfer of m_LoopBlend, or it would pick up the value from before the read.
            if (transfer.IsStoredVersionAtMost(1))
                constant.m_LoopTime = constant.m_LoopBlend;
        }
        transfer.Transfer(constant.m_LoopBlendOrientation, "m_LoopBlendOrientation");
        transfer.Transfer(constant.m_LoopBlendPositionY, "m_LoopBlendPositionY");
        transfer.Transfer(constant.m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        transfer.Transfer(constant.m_StartAtOrigin, "m_StartAtOrigin");
        transfer.Transfer(constant.m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        transfer.Transfer(constant.m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        transfer.Transfer(constant.m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        transfer.Transfer(constant.m_HeightFromFeet, "m_HeightFromFeet");
        // Eleven bools precede this, so the position is aligned again before whatever is stored
        // next.
        transfer.Align();
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Version 1 data passes this test too and gets both the loop change above and this
            // shift.
            if (transfer.IsStoredVersionAtMost(2))
                UpgradeIndexArray(constant);
        }
    }
}

template<class TransferFunction>
void TransferMuscleClip(TransferFunction& transfer, uint32_t& size, ClipMuscleConstant*& constant, ChainedAllocator& allocator)
{
    // Goes first because TransferBlobRoot takes the size: a read must know the recorded value
    // before it reserves the constant's block.
    transfer.Transfer(size, "m_MuscleClipSize");
    // The default is made with a null clip, so it has no deltas and every index is -1, which the
    // validity check accepts.
    TransferBlobRoot(transfer, constant, size, "m_MuscleClip", allocator, [](RuntimeBaseAllocator& blob) { return CreateClipMuscleConstant(nullptr, blob); },
        IsClipMuscleConstantValid, "A clip's muscle constant");
}

// The template bodies are in this .cpp, so each serializer that transfers a muscle clip needs a
// line below; one without it fails at link time.
#define INSTANTIATE_CLIP_MUSCLE_CONSTANT_STREAM(TransferFunction) \
    template void TransferClipMuscleConstantStream(TransferFunction&, ClipMuscleConstant&); \
    template void TransferMuscleClip(TransferFunction&, uint32_t&, ClipMuscleConstant*&, ChainedAllocator&);

INSTANTIATE_CLIP_MUSCLE_CONSTANT_STREAM(BinaryStreamRead)
INSTANTIATE_CLIP_MUSCLE_CONSTANT_STREAM(BinaryStreamWrite)
INSTANTIATE_CLIP_MUSCLE_CONSTANT_STREAM(ConvertingBinaryRead)
INSTANTIATE_CLIP_MUSCLE_CONSTANT_STREAM(TypeTreeBuild)
INSTANTIATE_CLIP_MUSCLE_CONSTANT_STREAM(RemapPPtr)
