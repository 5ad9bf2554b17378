/*
 * Blends the inputs of a playable as layers, in input order, each one over the result of those
 * below it. MixLayers holds the walk shared by the motion and pose passes, and a Steps struct
 * supplies what each pass clears, copies and blends. AllocateMemory prepares one buffer, one value
 * mask and one root flag per layer, baking the skeleton masks into the value masks. Changing the
 * number of layers or their masks marks that memory stale, and a pass writes nothing while the
 * memory does not match the input count.
 */
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"

#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Animation/Director/EvaluationBuffer.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/Skeleton.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"

namespace
{
// What a layer blends over where the layers below wrote nothing. Without any defaults the
// target's own values stand in, so an unbound context still blends without reading null.
const ValueArray& LayerDefaults(const EvaluationContext& context, const EvaluationParams& params, const EvaluationBuffer& target)
{
    // An override in the params wins over the context's defaults.
    if (params.m_DefaultOverride != nullptr)
        return *params.m_DefaultOverride;
    return context.m_DefaultValues != nullptr ? *context.m_DefaultValues : *target.m_Values;
}

bool HasSkeletonMask(const SkeletonMask* mask)
{
    // A mask with no elements counts as no mask, so such a layer is unrestricted instead of fully
    // blocked.
    return mask != nullptr && mask->m_Count != 0;
}

// Whether a binding of this path may be written through the mask: some element of positive
// weight names the path, or the path is the animated object itself (0) and any element weighs.
bool MaskIncludesPath(const SkeletonMask& mask, uint32_t path)
{
    // A mask whose elements all weigh 0 excludes every path, path 0 included.
    const SkeletonMaskElement* elements = mask.m_Data.Get();
    for (uint32_t i = 0; i < mask.m_Count; ++i)
        if (elements[i].m_Weight > 0.0f && (elements[i].m_PathHash == path || path == 0))
            return true;
    return false;
}

void SetMaskByte(uint8_t* bytes, uint32_t count, uint32_t slot, bool included)
{
    // An absent array or a slot past its end is skipped, so a binding set larger than the mask
    // cannot write out of bounds.
    if (bytes != nullptr && slot < count)
        bytes[slot] = included ? 1 : 0;
}

// Clears the transform and int slots of the binding set that the skeleton mask leaves out; float
// values are never masked.
void BakeSkeletonMask(const ControllerBindingSet& set, const SkeletonMask& skeletonMask, ValueArrayMask& mask)
{
    for (uint64_t k = 0; k < set.intBindingCount; ++k)
        SetMaskByte(mask.m_IntValues.Get(), mask.m_IntCount, uint32_t(k), MaskIncludesPath(skeletonMask, set.intBindings[k].path));
    // Object bindings share the int array and follow the plain ints: with 3 int bindings, object
    // binding 0 sits in slot 3.
    for (uint64_t k = 0; k < set.pptrBindingCount; ++k)
        SetMaskByte(mask.m_IntValues.Get(), mask.m_IntCount, uint32_t(set.intBindingCount + k), MaskIncludesPath(skeletonMask, set.pptrBindings[k].path));
    // Transform slots are found through the table's value layout; without one, only the int slots
    // above are masked.
    const ValueArrayConstant* layout = set.table != nullptr ? set.table->values : nullptr;
    if (layout == nullptr || layout->m_ValueArray.IsNull())
        return;
    const ValueConstant* values = layout->m_ValueArray.Get();
    for (uint32_t i = 0; i < layout->m_Count; ++i)
    {
        // Transform values carry their path as id.
        const bool included = MaskIncludesPath(skeletonMask, values[i].m_ID);
        // m_Index counts within the array of the value's own type, so each type writes to its own
        // mask array. Other types keep the byte they already have.
        switch (values[i].m_Type)
        {
            case kPositionType: SetMaskByte(mask.m_PositionValues.Get(), mask.m_PositionCount, values[i].m_Index, included); break;
            case kQuaternionType: SetMaskByte(mask.m_QuaternionValues.Get(), mask.m_QuaternionCount, values[i].m_Index, included); break;
            case kScaleType: SetMaskByte(mask.m_ScaleValues.Get(), mask.m_ScaleCount, values[i].m_Index, included); break;
            default: break;
        }
    }
}

// Layer 0 and unmasked layers move the root; a masked layer only when its mask weighs the
// avatar's root-motion bone.
bool LayerContributesRootMotion(uint32_t layer, const SkeletonMask* skeletonMask, const AvatarConstant* avatar)
{
    if (layer == 0 || !HasSkeletonMask(skeletonMask))
        return true;
    // Without a usable root-motion bone there is no path to look up in the mask, so a masked upper
    // layer does not move the root.
    if (avatar == nullptr || avatar->m_RootMotionBoneIndex < 0 || avatar->m_AvatarSkeleton.IsNull())
        return false;
    const Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    if (uint32_t(avatar->m_RootMotionBoneIndex) >= skeleton.m_Count || skeleton.m_ID.IsNull())
        return false;
    const uint32_t path = skeleton.m_ID.Get()[avatar->m_RootMotionBoneIndex];
    // The first element naming the bone's path decides by its weight; a mask that does not name
    // the path keeps the layer from moving the root.
    const SkeletonMaskElement* elements = skeletonMask->m_Data.Get();
    for (uint32_t i = 0; i < skeletonMask->m_Count; ++i)
        if (elements[i].m_PathHash == path)
            return elements[i].m_Weight > 0.0f;
    return false;
}

void ApplyLayerMask(const ValueArrayMask* layerMask, ValueArrayMask& mask)
{
    // Masking only narrows: a slot stays flagged if it was written and the layer lets it through.
    // Null means no restriction.
    if (layerMask != nullptr)
        ValueArrayMaskAnd(*layerMask, mask);
}

// One layer's result as the passes see it.
struct LayerStep
{
    // Null when no skeleton mask was baked for any layer.
    const ValueArrayMask* valueMask;
    // Read by the motion pass alone, where it gates the root part of the motion blend.
    bool rootFlag;
    bool additive;
    // This and the target below are references, so a step must not outlive the loop iteration that
    // built it.
    const HumanPoseMask& humanMask;
    EvaluationTarget& layerTarget;
};

struct MotionLayerSteps
{
    // MixLayers calls each input through this pointer, and the call still dispatches to the
    // input's own override.
    static constexpr void (AnimationPlayable::*pass)(const EvaluationContext&, const EvaluationParams&, EvaluationTarget&) = &AnimationPlayable::EvaluateMotionPass;

