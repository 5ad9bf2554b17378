/*
 * Samples one clip at a playable's local time and turns the curves into value slots, a root-motion
 * record, a root-node reference and a human pose. EvaluateClipMotion does the sampling and leaves
 * the curves, the normalised time and the motion record in the playable. The full-pose and
 * human-pose functions read those back without sampling, so a motion pass for the same time has to
 * run first. Binding fills a slot from its curve or a default and sets its mask byte, and the
 * additive and loop corrections then work by that mask. A playable without evaluation memory takes
 * a fallback path instead.
 */
#include "Runtime/Animation/Director/AnimationClipSampling.h"

#include <cmath>
#include <cstring>

#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/EvaluationBuffer.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/AvatarEvaluation.h"
#include "Runtime/Animation/Pose/ClipEvaluation.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/ClipSampler.h"
#include "Runtime/Animation/Pose/ClipValueMapping.h"
#include "Runtime/Animation/Pose/HumanPose.h"
#include "Runtime/Animation/Pose/Skeleton.h"

namespace
{
using anvora::memory::HeapAllocator;

// Which defaults a clip evaluation fills unanimated slots from, and with which mask byte.
struct DefaultSource
{
    // Null when the context has no defaults; the callers then use the target's own values, which
    // leaves unanimated slots as they were.
    const ValueArray* values;
    uint8_t mark;   // 1 when the slots count as written (write defaults clear)
};

// An additive evaluation takes the defaults even if underlying values exist, but the mark still
// follows write defaults alone. The underlying values are used only when write defaults is clear,
// the evaluation is not additive and the array is there.
DefaultSource DefaultSourceOf(const AnimationClipPlayable& playable, const EvaluationContext& context, const EvaluationParams& params, bool motionPass)
{
    const uint8_t mark = playable.m_WriteDefaults ? 0 : 1;
    if (params.m_Additive || playable.m_WriteDefaults || params.m_UnderlyingValues == nullptr)
    {
        // The override applies to the motion pass only; the pose pass goes straight to the
        // context's defaults.
        const ValueArray* defaults = motionPass && params.m_DefaultOverride != nullptr ? params.m_DefaultOverride : context.m_DefaultValues;
        return { defaults, mark };
    }
    return { params.m_UnderlyingValues, mark };
}

// What a clip without evaluation memory leaves where write defaults is clear: the underlying
// values, or the defaults when there are none, so that no slot is flagged over a stale value.
const ValueArray* FallbackValues(const EvaluationContext& context, const EvaluationParams& params)
{
    return params.m_UnderlyingValues != nullptr ? params.m_UnderlyingValues : context.m_DefaultValues;
}

ClipCurveIndexMap CurveMapOf(const ClipBindingIndices& binding)
{
    return ClipCurveIndexMap { binding.positionMap, binding.rotationMap, binding.eulerMap, binding.eulerOrderMap, binding.scaleMap };
}

bool LoopBlendActive(const ClipMuscleConstant& constant)
{
    // Loop blend without looping has no effect, since the end of such a clip is not followed by
    // its start.
    return constant.m_LoopTime && constant.m_LoopBlend;
}

const HumanPoseMask& FullMask()
{
    // Built on the first call and shared by the motion copies below, which thus leave no body part
    // out.
    static const HumanPoseMask full = FullHumanPoseMask();
    return full;
}

// The curve of a slot when its width fits in the sampled values, else -1.
int32_t CurveAt(const int16_t* map, uint32_t slot, uint32_t width, uint32_t curveCount)
{
    // A negative entry means the slot has no curve. The width is checked as well: a rotation
    // starting at curve 4 of 7 would need curves up to 7, so it counts as having none and takes
    // its default.
    if (map == nullptr || map[slot] < 0 || uint32_t(map[slot]) + width > curveCount)
        return -1;
    return map[slot];
}

// Width consecutive curve values as lanes, the rest zero.
template<int Width>
Float4 CurveLanes(const float* curves, int32_t first)
{
    // Expects an index that CurveAt accepted for the same width. The three-wide form does not read
    // a fourth value, which may lie past the end of the curves.
    const float* values = curves + first;
    if constexpr (Width == 4)
        return Float4{values[0], values[1], values[2], values[3]};
    else
        return Float4{values[0], values[1], values[2], 0.0f};
}

bool Requested(const ValueArrayMask* requested, const OffsetPtr<uint8_t> ValueArrayMask::*part, uint32_t slot)
{
    // No request mask means that every slot is wanted.
    return requested == nullptr || (requested->*part)[slot] != 0;
}

void BindFloats(const ValueArray& defaults, const float* curves, uint32_t curveCount, const int16_t* map, ValueArray& values, ValueArrayMask& mask, uint8_t mark,
    const ValueArrayMask* requested)
{
    // A slot that is not requested keeps both its old value and its old mask byte. For the rest
    // the byte is 1 with a curve and the caller's mark without one.
    for (uint32_t slot = 0; slot < values.m_FloatCount; ++slot)
    {
        if (!Requested(requested, &ValueArrayMask::m_FloatValues, slot))
            continue;
        const int32_t curve = CurveAt(map, slot, 1, curveCount);
        values.m_FloatValues[slot] = curve != -1 ? curves[curve] : defaults.m_FloatValues[slot];
        mask.m_FloatValues[slot] = curve != -1 ? 1 : mark;
    }
}

// Positions or scales: three curves each.
void BindVectors(const Float4* defaults, const float* curves, uint32_t curveCount, const int16_t* map, Float4* values, uint8_t* mask, uint32_t count, uint8_t mark,
    const uint8_t* requested)
{
    // Defaults and values may be the same array, because a slot reads only its own default before
    // it is written.
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        if (requested != nullptr && requested[slot] == 0)
            continue;
        const int32_t curve = CurveAt(map, slot, 3, curveCount);
        values[slot] = curve != -1 ? CurveLanes<3>(curves, curve) : defaults[slot];
        mask[slot] = curve != -1 ? 1 : mark;
    }
}

