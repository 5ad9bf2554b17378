/*
 * Blends the results of a playable's inputs by weight into one evaluation buffer, in a motion pass
 * for root motion and optional extra floats and a pose pass for all values and human poses. Both
 * go through MixInputs, which first counts the contributing inputs. With none it marks the target
 * empty, a lone input at weight 1 writes straight into the target, and otherwise each input is
 * evaluated into a temporary buffer and added to a running sum. A table of functions supplies what
 * differs between the passes. When summing, clear, accumulate and finish must run in that order
 * and share one set of slot weights.
 */
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"

#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Animation/Director/EvaluationBuffer.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/HumanPose.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"

namespace
{
// The passes are virtual, so a call through this pointer still runs the input's own override.
typedef void (AnimationPlayable::*PassFunction)(const EvaluationContext&, const EvaluationParams&, EvaluationTarget&);

// What one pass does around its inputs' results.
struct MixSteps
{
    PassFunction pass;
    // Used in place of the three steps below when nothing contributes.
    void (*noInput)(const EvaluationContext&, const EvaluationParams&, EvaluationTarget&);
    // Runs once, before the first accumulate.
    void (*clear)(const EvaluationContext&, const EvaluationParams&, EvaluationTarget&);
    // Called once per contributing input; weights carries the weight each slot has gathered from
    // one call to the next.
    void (*accumulate)(const EvaluationContext&, const EvaluationParams&, const EvaluationTarget& input, EvaluationTarget&, ValueArrayWeight&, float weight);
    // weightSum adds up the raw input weights, so it can be below or above 1.
    void (*finish)(const EvaluationContext&, const EvaluationParams&, EvaluationTarget&, const ValueArrayWeight&, float weightSum);
};

// What slots no input filled up to full weight blend toward; none for additive passes.
const ValueArray* MixDefaults(const EvaluationContext& context, const EvaluationParams& params)
{
    // An additive pass yields deltas, and filling missing weight from the defaults would mix
    // absolute values into them.
    if (params.m_Additive)
        return nullptr;
    return params.m_DefaultOverride != nullptr ? params.m_DefaultOverride : context.m_DefaultValues;
}

bool HasMotion(const EvaluationContext& context, const EvaluationBuffer& buffer)
{
    // Motion matters only for root motion or a humanoid, and the buffer may have been made without
    // it.
    return (context.m_RootMotion || context.m_Humanoid) && buffer.m_Motion != nullptr;
}

void MotionNoInput(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    EvaluationBuffer& buffer = *target.m_Buffer;
    // Clears only the root slots and, on request, the floats, since those are the values this pass
    // mixes. Other mask entries keep their state.
    if (context.m_RootBound)
        RootMotionMaskClear(context.m_RootPositionSlot, context.m_RootRotationSlot, context.m_RootScaleSlot, *buffer.m_Mask);
    if (params.m_ExtraValues)
        ValueArrayMaskClearFloats(*buffer.m_Mask);
    ResetBufferMotion(buffer);
}

void MotionClear(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    EvaluationBuffer& buffer = *target.m_Buffer;
    // Prepares the motion for summing, where MotionNoInput resets it; MotionFinish later
    // normalizes the sum.
    if (HasMotion(context, buffer))
        ClipMotionResultClearForSum(*buffer.m_Motion);
    if (context.m_RootBound)
        RootMotionMaskClear(context.m_RootPositionSlot, context.m_RootRotationSlot, context.m_RootScaleSlot, *buffer.m_Mask);
    if (params.m_ExtraValues)
        ValueArrayMaskClearFloats(*buffer.m_Mask);
}

void MotionAccumulate(const EvaluationContext& context, const EvaluationParams& params, const EvaluationTarget& input, EvaluationTarget& target,
    ValueArrayWeight& weights, float weight)
{
    const EvaluationBuffer& from = *input.m_Buffer;
    EvaluationBuffer& buffer = *target.m_Buffer;
    buffer.m_MotionValid |= from.m_MotionValid;
    // Target and input are checked separately, as either may lack a motion result. The human mask
    // here must match the one MotionFinish normalizes with.
    if (HasMotion(context, buffer) && from.m_Motion != nullptr)
        ClipMotionResultAddWeighted(*buffer.m_Motion, *from.m_Motion, context.m_RootMotion, context.m_Humanoid, EffectiveHumanMask(params), weight);
    if (context.m_RootBound)
        RootMotionAccumulate(context.m_RootPositionSlot, context.m_RootRotationSlot, context.m_RootScaleSlot, *from.m_Values, *from.m_Mask, *buffer.m_Values,
            *buffer.m_Mask, weights, weight);
    if (params.m_ExtraValues)
        ValueArrayAccumulateFloats(*from.m_Values, *from.m_Mask, *buffer.m_Values, *buffer.m_Mask, weights, weight);
}

void MotionFinish(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target, const ValueArrayWeight& weights, float weightSum)
{
    EvaluationBuffer& buffer = *target.m_Buffer;
    // May be null in an additive pass, and is handed on as it is.
    const ValueArray* defaults = MixDefaults(context, params);
    if (context.m_RootBound)
        RootMotionBlendDefault(context.m_RootPositionSlot, context.m_RootRotationSlot, context.m_RootScaleSlot, defaults, *buffer.m_Mask, weights, *buffer.m_Values);
    if (params.m_ExtraValues)
        ValueArrayBlendDefaultFloats(defaults, *buffer.m_Mask, weights, *buffer.m_Values);
    // The motion is normalized by the one total for all inputs, not by the per-slot weights used
    // above.
    if (HasMotion(context, buffer))
        ClipMotionResultNormalizeSum(*buffer.m_Motion, context.m_RootMotion, context.m_Humanoid, EffectiveHumanMask(params), weightSum);
}

void PoseNoInput(const EvaluationContext&, const EvaluationParams&, EvaluationTarget& target)
{
    // Clears the whole mask, where the motion pass clears only its own slots.
    ValueArrayMaskClear(*target.m_Buffer->m_Mask);
    ResetBufferHumanPoses(*target.m_Buffer);
}

void PoseClear(const EvaluationContext& context, const EvaluationParams&, EvaluationTarget& target)
{
    EvaluationBuffer& buffer = *target.m_Buffer;
    ValueArrayMaskClear(*buffer.m_Mask);
    // The value mask is needed for every kind of object, the human poses only for a humanoid.
    if (!context.m_Humanoid)
        return;
    for (HumanPose* pose : {buffer.m_HumanPose, buffer.m_SecondHumanPose})
        if (pose != nullptr)
            HumanPoseClear(*pose);
}

void PoseAccumulate(const EvaluationContext& context, const EvaluationParams&, const EvaluationTarget& input, EvaluationTarget& target, ValueArrayWeight& weights,
    float weight)
{
    const EvaluationBuffer& from = *input.m_Buffer;
    EvaluationBuffer& buffer = *target.m_Buffer;
    ValueArrayAccumulate(*from.m_Values, *from.m_Mask, *buffer.m_Values, *buffer.m_Mask, weights, weight);
    if (!context.m_Humanoid)
        return;
    // Flags and validity are merged by OR, so one input that sets them is enough for the mix.
    target.m_Flags |= input.m_Flags;
    buffer.m_HumanValid |= from.m_HumanValid;
    if (buffer.m_HumanPose != nullptr && from.m_HumanPose != nullptr)
        HumanPoseAddWeighted(*buffer.m_HumanPose, *from.m_HumanPose, weight);
    // The second pose has its own check, because a buffer can hold the first without it.
    if (buffer.m_SecondHumanPose != nullptr && from.m_SecondHumanPose != nullptr)
        HumanPoseAddWeighted(*buffer.m_SecondHumanPose, *from.m_SecondHumanPose, weight);
}

void PoseFinish(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target, const ValueArrayWeight& weights, float weightSum)
{
    EvaluationBuffer& buffer = *target.m_Buffer;
    // Slots short of full weight are filled from the defaults: one that gathered 0.25 takes the
    // other 0.75 from there. It comes before the humanoid check because it applies to every
    // object.
    ValueArrayBlendDefault(MixDefaults(context, params), *buffer.m_Mask, weights, *buffer.m_Values);
    if (!context.m_Humanoid)
        return;
    // Both poses were summed with the same input weights, so one total serves both.
    for (HumanPose* pose : {buffer.m_HumanPose, buffer.m_SecondHumanPose})
        if (pose != nullptr)
            HumanPoseNormalizeWeighted(*pose, &weightSum);
}

// The entries follow the field order of MixSteps. The noInput and clear functions have the same
// signature, so swapping them would still compile.
const MixSteps kMotionSteps = { &AnimationPlayable::EvaluateMotionPass, MotionNoInput, MotionClear, MotionAccumulate, MotionFinish };
const MixSteps kPoseSteps = { &AnimationPlayable::EvaluatePosePass, PoseNoInput, PoseClear, PoseAccumulate, PoseFinish };

// Calls visit(input, weight) for every input of positive weight that resolves and is not waiting
// out a start delay, in port order.
template<class Visit>
void ForEachContributingInput(const Playable& mixer, Visit visit)
{
    const int32_t count = mixer.GetInputCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const float weight = mixer.GetInput(i).weight;
        // Written as a negated comparison so that a NaN weight is skipped along with zero and
        // negative ones.
        if (!(weight > 0.0f))
            continue;
        AnimationPlayable* input = ResolveAnimationInput(&mixer, i);
        if (input != nullptr && !(input->GetDelay() > 0.0))
            visit(*input, weight);
    }
}