    static void Clear(EvaluationBuffer& target)
    {
        // Only the motion record and the mask are reset. The values stay, since MixLayers takes
        // them as the first underlying values.
        ResetBufferMotion(target);
        ValueArrayMaskClear(*target.m_Mask);
    }

    // The input has already been evaluated straight into target. Copying the result back into the
    // layer's buffer keeps it there as the underlying values for the next evaluation.
    static void Shortcut(const EvaluationContext& context, const EvaluationParams& params, const ValueArrayMask* valueMask, EvaluationBuffer& target, EvaluationBuffer& layer)
    {
        CopyBufferMotion(target, layer, context.m_RootMotion, context.m_Humanoid, FullHumanPoseMask());
        if (!context.m_RootBound && !params.m_ExtraValues)
            return;
        // The mask is narrowed before it is copied, so target and layer buffer agree on which
        // slots count as written.
        ApplyLayerMask(valueMask, *target.m_Mask);
        if (context.m_RootBound)
        {
            RootMotionValuesCopy(context.m_RootPositionSlot, context.m_RootRotationSlot, context.m_RootScaleSlot, *target.m_Values, *layer.m_Values);
            RootMotionMaskCopy(context.m_RootPositionSlot, context.m_RootRotationSlot, context.m_RootScaleSlot, *target.m_Mask, *layer.m_Mask);
        }
        if (params.m_ExtraValues)
        {
            ValueArrayCopyFloats(*target.m_Values, *layer.m_Values);
            ValueArrayMaskCopyFloats(*target.m_Mask, *layer.m_Mask);
        }
    }