// The curve value truncated; 0 where no int holds it.
int32_t TruncatedInt(float value)
{
    // Converting a float outside the int range is undefined in C++, so the size is tested first.
    // The limit is the largest float below 2^31. NaN fails the comparison and gives 0 too, while
    // 2.9 becomes 2 and -2.9 becomes -2.
    return std::fabs(value) < 2147483520.0f ? int32_t(value) : 0;
}

// The int a discrete slot's curve selects in the object table: the curve carries the entry's
// index in its bits. 0 outside the table.
int32_t DiscreteValue(const ClipBindingIndices& binding, int32_t stride, float curve)
{
    const dynamic_array<PPtr<Object> >* table = binding.pptrObjects;
    uint32_t index;
    // Copies the bits, because a conversion would read index 1, a tiny fraction when seen as a
    // float, as 0.
    std::memcpy(&index, &curve, sizeof(index));
    if (table == nullptr || stride <= 0 || index >= table->size())
        return 0;
    int32_t value;
    // Reads the first four bytes of the entry, whatever the stride. With stride 4, index 1 starts
    // at byte 4.
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(table->data()) + size_t(stride) * index, sizeof(value));
    return value;
}

// Start and stop (and reference) values of every written slot with a curve: the root helper
// run for each position, rotation and scale slot, floats from the deltas directly.
void FillDeltaArrays(const ClipMuscleConstant& constant, const ClipBindingIndices& binding, const ValueArrayMask& mask, ValueArray& start, ValueArray& stop,
    ValueArray& reference)
{
    const ClipCurveIndexMap map = CurveMapOf(binding);
    xform x[3];
    for (uint32_t i = 0; i < start.m_PositionCount; ++i)
    {
        // The other two parts are passed as -1, so only the translations of the three results are
        // used. The rotation and scale loops work the same way with their own part.
        ComputeRootMotionStartStop(int32_t(i), -1, -1, constant, map, mask, x[0], x[1], x[2]);
        start.m_PositionValues[i] = x[0].t, stop.m_PositionValues[i] = x[1].t, reference.m_PositionValues[i] = x[2].t;
    }
    for (uint32_t i = 0; i < start.m_QuaternionCount; ++i)
    {
        ComputeRootMotionStartStop(-1, int32_t(i), -1, constant, map, mask, x[0], x[1], x[2]);
        start.m_QuaternionValues[i] = x[0].q, stop.m_QuaternionValues[i] = x[1].q, reference.m_QuaternionValues[i] = x[2].q;
    }
    for (uint32_t i = 0; i < start.m_ScaleCount; ++i)
    {
        ComputeRootMotionStartStop(-1, -1, int32_t(i), constant, map, mask, x[0], x[1], x[2]);
        start.m_ScaleValues[i] = x[0].s, stop.m_ScaleValues[i] = x[1].s, reference.m_ScaleValues[i] = x[2].s;
    }
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    const float* referencePose = constant.m_ValueArrayReferencePoseCount != 0 ? constant.m_ValueArrayReferencePose.Get() : nullptr;
    for (uint32_t i = 0; i < start.m_FloatCount; ++i)
    {
        // The limit is the curve count of the clip's constant, since the curve indexes the
        // constant's deltas and not the sampled values. Slots with a clear mask byte are passed
        // over.
        const int32_t curve = mask.m_FloatValues[i] != 0 ? CurveAt(binding.floatMap, i, 1, constant.m_ValueArrayCount) : -1;
        if (curve == -1 || deltas == nullptr)
            continue;
        start.m_FloatValues[i] = deltas[curve].m_Start;
        stop.m_FloatValues[i] = deltas[curve].m_Stop;
        // The reference is the clip's reference pose where that covers the curve, else the curve's
        // start value. A curve that starts at 2 and is now at 5 thus has an additive value of 3.
        reference.m_FloatValues[i] = referencePose != nullptr && uint32_t(curve) < constant.m_ValueArrayReferencePoseCount ? referencePose[curve] : deltas[curve].m_Start;
    }
}

