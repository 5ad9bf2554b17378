/*
 * Prepares the inputs of one controller state for mixing. The children are created first, then the
 * state's clips are bound to them, which fixes how many leading inputs are active. Weights are
 * evaluated for those inputs, and times are then handed to the inputs whose weight is not 0. The
 * last input is kept apart for the held pose, so loops over clips stop one short of the input
 * count.
 */
#include "Runtime/Animation/Director/AnimationBlendTreePlayable.h"

#include "Runtime/Animation/BlendTreeWeights.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationPosePlayable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"

namespace
{
// The clip playable at a clip input; null for the trailing pose input or an empty port.
AnimationClipPlayable* ClipInput(const AnimationBlendTreePlayable& tree, int32_t index)
{
    // With four inputs, 0 to 2 can hold clips and 3 is the pose; a tree with no inputs rejects
    // every index.
    if (index < 0 || index >= tree.GetInputCount() - 1)
        return nullptr;
    return AnimationPlayableAs<AnimationClipPlayable>(ResolveAnimationInput(&tree, index));
}

AnimationClip* LiveClipOf(AnimationClipPlayable& playable)
{
    Object* asset = playable.GetSourceAsset();
    return asset != nullptr && asset->IsDerivedFrom(&AnimationClip::s_TypeRecord) ? static_cast<AnimationClip*>(asset) : nullptr;
}
}

AnimationBlendTreePlayable* CreateBlendTreePlayable(PlayableGraph& graph, int32_t outputKind)
{
    return graph.CreatePlayable<AnimationBlendTreePlayable>(outputKind);
}

bool AnimationBlendTreePlayable::IsOfType(ScriptingClassPtr klass) const
{
    return AnimationMixerPlayable::IsOfType(klass);
}

void CreateBlendTreeChildren(AnimationBlendTreePlayable& tree, PlayableGraph& graph, int32_t count)
{
    // The count covers the clip inputs only. A caller that wants the trailing pose input must
    // raise the count afterwards, since the last port is taken to be the pose.
    tree.SetInputCount(count);
    for (int32_t i = 0; i < count; ++i)
    {
        AnimationClipPlayable* clip = CreateClipPlayable(graph);
        ConnectInternal(clip, &tree, 0, i);
        tree.SetInputWeight(i, 0.0f);
    }
}

void SetClip(AnimationClipPlayable& playable, AnimationClip* clip)
{
    // Binding the same clip again must not mark the memory stale, so rebinding an unchanged state
    // costs no new allocation.
    if (playable.m_Clip == clip)
        return;
    playable.m_Clip = clip;
    MarkMemoryStale(playable);
}

void BindBlendTreeClips(AnimationBlendTreePlayable& tree, const BlendTreeLeafClips* leaves, const StateConstant* state, const AnimationClipTable& clips)
{
    if (leaves == nullptr || state == nullptr)
        return;
    // Counts the inputs taken, while leaf counts the leaves. Clip indices { 0, kControllerNoIndex,
    // 1 } fill inputs 0 and 1 and leave child at 2.
    int32_t child = 0;
    for (uint32_t leaf = 0; leaf < leaves->m_Count; ++leaf)
    {
        AnimationClipPlayable* playable = ClipInput(tree, child);
        const uint32_t clipIndex = leaves->m_ClipIndices[leaf];
        if (clipIndex != kControllerNoIndex)
        {
            // An index past the table stores a null clip but still takes its input, so later
            // leaves keep their places.
            if (playable != nullptr)
                SetClip(*playable, clipIndex < clips.m_Count ? clips.m_Clips[clipIndex] : nullptr);
            ++child;
        }
        if (playable == nullptr)
            continue;
        playable->m_State.m_NameID = state->m_NameID;
        playable->m_State.m_PathID = state->m_PathID;
        playable->m_State.m_FullPathID = state->m_FullPathID;
        playable->m_State.m_TagID = state->m_TagID;
        playable->m_State.m_Loop = state->m_Loop ? 1 : 0;
    }
    tree.m_ActiveChildren = child;
    for (int32_t i = child; i < tree.GetInputCount() - 1; ++i)
        if (AnimationClipPlayable* playable = ClipInput(tree, i))
            SetClip(*playable, nullptr);
    tree.m_IKOnFeet = state->m_IKOnFeet;
    tree.m_WriteDefaults = state->m_WriteDefaultValues;
    tree.m_Speed = state->m_Speed;
}