    static void Layer(const EvaluationContext& context, const EvaluationParams& params, const LayerStep& step, EvaluationTarget& target, float weight)
    {
        EvaluationBuffer& layer = *step.layerTarget.m_Buffer;
        EvaluationBuffer& out = *target.m_Buffer;
        if (context.m_RootBound || params.m_ExtraValues)
        {
            // Slots the layer may not write are unflagged first, so the blends below treat them as
            // not animated by this layer.
            ApplyLayerMask(step.valueMask, *layer.m_Mask);
            const ValueArray& defaults = LayerDefaults(context, params, out);
            if (context.m_RootBound)
                RootMotionLayerBlend(context.m_RootPositionSlot, context.m_RootRotationSlot, context.m_RootScaleSlot, defaults, *layer.m_Values, *layer.m_Mask,
                    step.additive, *out.m_Values, *out.m_Mask, weight);
            if (params.m_ExtraValues)
                ValueArrayLayerBlendFloats(defaults, *layer.m_Values, *layer.m_Mask, step.additive, *out.m_Values, *out.m_Mask, weight);
        }
        // Additive layers leave the motion record alone. The root flag switches off only the
        // root-motion part, so a masked layer can still blend its humanoid part.
        if (layer.m_MotionValid && !step.additive && (context.m_RootMotion || context.m_Humanoid) && layer.m_Motion != nullptr && out.m_Motion != nullptr)
            ClipMotionResultBlend(*out.m_Motion, *layer.m_Motion, context.m_RootMotion && step.rootFlag, context.m_Humanoid, step.humanMask, weight);
        // Validity accumulates: a later layer without motion does not undo what a lower one set.
        out.m_MotionValid |= layer.m_MotionValid;
    }
};

struct PoseLayerSteps
{
    static constexpr void (AnimationPlayable::*pass)(const EvaluationContext&, const EvaluationParams&, EvaluationTarget&) = &AnimationPlayable::EvaluatePosePass;

    // As in the motion pass, the values survive the clear and only the mask and human poses start
    // afresh.
    static void Clear(EvaluationBuffer& target)
    {
        ValueArrayMaskClear(*target.m_Mask);
        ResetBufferHumanPoses(target);
    }

    static void Shortcut(const EvaluationContext& context, const EvaluationParams& params, const ValueArrayMask* valueMask, EvaluationBuffer& target, EvaluationBuffer& layer)
    {
        // This must come before the copy, which takes only flagged slots; the other slots of the
        // layer's buffer keep their earlier values.
        ApplyLayerMask(valueMask, *target.m_Mask);
        ValueArrayCopyMasked(*target.m_Values, *layer.m_Values, *target.m_Mask);
        ValueArrayMaskCopy(*target.m_Mask, *layer.m_Mask);
        if (!context.m_Humanoid)
            return;
        // The params carry layer 0's human mask here. It is applied to the target's poses first,
        // which is why the copy that follows can use the full mask.
        for (HumanPose* pose : {target.m_HumanPose, target.m_SecondHumanPose})
            if (pose != nullptr)
                HumanPoseApplyMask(*pose, EffectiveHumanMask(params));
        CopyBufferHumanPoses(target, layer, FullHumanPoseMask());
    }