// Temporary start, stop and reference arrays of one pass.
struct DeltaArrays
{
    DeltaArrays(const ValueArrayConstant* layout, bool floatsOnly, HeapAllocator& allocator) : m_Allocator(allocator)
    {
        // The motion pass corrects only floats here, so it asks for arrays made for floats.
        for (ValueArray*& array : m_Arrays)
            array = floatsOnly ? CreateFloatValueArray(layout, allocator) : CreateValueArray(layout, allocator);
    }
    ~DeltaArrays()
    {
        for (ValueArray* array : m_Arrays)
            DestroyValueArray(array, m_Allocator);
    }
    // Creation can fail for one array alone, so the three are tested together before one of them
    // is dereferenced.
    bool Valid() const { return m_Arrays[0] != nullptr && m_Arrays[1] != nullptr && m_Arrays[2] != nullptr; }

    ValueArray* m_Arrays[3];   // start, stop, reference
    // Used again by the destructor, so the allocator has to be declared before this object and
    // outlive it.
    HeapAllocator& m_Allocator;
};

// Corrects just the root slots. It relies on the clip's constant and binding being present and on
// m_LastNormalizedTime already belonging to the current sample. A root going from 1 to 3 is at 2
// halfway: additive gives 2 - 1 = 1, loop blend 2 + 0.5 * (1 - 3) = 1.
void AdjustClipRoot(const AnimationClipPlayable& playable, const EvaluationContext& context, bool additive, bool loopBlend, ValueArray& values, const ValueArrayMask& mask)
{
    if (!additive && !loopBlend)
        return;
    const int32_t t = context.m_RootPositionSlot, q = context.m_RootRotationSlot, s = context.m_RootScaleSlot;
    xform start, stop, reference;
    ComputeRootMotionStartStop(t, q, s, *playable.m_Memory.m_Constant, CurveMapOf(*playable.m_Memory.m_Binding), mask, start, stop, reference);
    if (additive)
        RootMotionSubtractX(t, q, s, reference, values);
    if (loopBlend)
        RootMotionAddDeltaX(t, q, s, start, stop, values, playable.m_LastNormalizedTime);
}

// Places the avatar's root-motion bone of each array against its root-node transform: the current
// values against the current motion, with loop blend the start and stop arrays against the start
// and stop motion.
void PlaceRootMotionBone(const AnimationClipPlayable& playable, const EvaluationContext& context, ValueArray& values, DeltaArrays* deltas)
{
    const AvatarConstant* avatar = context.m_Avatar;
    const ClipMotionReference* rootX = playable.m_Memory.m_RootNodeX;
    // Without a root-motion bone, its skeleton, the root-node transforms or the slot table there
    // is nothing to place, and the values stay as sampled.
    if (avatar == nullptr || avatar->m_RootMotionBoneIndex == -1 || avatar->m_RootMotionSkeleton.IsNull() || rootX == nullptr || context.m_TransformSlots == nullptr)
        return;
    const Skeleton& skeleton = *avatar->m_RootMotionSkeleton;
    HeapAllocator temporary(kMemTempJobAlloc);
    // A default entry marks a node for which no slot is found below.
    SkeletonValueIndex* indices = NewRuntimeArray(temporary, skeleton.m_Count, alignof(SkeletonValueIndex), SkeletonValueIndex());
    SkeletonPose* local = CreateSkeletonPose(skeleton, temporary);
    SkeletonPose* global = CreateSkeletonPose(skeleton, temporary);
    if (indices != nullptr && local != nullptr && global != nullptr)
    {
        const int32_t* avatarNodes = avatar->m_RootMotionSkeletonIndexArray.Get();
        for (uint32_t i = 0; i < skeleton.m_Count && i < avatar->m_RootMotionSkeletonIndexCount; ++i)
        {
            // Two steps lead from a root-motion skeleton node to its slot: first to the avatar's
            // node, then through the context's table. Nodes outside that table keep the default
            // entry.
            const int32_t node = avatarNodes[i];
            if (node >= 0 && uint32_t(node) < context.m_TransformSlotCount)
                indices[i] = context.m_TransformSlots[node];
        }
        // The two poses are only work space and are reused by the calls for start and stop.
        EvaluateRootMotionNode(*avatar, indices, rootX->m_MotionX, values, *local, *global);
        // Start and stop must be placed the same way as the current values, or the loop gap would
        // be measured in a different space from the values it corrects.
        if (deltas != nullptr)
        {
            EvaluateRootMotionNode(*avatar, indices, rootX->m_MotionStartX, *deltas->m_Arrays[0], *local, *global);
            EvaluateRootMotionNode(*avatar, indices, rootX->m_MotionStopX, *deltas->m_Arrays[1], *local, *global);
        }
    }
    // Reached also when a creation above failed and the evaluation was skipped, so what was
    // created is still released.
    DestroySkeletonPose(global, temporary);
    DestroySkeletonPose(local, temporary);
    if (indices != nullptr)
        temporary.Deallocate(indices);
}