bool SetupChildTimes(AnimationBlendTreePlayable& tree, const float* durationScale, const float* timeScale, bool timeParameter, float normalizedTime,
    float normalizedTimeValue, float previousNormalizedTime)
{
    bool weighted = false;
    for (int32_t i = 0; i < tree.GetInputCount() - 1; ++i)
    {
        // A weight of exactly 0 skips the input, so its times stay as they were. A negative weight
        // still gets times but does not make the result true.
        const float weight = tree.GetInput(i).weight;
        AnimationClipPlayable* playable = weight != 0.0f ? ClipInput(tree, i) : nullptr;
        AnimationClip* clip = playable != nullptr ? LiveClipOf(*playable) : nullptr;
        if (clip == nullptr)
            continue;
        weighted = weighted || weight > 0.0f;
        playable->m_IKOnFeet = tree.m_IKOnFeet;
        // A negative first entry tells CollectEvents to use the clip's own time. Otherwise the
        // pair holds the previous and current value: (0.2, 0.5) given 0.5 becomes (0.5, 0.5), and
        // a further 0.5 changes nothing.
        if (!timeParameter)
            playable->m_EventTimes[0] = -1.0f;
        else if (playable->m_EventTimes[0] != normalizedTime)
        {
            playable->m_EventTimes[0] = playable->m_EventTimes[1];
            playable->m_EventTimes[1] = normalizedTime;
        }
        const float length = playable->ClipLength();
        // SetTime overwrites m_PreviousTime with the old time, so the wanted previous time has to
        // be stored after this call.
        playable->SetTime(double(normalizedTime * length));
        playable->m_PreviousTime = previousNormalizedTime * length;
        playable->m_StateRecord = tree.m_StateRecord;
        playable->m_WriteDefaults = tree.m_WriteDefaults;
        playable->m_State.m_NormalizedTime = normalizedTimeValue;
        playable->m_State.m_DurationScale = durationScale != nullptr ? *durationScale : 0.0f;
        playable->m_State.m_Speed = tree.m_Speed;
        playable->m_State.m_SpeedMultiplier = timeScale != nullptr ? *timeScale : 0.0f;
    }
    return weighted;
}

void SetPoseHold(AnimationBlendTreePlayable& tree, bool hold)
{
    const int32_t last = tree.GetInputCount() - 1;
    if (last < 0)
        return;
    tree.SetInputWeight(last, hold ? 1.0f : 0.0f);
    // Releasing the hold only drops the weight; a capture already asked for is left pending.
    if (!hold)
        return;
    if (AnimationPosePlayable* pose = AnimationPlayableAs<AnimationPosePlayable>(tree.GetInput(last).source))
        pose->m_CapturePending = true;
}

void ApplyBlendTreeWeights(AnimationBlendTreePlayable& tree, const BlendTreeConstant& constant, const BlendTreeScratch& scratch, bool mirror, float cycleOffset)
{
    if (scratch.m_Memory == nullptr || scratch.m_Output == nullptr || scratch.m_Workspace == nullptr || scratch.m_Clips == nullptr)
        return;
    EvaluateBlendTree(constant, *scratch.m_Memory, *scratch.m_Output, *scratch.m_Workspace, *scratch.m_Clips);
    const BlendTreeOutput& output = *scratch.m_Output;
    // Leaves that no longer weigh anything are missing from the output, so every clip input starts
    // from 0.
    for (int32_t i = 0; i < tree.m_ActiveChildren && i < tree.GetInputCount() - 1; ++i)
        tree.SetInputWeight(i, 0.0f);
    // The filled entries come first and the first one without a clip ends them. An entry's
    // position is not its input: m_LeafOrdinal names the input to weigh.
    for (uint32_t i = 0; i < output.m_Capacity && int32_t(i) < tree.m_ActiveChildren; ++i)
    {
        const BlendTreeLeafEntry& leaf = output.m_Leaves[i];
        if (leaf.m_ClipID == kControllerNoIndex)
            break;
        const int32_t child = int32_t(leaf.m_LeafOrdinal);
        AnimationClipPlayable* playable = ClipInput(tree, child);
        if (playable == nullptr)
            continue;
        tree.SetInputWeight(child, leaf.m_Weight);
        playable->m_Speed = tree.m_Speed * leaf.m_ReciprocalDuration;
        // Two mirrors cancel out, so the clip is mirrored only when exactly one of leaf and state
        // asks for it.
        playable->m_Mirror = leaf.m_Mirror != mirror;
        // The half cycle follows the state's mirror alone. A leaf offset of 0.1 with a mirrored
        // state and no further offset gives 0.6, whether or not the clip itself ends up mirrored.
        playable->m_CycleOffset = leaf.m_CycleOffset + cycleOffset + (mirror ? 0.5f : 0.0f);
    }
}