    static void Layer(const EvaluationContext& context, const EvaluationParams& params, const LayerStep& step, EvaluationTarget& target, float weight)
    {
        EvaluationBuffer& layer = *step.layerTarget.m_Buffer;
        EvaluationBuffer& out = *target.m_Buffer;
        ApplyLayerMask(step.valueMask, *layer.m_Mask);
        ValueArrayLayerBlend(LayerDefaults(context, params, out), *layer.m_Values, *layer.m_Mask, step.additive, *out.m_Values, *out.m_Mask, weight);
        // Generic values are blended by now; a layer without a valid human pose adds neither poses
        // nor flags.
        if (!context.m_Humanoid || !layer.m_HumanValid)
            return;
        target.m_Flags |= step.layerTarget.m_Flags;
        // The hands are blended only where the avatar has them.
        HumanPoseMask mask = step.humanMask;
        const Human* human = context.m_Avatar != nullptr && !context.m_Avatar->m_Human.IsNull() ? context.m_Avatar->m_Human.Get() : nullptr;
        // word1 holds the mask bits from 32 up, hence the subtraction: bit 35 would be bit 3 of
        // word1. Only the local copy changes, not the layer's own mask.
        if (human == nullptr || !human->m_HasLeftHand)
            mask.word1 &= ~(1u << (kHumanMaskLeftHandBit - 32));
        if (human == nullptr || !human->m_HasRightHand)
            mask.word1 &= ~(1u << (kHumanMaskRightHandBit - 32));
        auto blend = step.additive ? HumanPoseAddMasked : HumanPoseBlendMasked;
        if (out.m_HumanPose != nullptr && layer.m_HumanPose != nullptr)
            blend(*out.m_HumanPose, *layer.m_HumanPose, mask, weight);
        // The second pose is blended only if the mask includes the root, a condition the first
        // pose does not have.
        if (out.m_SecondHumanPose != nullptr && layer.m_SecondHumanPose != nullptr && mask.Test(kHumanMaskRootBit))
            blend(*out.m_SecondHumanPose, *layer.m_SecondHumanPose, mask, weight);
        out.m_HumanValid |= layer.m_HumanValid;
    }
};
}

AnimationLayerMixerPlayable* CreateLayerMixerPlayable(PlayableGraph& graph, int32_t outputKind)
{
    return graph.CreatePlayable<AnimationLayerMixerPlayable>(outputKind);
}

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    // FreeMemory releases only what AllocateMemory made. The skeleton masks belong to the layers
    // and are freed separately.
    FreeMemory();
    FreeSkeletonMasks(0);
}

ScriptingClassPtr AnimationLayerMixerPlayable::GetManagedClass() const
{
    return AnimationManagedClass(kAnimationLayerMixerPlayableSlot);
}

bool AnimationLayerMixerPlayable::IsOfType(ScriptingClassPtr klass) const
{
    // The null test keeps a null query from matching if the class lookup itself yields null.
    return (klass != nullptr && klass == AnimationManagedClass(kAnimationLayerMixerPlayableSlot)) || AnimationPlayable::IsOfType(klass);
}

void AnimationLayerMixerPlayable::SetInputCount(int32_t count)
{
    // The base changes the input count first, because the layers are then fitted to it.
    AnimationPlayable::SetInputCount(count);
    ResizeLayers();
}

void AnimationLayerMixerPlayable::SetInputWeight(int32_t index, float weight)
{
    ResizeLayers();
    AnimationPlayable::SetInputWeight(index, weight);
    ResizeLayers();
    // The weight is kept twice: MixLayers blends by the input's weight, while CollectEvents uses
    // the layer's copy to decide whether the layer takes part.
    if (index >= 0 && size_t(index) < m_Layers.size())
        m_Layers[index].m_Weight = weight;
}

void AnimationLayerMixerPlayable::Destroy()
{
    FreeSkeletonMasks(0);
    AnimationPlayable::Destroy();
}

bool AnimationLayerMixerPlayable::SetInput(Playable* source, int32_t inputIndex, int32_t sourcePort)
{
    const bool connected = AnimationPlayable::SetInput(source, inputIndex, sourcePort);
    // A refused connection leaves the layers untouched.
    if (connected)
        ResizeLayers();
    return connected;
}