// The additive and loop corrections of the written slots (floats only in the motion pass); in the
// pose pass of a root-motion context the root-motion bone is placed first.
void AdjustClipValues(const AnimationClipPlayable& playable, const EvaluationContext& context, bool floatsOnly, bool additive, bool loopBlend, ValueArray& values,
    const ValueArrayMask& mask)
{
    // The motion pass leaves the bone alone, and so does an additive evaluation, whose values
    // become differences from the reference.
    const bool placeBone = !floatsOnly && context.m_RootMotion && !additive;
    if (!additive && !loopBlend)
    {
        if (placeBone)
            PlaceRootMotionBone(playable, context, values, nullptr);
        return;
    }
    HeapAllocator temporary(kMemTempJobAlloc);
    // Declared after the heap so that it is destroyed first and can still return its arrays to it.
    DeltaArrays deltas(context.m_ValueLayout, floatsOnly, temporary);
    if (!deltas.Valid())
        return;
    // Has to come before the bone is placed, because placing it with loop blend rewrites entries
    // of the start and stop arrays.
    FillDeltaArrays(*playable.m_Memory.m_Constant, *playable.m_Memory.m_Binding, mask, *deltas.m_Arrays[0], *deltas.m_Arrays[1], *deltas.m_Arrays[2]);
    if (placeBone)
        PlaceRootMotionBone(playable, context, values, loopBlend ? &deltas : nullptr);
    // The reference is subtracted before the loop correction is added. The loop correction depends
    // only on the start, the stop and the cycle played, so it is not affected by the subtraction.
    if (additive)
        floatsOnly ? ValueArraySubtractFloats(*deltas.m_Arrays[2], mask, values) : ValueArraySubtract(*deltas.m_Arrays[2], mask, values);
    if (loopBlend)
    {
        // The gap is closed by the share of the cycle played: a value running from 0 to 1 is 0.75
        // at three quarters and becomes 0.75 + 0.75 * (0 - 1) = 0.
        if (floatsOnly)
            ValueArrayAddDeltaFloats(*deltas.m_Arrays[0], *deltas.m_Arrays[1], mask, values, playable.m_LastNormalizedTime);
        else
            ValueArrayAddDelta(*deltas.m_Arrays[0], *deltas.m_Arrays[1], mask, values, playable.m_LastNormalizedTime);
    }
}

// The additive parts of a motion record that carry no pose: elapsed time, velocities, foot
// speeds and the feet and auxiliary transforms go back to their initial state.
void ResetAdditiveMotion(ClipMotionResult& motion)
{
    // Fields not listed below keep their computed values. Among them is m_MotionX, which the
    // additive human pose still needs to bring its root into motion space.
    ClipMotionResult fresh;
    ClipMotionResultInit(fresh);
    motion.m_DeltaTime = fresh.m_DeltaTime;
    motion.m_Velocity = fresh.m_Velocity;
    motion.m_AngularVelocity = fresh.m_AngularVelocity;
    motion.m_LeftFootX = fresh.m_LeftFootX;
    motion.m_RightFootX = fresh.m_RightFootX;
    motion.m_LeftFootDeltaX = fresh.m_LeftFootDeltaX;
    motion.m_RightFootDeltaX = fresh.m_RightFootDeltaX;
    motion.m_LeftFootSpeedT = fresh.m_LeftFootSpeedT;
    motion.m_LeftFootSpeedQ = fresh.m_LeftFootSpeedQ;
    motion.m_RightFootSpeedT = fresh.m_RightFootSpeedT;
    motion.m_RightFootSpeedQ = fresh.m_RightFootSpeedQ;
    motion.m_AuxiliaryX = fresh.m_AuxiliaryX;
}

float GravityWeightOf(const AnimationClipPlayable& playable, const EvaluationContext& context, const EvaluationParams& params, const EvaluationBuffer& buffer)
{
    // A gravity float wins when extra values are evaluated and its mask byte is set, whether by a
    // curve or by the mark of a filled slot. The buffer's floats must be bound before this call.
    const int32_t slot = context.m_GravitySlot;
    if (slot >= 0 && params.m_ExtraValues && uint32_t(slot) < buffer.m_Mask->m_FloatCount && buffer.m_Mask->m_FloatValues[slot] != 0)
        return buffer.m_Values->m_FloatValues[slot];
    const bool rootMotionBone = context.m_Avatar != nullptr && context.m_Avatar->m_RootMotionBoneIndex != -1;
    // Humanoids and avatars with a root-motion bone follow the clip's position-Y loop blend
    // setting; other generic clips get full weight.
    if (context.m_Humanoid || rootMotionBone)
        return playable.m_Memory.m_Constant->m_LoopBlendPositionY ? 1.0f : 0.0f;
    return 1.0f;
}