void MixInputs(AnimationPlayable& mixer, const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target, const MixSteps& steps)
{
    // The first walk only counts and remembers the first contributor; nothing is evaluated until
    // the path is chosen.
    int32_t contributors = 0;
    AnimationPlayable* single = nullptr;
    float singleWeight = 0.0f;
    ForEachContributingInput(mixer, [&](AnimationPlayable& input, float weight) {
        // The comma keeps both assignments under the if, so later inputs don't overwrite them.
        if (contributors++ == 0)
            single = &input, singleWeight = weight;
    });
    if (contributors == 0)
    {
        steps.noInput(context, params, target);
        return;
    }
    // The weight must be exactly 1. A lone input at 0.5 has to take the summing path, where its
    // slots are filled up from the defaults.
    if (contributors == 1 && singleWeight == 1.0f)
    {
        (single->*steps.pass)(context, params, target);
        return;
    }

    // Runs before the allocations, so if one fails the target is left cleared with nothing added.
    steps.clear(context, params, target);
    anvora::memory::HeapAllocator temporary(kMemTempJobAlloc);
    ValueArrayWeight* weights = CreateValueArrayWeight(context.m_ValueLayout, temporary);
    // One buffer is enough for all inputs, since each result is added to the target before the
    // next input is evaluated.
    EvaluationBuffer* buffer = CreateEvaluationBuffer(context.m_ValueLayout, context.m_RootMotion, context.m_Humanoid, context.m_SinglePose, temporary);
    if (weights != nullptr && buffer != nullptr)
    {
        EvaluationTarget inputTarget;
        inputTarget.m_Buffer = buffer;
        float weightSum = 0.0f;
        ForEachContributingInput(mixer, [&](AnimationPlayable& input, float weight) {
            // Each input starts without the flags left by the one before it.
            inputTarget.m_Flags = 0;
            (input.*steps.pass)(context, params, inputTarget);
            steps.accumulate(context, params, inputTarget, target, *weights, weight);
            // Inputs at 0.5 and 0.25 give 0.75; the weights are not scaled beforehand, so finish
            // has to make up for the total.
            weightSum += weight;
        });
        steps.finish(context, params, target, *weights, weightSum);
    }
    // Reached after a failed allocation too, when either pointer may be null.
    DestroyValueArrayWeight(weights, temporary);
    DestroyEvaluationBuffer(buffer, temporary);
}
}

AnimationMixerPlayable* CreateMixerPlayable(PlayableGraph& graph, int32_t outputKind)
{
    return graph.CreatePlayable<AnimationMixerPlayable>(outputKind);
}

ScriptingClassPtr AnimationMixerPlayable::GetManagedClass() const
{
    return AnimationManagedClass(kAnimationMixerPlayableSlot);
}

bool AnimationMixerPlayable::IsOfType(ScriptingClassPtr klass) const
{
    // Without the null check, a null klass would match whenever the class lookup also gave null.
    return (klass != nullptr && klass == AnimationManagedClass(kAnimationMixerPlayableSlot)) || AnimationPlayable::IsOfType(klass);
}

void AnimationMixerPlayable::EvaluateMotionPass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    // An input may itself be a mixer, in which case this recurses and the inner mix lands in the
    // outer one's temporary buffer or directly in its target.
    MixInputs(*this, context, params, target, kMotionSteps);
}

void AnimationMixerPlayable::EvaluatePosePass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    MixInputs(*this, context, params, target, kPoseSteps);
}