void AnimationLayerMixerPlayable::FreeSkeletonMasks(size_t from)
{
    // Must be the same kind of allocator that SetLayerMasks creates the masks with.
    anvora::memory::HeapAllocator allocator(kMemAnimation);
    for (size_t i = from; i < m_Layers.size(); ++i)
    {
        DestroySkeletonMask(m_Layers[i].m_SkeletonMask, allocator);
        // Cleared so that Destroy followed by the destructor does not free the same mask twice.
        m_Layers[i].m_SkeletonMask = nullptr;
    }
}

void AnimationLayerMixerPlayable::ResizeLayersToInputs()
{
    const size_t count = size_t(GetInputCount());
    // Has to run before the resize, which would drop the pointers. Going from 3 layers to 1 frees
    // the masks of layers 1 and 2; when growing, the loop has nothing to visit.
    FreeSkeletonMasks(count);
    m_Layers.resize_initialized(count, Layer());
    // Buffers, value masks and root flags are allocated per input, so a new count makes them
    // outdated.
    MarkMemoryStale(*this);
}

void AnimationLayerMixerPlayable::SetLayerWeight(int32_t index, float weight)
{
    ResizeLayers();
    if (index >= 0 && size_t(index) < m_Layers.size())
        m_Layers[index].m_Weight = weight;
}

void AnimationLayerMixerPlayable::SetLayerAdditive(int32_t index, bool additive)
{
    ResizeLayers();
    if (index >= 0 && size_t(index) < m_Layers.size())
        m_Layers[index].m_Additive = additive;
}

void AnimationLayerMixerPlayable::SetLayerMasks(int32_t index, const HumanPoseMask& humanMask, const SkeletonMask* skeletonMask)
{
    ResizeLayers();
    if (index < 0 || size_t(index) >= m_Layers.size())
        return;
    Layer& layer = m_Layers[index];
    layer.m_HumanMask = humanMask;
    anvora::memory::HeapAllocator allocator(kMemAnimation);
    // The layer owns its skeleton mask, so the old one is released before its pointer is replaced.
    // A null argument leaves the layer unmasked.
    DestroySkeletonMask(layer.m_SkeletonMask, allocator);
    layer.m_SkeletonMask = skeletonMask != nullptr ? CreateSkeletonMask(skeletonMask->m_Count, skeletonMask->m_Data.Get(), allocator) : nullptr;
    // The skeleton mask takes effect only once AllocateMemory has baked it into the value mask and
    // root flag.
    MarkMemoryStale(*this);
}

float AnimationLayerMixerPlayable::GetLayerWeight(int32_t index) const
{
    // An index outside the layers answers 0.
    return index >= 0 && size_t(index) < m_Layers.size() ? m_Layers[index].m_Weight : 0.0f;
}