// The no-memory form of the motion pass: no motion; the root (and requested floats) unwritten
// under write defaults, else taken from the underlying values or defaults.
void EvaluateUnboundMotion(const AnimationClipPlayable& playable, const EvaluationContext& context, const EvaluationParams& params, EvaluationBuffer& buffer)
{
    ResetBufferMotion(buffer);
    // Neither root nor floats are wanted, so values and mask stay untouched.
    if (!context.m_RootBound && !params.m_ExtraValues)
        return;
    ValueArrayMask& mask = *buffer.m_Mask;
    ValueArrayMaskClear(mask);
    const int32_t t = context.m_RootPositionSlot, q = context.m_RootRotationSlot, s = context.m_RootScaleSlot;
    RootMotionMaskSet(t, q, s, mask, !playable.m_WriteDefaults);
    const ValueArray* source = FallbackValues(context, params);
    // Under write defaults the cleared mask already says that nothing was written, so no values
    // are copied.
    if (playable.m_WriteDefaults || source == nullptr)
        return;
    RootMotionValuesCopy(t, q, s, *source, *buffer.m_Values);
    if (!params.m_ExtraValues)
        return;
    if (params.m_RequestedMask == nullptr)
    {
        ValueArrayMaskSetFloats(mask, true);
        ValueArrayCopyFloats(*source, *buffer.m_Values);
        return;
    }
    // The request itself becomes the float mask, so the floats flagged are those copied on the
    // next line.
    ValueArrayMaskCopyFloats(*params.m_RequestedMask, mask);
    ValueArrayCopyFloatsMasked(*source, *buffer.m_Values, *params.m_RequestedMask);
}
}

// Times are passed on in clip lengths and not wrapped: 1.75 seconds into a clip of 2 seconds is
// 0.875, and into a clip of 1 second it is 1.75.
ClipEvalInput BuildClipTimeRecord(const AnimationClipPlayable& playable, const EvaluationParams& params)
{
    ClipEvalInput time;
    const ClipMuscleConstant* constant = playable.m_Memory.m_Constant;
    const float length = constant != nullptr ? constant->m_StopTime - constant->m_StartTime : 0.0f;
    // A clip without length, or without memory, keeps the record's initial times, which avoids a
    // division by zero.
    if (length != 0.0f)
    {
        time.m_Time = float(playable.GetTime()) / length;
        time.m_PreviousTime = playable.m_PreviousTime / length;
    }
    time.m_Speed = playable.m_Speed;
    time.m_Mirror = playable.m_Mirror;
    time.m_CycleOffset = playable.m_CycleOffset;
    time.m_UnrollLoops = params.m_Settings != nullptr && params.m_Settings->m_PassWideInput;
    return time;
}

// The time to sample is separate from the record, so one record serves for both the previous and
// the current time. The result is the position within the cycle, 0.75 for a time of 1.75 in a
// looping clip, which the loop corrections use as their weight.
float EvaluateClipAtTime(const ClipMuscleConstant& constant, const ClipEvalInput& time, StreamedClipCache& cache, ClipOutput& output, float t)
{
    float normalized = 0.0f, wholeCycles = 0.0f;
    // The clip's cycle offset and the playable's add up, and the direction test uses the record's
    // current time even when t is the previous one.
    const float clipTime = NormalizedClipTime(constant.m_LoopTime, normalized, wholeCycles, time.m_Time < 0.0f, t, constant.m_StartTime, constant.m_StopTime,
        constant.m_CycleOffset + time.m_CycleOffset, time.m_Speed);
    SampleClip(*constant.m_Clip, clipTime, cache, output);
    return normalized;
}

void EvaluateClipMotion(AnimationClipPlayable& playable, const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    EvaluationBuffer& buffer = *target.m_Buffer;
    AnimationClipPlayable::Memory& memory = playable.m_Memory;
    // Or-ed in, so a bit that was already set in the buffer survives a clip without root curves.
    buffer.m_MotionValid |= playable.m_HasRootCurves ? 1 : 0;
    if (memory.m_Constant == nullptr || memory.m_ClipOutput == nullptr || memory.m_ClipMemory == nullptr)
    {
        EvaluateUnboundMotion(playable, context, params, buffer);
        return;
    }
    const ClipMuscleConstant& constant = *memory.m_Constant;
    // The record is needed only for root motion or a human pose, and only if both the buffer and
    // the playable have a place for it.
    const bool motionRecord = (context.m_RootMotion || context.m_Humanoid) && buffer.m_Motion != nullptr && memory.m_OwnMotion != nullptr;
    const bool rootOrExtra = context.m_RootBound || params.m_ExtraValues;

    const ClipEvalInput time = BuildClipTimeRecord(playable, params);
    HeapAllocator temporary(kMemTempJobAlloc);
    // A second sample is taken only for the motion between two times. If it cannot be created, the
    // current curves stand in for it further down and the two ends coincide.
    ClipOutput* previous = motionRecord ? CreateClipOutput(*constant.m_Clip, temporary) : nullptr;
    if (previous != nullptr)
        EvaluateClipAtTime(constant, time, *memory.m_ClipMemory, *previous, time.m_PreviousTime);
    // Sampled after the previous time, so the cache shared by both calls is left at the current
    // time. The result and the curves stay in the playable for the corrections and the pose pass.
    playable.m_LastNormalizedTime = EvaluateClipAtTime(constant, time, *memory.m_ClipMemory, *memory.m_ClipOutput, time.m_Time);
    const float* curves = memory.m_ClipOutput->m_Values;
    const uint32_t curveCount = memory.m_ClipOutput->m_Count;

    ValueArray& values = *buffer.m_Values;
    ValueArrayMask& mask = *buffer.m_Mask;
    if (rootOrExtra)
    {
        const DefaultSource source = DefaultSourceOf(playable, context, params, true);
        // With no defaults at all the values stand in for themselves.
        const ValueArray& defaults = source.values != nullptr ? *source.values : values;
        // Clears the whole mask, so slots this pass does not bind read as unwritten.
        ValueArrayMaskClear(mask);
        SampleRootMotionValues(context.m_RootPositionSlot, context.m_RootRotationSlot, context.m_RootScaleSlot, defaults, curves, CurveMapOf(*memory.m_Binding),
            values, mask, source.mark != 0);
        if (params.m_ExtraValues)
            BindClipFloats(defaults, curves, curveCount, *memory.m_Binding, values, mask, source.mark, params.m_RequestedMask);
    }

    if (motionRecord)
    {
        ClipMotionResult& motion = *buffer.m_Motion;
        // Uses the sampled curves directly and not the bound slots, so the corrections further
        // down do not change the record.
        EvaluateClipPose(constant, time, previous != nullptr ? previous->m_Values : curves, curves, motion, context.m_Humanoid, memory.m_RootNodeX);
        DestroyClipOutput(previous, temporary);
        if (params.m_Settings == nullptr || !params.m_Settings->m_KeepMotionScaled)
        {
            // Turns the velocities into the movement over the elapsed time: 2 per second over 0.02
            // seconds becomes 0.04. This must come before the additive reset, which also resets
            // m_DeltaTime.
            motion.m_Velocity = motion.m_Velocity * motion.m_DeltaTime;
            motion.m_AngularVelocity = motion.m_AngularVelocity * motion.m_DeltaTime;
        }
        // Needs the floats bound above and reads them before the additive and loop corrections
        // change them.
        motion.m_GravityWeight = GravityWeightOf(playable, context, params, buffer);
        if (params.m_Additive)
            ResetAdditiveMotion(motion);
    }

    if (rootOrExtra)
    {
        const bool loopBlend = LoopBlendActive(constant);
        // The root slots have their own correction, and the other floats follow only when extra
        // values were bound.
        AdjustClipRoot(playable, context, params.m_Additive, loopBlend, values, mask);
        if (params.m_ExtraValues)
            AdjustClipValues(playable, context, true, params.m_Additive, loopBlend, values, mask);
    }
    // Comes last, so that the copy the pose pass reads has the final gravity weight, velocities
    // and additive reset.
    if (motionRecord)
        ClipMotionResultCopy(*memory.m_OwnMotion, *buffer.m_Motion, true, true, FullMask());
}