void AnimationLayerMixerPlayable::AllocateMemory(const EvaluationContext& context)
{
    // Repeated calls do nothing until FreeMemory has run.
    if (m_MemoryAllocated)
        return;
    ResizeLayers();
    const uint32_t count = uint32_t(GetInputCount());
    if (m_LayerBuffers.size() != count)
    {
        for (EvaluationBuffer* buffer : m_LayerBuffers)
            DestroyEvaluationBuffer(buffer, m_Allocator);
        m_LayerBuffers.clear();
        for (uint32_t i = 0; i < count; ++i)
            m_LayerBuffers.push_back(CreateEvaluationBuffer(context.m_ValueLayout, context.m_RootMotion, context.m_Humanoid, context.m_SinglePose, m_Allocator));
    }
    m_LayerMaskCount = count;
    m_AnySkeletonMaskBaked = false;
    m_LayerValueMasks = NewRuntimeArray<ValueArrayMask*>(m_Allocator, count, alignof(ValueArrayMask*), nullptr);
    m_LayerRootFlags = NewRuntimeArray<uint8_t>(m_Allocator, count, 1, 1);
    const ControllerBindingSet* set = context.m_BindingSet;
    // The table's layout is preferred because BakeSkeletonMask takes its slot indices from it, and
    // the mask must have matching slots.
    const ValueArrayConstant* layout = set != nullptr && set->table != nullptr ? set->table->values : context.m_ValueLayout;
    // The loop also ends at once if either array could not be allocated.
    for (uint32_t i = 0; i < count && m_LayerValueMasks != nullptr && m_LayerRootFlags != nullptr; ++i)
    {
        // Starting from the defaults gives the single-layer path in MixLayers meaningful
        // underlying values on its first evaluation.
        if (m_LayerBuffers[i] != nullptr && context.m_DefaultValues != nullptr)
            ValueArrayCopy(*context.m_DefaultValues, *m_LayerBuffers[i]->m_Values);
        ValueArrayMask* mask = CreateValueArrayMask(layout, m_Allocator);
        if (mask != nullptr)
        {
            // Everything is let through at first; baking then rewrites the int and transform
            // slots, and floats stay set.
            ValueArrayMaskSet(*mask, true);
            if (set != nullptr && HasSkeletonMask(m_Layers[i].m_SkeletonMask))
            {
                BakeSkeletonMask(*set, *m_Layers[i].m_SkeletonMask, *mask);
                // One baked mask turns masking on for all layers. Those without a skeleton mask
                // have every byte set, so masking by them changes nothing.
                m_AnySkeletonMaskBaked = true;
            }
        }
        m_LayerValueMasks[i] = mask;
        m_LayerRootFlags[i] = LayerContributesRootMotion(i, m_Layers[i].m_SkeletonMask, context.m_Avatar) ? 1 : 0;
    }
    AnimationPlayable::AllocateMemory(context);
}

void AnimationLayerMixerPlayable::FreeMemory()
{
    // Makes a second call harmless, such as the destructor's after an earlier release.
    if (!m_MemoryAllocated)
        return;
    // The masks go before the array that holds their pointers.
    for (uint32_t i = 0; i < m_LayerMaskCount && m_LayerValueMasks != nullptr; ++i)
        DestroyValueArrayMask(m_LayerValueMasks[i], m_Allocator);
    if (m_LayerRootFlags != nullptr)
        m_Allocator.Deallocate(m_LayerRootFlags);
    if (m_LayerValueMasks != nullptr)
        m_Allocator.Deallocate(m_LayerValueMasks);
    for (EvaluationBuffer* buffer : m_LayerBuffers)
        DestroyEvaluationBuffer(buffer, m_Allocator);
    // Emptying the list makes the next AllocateMemory rebuild the buffers, as it compares the
    // list's size with the input count.
    m_LayerBuffers.clear();
    m_LayerValueMasks = nullptr;
    m_LayerRootFlags = nullptr;
    m_LayerMaskCount = 0;
    m_AnySkeletonMaskBaked = false;
    AnimationPlayable::FreeMemory();
}

// Null where the mask lets every value through, so that the passes skip the masking.
const ValueArrayMask* AnimationLayerMixerPlayable::LayerValueMask(uint32_t layer) const
{
    return m_AnySkeletonMaskBaked ? m_LayerValueMasks[layer] : nullptr;
}