void EvaluateRootNodeReference(AnimationClipPlayable& playable, const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    const AnimationClipPlayable::Memory& memory = playable.m_Memory;
    const AnimatorPassSettings* settings = params.m_Settings;
    EvaluationBuffer& buffer = *target.m_Buffer;
    // With no reference node requested, or no motion record to write to, the buffer is left as it
    // is.
    if (memory.m_Constant == nullptr || memory.m_ClipMemory == nullptr || settings == nullptr || settings->m_RootMotionNodeIndex == -1
        || !(context.m_RootMotion || context.m_Humanoid) || buffer.m_Motion == nullptr)
        return;
    const ClipMuscleConstant& constant = *memory.m_Constant;
    HeapAllocator temporary(kMemTempJobAlloc);
    // A copy, so that sampling the reference time does not move the playable's own cache. The
    // separate output likewise keeps the current curves for the pose pass.
    StreamedClipCache* cache = CloneStreamedClipCache(*memory.m_ClipMemory, temporary);
    ClipOutput* output = CreateClipOutput(*constant.m_Clip, temporary);
    if (cache != nullptr && output != nullptr)
    {
        ClipEvalInput time = BuildClipTimeRecord(playable, params);
        // This time is already normalised and is not divided by the length. Both times are equal,
        // so the reference has a place but no movement.
        time.m_Time = time.m_PreviousTime = settings->m_ReferenceNormalizedTime;
        time.m_UnrollLoops = true;
        EvaluateClipAtTime(constant, time, *cache, *output, time.m_Time);

        ClipMotionResult local;
        EvaluateClipPose(constant, time, output->m_Values, output->m_Values, local, context.m_Humanoid, nullptr);
        ClipMotionResult& motion = *buffer.m_Motion;
        motion.m_AuxiliaryX = local.m_MotionX;
        const int32_t node = settings->m_RootMotionNodeIndex;
        // Node 1 is the human root and nodes 2 to 5 are goals 0 to 3. Other numbers use the motion
        // transform alone.
        if (context.m_Humanoid && node >= 1 && node <= 5)
        {
            HumanPose pose;
            HumanPoseInit(pose);
            EvaluateClipHumanPose(constant, time, output->m_Values, local, pose);
            const xform& nodeX = node == 1 ? pose.m_RootX : pose.m_GoalArray[node - 2].m_X;
            // The node is relative to the motion at the reference time, so it is multiplied on the
            // right of that motion.
            motion.m_AuxiliaryX = XformMul(motion.m_AuxiliaryX, nodeX);
        }
        // Expressed relative to the current motion, so the buffer's m_MotionX must already be
        // evaluated. With the motion at 0.75 and the reference at 0.25 the result is -0.5.
        motion.m_AuxiliaryX = XformInvMul(motion.m_MotionX, motion.m_AuxiliaryX);
    }
    DestroyClipOutput(output, temporary);
    DestroyStreamedClipCache(cache, temporary);
}

void EvaluateClipFullPose(AnimationClipPlayable& playable, const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    EvaluationBuffer& buffer = *target.m_Buffer;
    const AnimationClipPlayable::Memory& memory = playable.m_Memory;
    // The buffer of this pass need not be the one the motion pass wrote, so the record is taken
    // from the playable.
    if (context.m_RootMotion && buffer.m_Motion != nullptr && memory.m_OwnMotion != nullptr)
        ClipMotionResultCopy(*buffer.m_Motion, *memory.m_OwnMotion, true, false, FullMask());

    ValueArray& values = *buffer.m_Values;
    ValueArrayMask& mask = *buffer.m_Mask;
    if (memory.m_Constant == nullptr || memory.m_ClipOutput == nullptr)
    {
        const ValueArray* source = FallbackValues(context, params);
        // Nothing counts as written here: the mask is cleared and the values are left alone.
        if (playable.m_WriteDefaults || source == nullptr)
        {
            ValueArrayMaskClear(mask);
            return;
        }
        if (params.m_RequestedMask == nullptr)
        {
            ValueArrayMaskSet(mask, true);
            ValueArrayCopy(*source, values);
            return;
        }
        // Flags the requested slots and copies those, so a flagged slot does not keep a stale
        // value.
        ValueArrayMaskCopy(*params.m_RequestedMask, mask);
        ValueArrayCopyMasked(*source, values, *params.m_RequestedMask);
        return;
    }

    const DefaultSource source = DefaultSourceOf(playable, context, params, false);
    const ValueArray& defaults = source.values != nullptr ? *source.values : values;
    // Reads the curves that the motion pass left behind. The mask is not cleared first: position,
    // rotation, scale and float slots outside the request keep their old bytes.
    BindClipValues(defaults, memory.m_ClipOutput->m_Values, memory.m_ClipOutput->m_Count, *memory.m_Binding, context.m_DiscreteStride, values, mask, source.mark,
        params.m_RequestedMask);
    AdjustClipValues(playable, context, false, params.m_Additive, LoopBlendActive(*memory.m_Constant), values, mask);
}

void EvaluateClipHumanPose(AnimationClipPlayable& playable, const EvaluationContext&, const EvaluationParams& params, EvaluationTarget& target)
{
    EvaluationBuffer& buffer = *target.m_Buffer;
    const AnimationClipPlayable::Memory& memory = playable.m_Memory;
    // Both bits are set before the memory check, so they are reported for a clip without memory as
    // well.
    target.m_Flags |= playable.m_IKOnFeet ? 1 : 0;
    buffer.m_HumanValid |= playable.m_HasMuscleCurves ? 1 : 0;
    if (memory.m_Constant == nullptr || memory.m_ClipOutput == nullptr || memory.m_OwnMotion == nullptr)
    {
        ResetBufferMotion(buffer);
        ResetBufferHumanPoses(buffer);
        return;
    }
    if (buffer.m_HumanPose == nullptr || buffer.m_Motion == nullptr)
        return;
    const ClipMuscleConstant& constant = *memory.m_Constant;
    ClipMotionResultCopy(*buffer.m_Motion, *memory.m_OwnMotion, false, true, FullMask());
    const ClipEvalInput time = BuildClipTimeRecord(playable, params);
    HumanPose& pose = *buffer.m_HumanPose;
    // Must use the curves and the motion of the same motion pass, since the pose is built from
    // both.
    EvaluateClipHumanPose(constant, time, memory.m_ClipOutput->m_Values, *memory.m_OwnMotion, pose);

    if (params.m_Additive)
    {
        HumanPose reference;
        HumanPoseInit(reference);
        // The same choice as for the value slots: the reference pose if the clip has one, else the
        // start values of its curves.
        if (constant.m_ValueArrayReferencePoseCount != 0)
            ClipValuesToHumanPose(constant, constant.m_ValueArrayReferencePose.Get(), reference);
        else
            ClipDeltaStartToHumanPose(constant, constant.m_ValueArrayDelta.Get(), reference);
        // The reference is read from the clip's stored values, so for a mirrored clip it has to be
        // mirrored before it is subtracted.
        if (constant.m_Mirror)
            HumanPoseMirror(reference);
        // Brings the root out of the motion's space before the reference is subtracted from it.
        pose.m_RootX = XformMul(buffer.m_Motion->m_MotionX, pose.m_RootX);
        HumanPoseSub(pose, pose, reference);
        // The goals are set to the identity, so an additive pose carries no goal transforms.
        for (HumanGoal& goal : pose.m_GoalArray)
            goal.m_X = xform();
    }
    if (buffer.m_SecondHumanPose != nullptr)
        HumanPoseCopyAll(*buffer.m_SecondHumanPose, pose, false);
}