template<class Steps>
void AnimationLayerMixerPlayable::MixLayers(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    // A pass before the memory caught up with the inputs writes nothing.
    const uint32_t count = uint32_t(GetInputCount());
    // With no inputs the mask array may be null; the pass then goes on and clears the target.
    if (!m_MemoryAllocated || m_LayerBuffers.size() != count || m_LayerMaskCount != count || m_Layers.size() != count
        || (m_LayerValueMasks == nullptr && count != 0) || target.m_Buffer == nullptr)
        return;
    // Checked for all layers up front, so a missing buffer stops the pass before the target is
    // touched.
    for (EvaluationBuffer* buffer : m_LayerBuffers)
        if (buffer == nullptr)
            return;

    // A lone override layer counts at full weight.
    if (count == 1 && !m_Layers[0].m_Additive)
    {
        // The input's weight is not read here: at weight 0.3 the layer still gives its full
        // result, evaluated directly into the target with no blend.
        AnimationPlayable* input = ResolveAnimationInput(this, 0);
        if (input == nullptr)
            return;
        EvaluationParams layerParams = params;
        layerParams.m_Additive = false;
        layerParams.m_HumanMask = &m_Layers[0].m_HumanMask;
        // The target is being written by this very call, so the underlying values come from the
        // layer's buffer, which holds the defaults or the last result.
        layerParams.m_UnderlyingValues = m_LayerBuffers[0]->m_Values;
        (input->*Steps::pass)(context, layerParams, target);
        Steps::Shortcut(context, layerParams, LayerValueMask(0), *target.m_Buffer, *m_LayerBuffers[0]);
        return;
    }

    Steps::Clear(*target.m_Buffer);
    if (count == 0)
        return;
    anvora::memory::HeapAllocator temporary(kMemTempJobAlloc);
    ValueArray* underlying = CreateValueArray(context.m_ValueLayout, temporary);
    if (underlying == nullptr)
        return;
    // A full copy taken before any layer runs, so slots that no layer has written yet show the
    // target's incoming values.
    ValueArrayCopy(*target.m_Buffer->m_Values, *underlying);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float weight = GetInput(int32_t(i)).weight;
        // A layer without positive weight is not evaluated at all, and neither is one still
        // waiting out its delay.
        AnimationPlayable* input = weight > 0.0f ? ResolveAnimationInput(this, int32_t(i)) : nullptr;
        if (input == nullptr || input->GetDelay() > 0.0)
            continue;
        // Brings in what the lower layers have written so far. If layer 0 set a slot to 5, layer 1
        // sees 5 there, while unflagged slots keep the incoming value.
        ValueArrayCopyMasked(*target.m_Buffer->m_Values, *underlying, *target.m_Buffer->m_Mask);
        const Layer& layer = m_Layers[i];
        EvaluationParams layerParams = params;
        layerParams.m_Additive = layer.m_Additive;
        layerParams.m_HumanMask = &layer.m_HumanMask;
        layerParams.m_UnderlyingValues = underlying;
        // Each layer is evaluated into its own buffer, so the target keeps the result of the
        // layers below until the blend.
        EvaluationTarget layerTarget { m_LayerBuffers[i] };
        (input->*Steps::pass)(context, layerParams, layerTarget);
        const LayerStep step { LayerValueMask(i), m_LayerRootFlags[i] != 0, layer.m_Additive, layer.m_HumanMask, layerTarget };
        Steps::Layer(context, layerParams, step, target, weight);
    }
    // The loop skips layers with continue and never returns, so the temporary array is always
    // released here.
    DestroyValueArray(underlying, temporary);
}

void AnimationLayerMixerPlayable::EvaluateMotionPass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    MixLayers<MotionLayerSteps>(context, params, target);
}

void AnimationLayerMixerPlayable::EvaluatePosePass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    MixLayers<PoseLayerSteps>(context, params, target);
}

void AnimationLayerMixerPlayable::CollectEvents(AnimationClipEventList& events, float weight)
{
    const int32_t count = GetInputCount();
    for (int32_t i = 0; i < count && size_t(i) < m_Layers.size(); ++i)
    {
        // Written as a negated comparison so that a NaN weight is skipped as well.
        if (!(m_Layers[i].m_Weight > 0.0f))
            continue;
        if (AnimationPlayable* input = ResolveAnimationInput(this, i))
            input->CollectEvents(events, weight * GetInput(i).weight);
    }
}