void BindClipFloats(const ValueArray& defaults, const float* curves, uint32_t curveCount, const ClipBindingIndices& binding, ValueArray& values, ValueArrayMask& mask,
    uint8_t unanimatedMark, const ValueArrayMask* requested)
{
    // The motion pass uses this form to bind floats without touching the transform and int slots.
    BindFloats(defaults, curves, curveCount, binding.floatMap, values, mask, unanimatedMark, requested);
}

void BindClipValues(const ValueArray& defaults, const float* curves, uint32_t curveCount, const ClipBindingIndices& binding, int32_t stride, ValueArray& values,
    ValueArrayMask& mask, uint8_t unanimatedMark, const ValueArrayMask* requested)
{
    // Each slot depends only on its own curves and its own default, so the target may be passed as
    // its own defaults. All maps are indexed by slot and hold the first curve of that slot.
    BindVectors(defaults.m_PositionValues.Get(), curves, curveCount, binding.positionMap, values.m_PositionValues.Get(), mask.m_PositionValues.Get(),
        values.m_PositionCount, unanimatedMark, requested != nullptr ? requested->m_PositionValues.Get() : nullptr);
    for (uint32_t slot = 0; slot < values.m_QuaternionCount; ++slot)
    {
        if (!Requested(requested, &ValueArrayMask::m_QuaternionValues, slot))
            continue;
        const int32_t quaternion = CurveAt(binding.rotationMap, slot, 4, curveCount);
        // Quaternion curves win; Euler curves are looked up only when a slot has none that fit.
        const int32_t euler = quaternion == -1 ? CurveAt(binding.eulerMap, slot, 3, curveCount) : -1;
        Float4& rotation = values.m_QuaternionValues[slot];
        // Curves are sampled one by one, so the four values need not have unit length. An all-zero
        // rotation comes out as the identity.
        if (quaternion != -1)
            rotation = QuaternionNormalizeSafeFloat4(CurveLanes<4>(curves, quaternion));
        else if (euler != -1)
            rotation = EulerDegreesToQuaternion(CurveLanes<3>(curves, euler), binding.eulerOrderMap != nullptr ? binding.eulerOrderMap[slot] : 0);
        else
            rotation = defaults.m_QuaternionValues[slot];
        // Either kind of curve counts as written.
        mask.m_QuaternionValues[slot] = quaternion != -1 || euler != -1 ? 1 : unanimatedMark;
    }
    BindVectors(defaults.m_ScaleValues.Get(), curves, curveCount, binding.scaleMap, values.m_ScaleValues.Get(), mask.m_ScaleValues.Get(), values.m_ScaleCount,
        unanimatedMark, requested != nullptr ? requested->m_ScaleValues.Get() : nullptr);
    for (uint32_t slot = 0; slot < values.m_IntCount; ++slot)
    {
        // An int slot takes one curve and reads it in one of two ways: slots flagged in pptrFlags
        // treat its bits as a table index, the others treat its value as a number.
        const int32_t curve = CurveAt(binding.intMap, slot, 1, curveCount);
        if (curve == -1)
            values.m_IntValues[slot] = defaults.m_IntValues[slot];
        else if (binding.pptrFlags != nullptr && binding.pptrFlags[slot] != 0)
            values.m_IntValues[slot] = DiscreteValue(binding, stride, curves[curve]);
        else
            values.m_IntValues[slot] = TruncatedInt(curves[curve]);
        mask.m_IntValues[slot] = curve != -1 ? 1 : unanimatedMark;
    }
    BindFloats(defaults, curves, curveCount, binding.floatMap, values, mask, unanimatedMark, requested);
}
