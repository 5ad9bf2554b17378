/*
 * Rotates the three inputs of a controller layer's mixer as transitions finish, get interrupted or
 * resume. Nodes are never created here: the same two state trees and one pose node trade ports,
 * and m_PoseSlot records where the pose node is. BeginInterruption moves the pose node to input 0,
 * and CompleteTransition moves it back to input 2, which is also how an interruption ends. Every
 * rewiring clears the topology flags so that it does not look like an edit from outside.
 */
#include "Runtime/Animation/Director/AnimationStateMachineMixerPlayable.h"

#include "Runtime/Animation/Director/AnimationBlendTreePlayable.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationPosePlayable.h"
#include "Runtime/Director/Core/PlayableGraph.h"

namespace
{
// Gives null for an index out of range, an empty port or a source whose output kind is not 0. The
// cast relies on that last check.
AnimationPlayable* InputAt(const AnimationStateMachineMixerPlayable& mixer, int32_t index)
{
    if (index < 0 || index >= mixer.GetInputCount())
        return nullptr;
    Playable* source = mixer.GetInput(index).source;
    return source != nullptr && source->GetOutputKind() == 0 ? static_cast<AnimationPlayable*>(source) : nullptr;
}

// The rotation is the mixer's own wiring: it must not read as a topology change.
void Disconnect(AnimationStateMachineMixerPlayable& mixer, int32_t index)
{
    // Read before the cut, because the port no longer leads to the node afterwards.
    AnimationPlayable* moved = InputAt(mixer, index);
    if (index < mixer.GetInputCount())
        PlayableGraph::Disconnect(&mixer, index);
    mixer.m_TopologyChanged = false;
    if (moved != nullptr)
        moved->m_TopologyChanged = false;
}

void Connect(AnimationStateMachineMixerPlayable& mixer, AnimationPlayable* playable, int32_t index)
{
    // A null node leaves the port empty, so callers can pass on whatever InputAt returned.
    if (playable != nullptr && index < mixer.GetInputCount())
        ConnectInternal(playable, &mixer, 0, index);
}

// Every clip input of the tree (all but the trailing pose input) drops to weight 0 without a clip.
void ClearStateTree(AnimationPlayable* state)
{
    if (state == nullptr)
        return;
    for (int32_t i = 0; i < state->GetInputCount() - 1; ++i)
    {
        state->SetInputWeight(i, 0.0f);
        if (AnimationClipPlayable* clip = AnimationPlayableAs<AnimationClipPlayable>(ResolveAnimationInput(state, i)))
            SetClip(*clip, nullptr);
    }
}
}

AnimationStateMachineMixerPlayable* CreateStateMachineMixerPlayable(PlayableGraph& graph, int32_t outputKind)
{
    return graph.CreatePlayable<AnimationStateMachineMixerPlayable>(outputKind);
}

bool AnimationStateMachineMixerPlayable::IsOfType(ScriptingClassPtr klass) const
{
    return AnimationMixerPlayable::IsOfType(klass);
}

// Wraps the value onto the three ports, so 5 becomes 2.
void SetPoseSlot(AnimationStateMachineMixerPlayable& mixer, int32_t value)
{
    mixer.m_PoseSlot = value % 3;
}

AnimationPlayable* GetPoseInput(const AnimationStateMachineMixerPlayable& mixer)
{
    return InputAt(mixer, mixer.m_PoseSlot);
}

void BeginInterruption(AnimationStateMachineMixerPlayable& mixer, uint8_t flags, bool flag)
{
    if (mixer.GetInputCount() < 3)
        return;
    // Both nodes are looked up before any port is cut. With state A, state B and pose P the inputs
    // go from A, B, P to P, B, A.
    AnimationPlayable* interrupted = InputAt(mixer, 0);
    AnimationPlayable* pose = InputAt(mixer, mixer.m_PoseSlot);
    mixer.m_Interrupted = flag;
    if (AnimationPosePlayable* posePlayable = AnimationPlayableAs<AnimationPosePlayable>(pose))
        posePlayable->m_ReportFlags = flags;
    Disconnect(mixer, 0);
    Disconnect(mixer, mixer.m_PoseSlot);
    Connect(mixer, pose, 0);
    Connect(mixer, interrupted, 2);
    // The interrupted state stays connected at port 2 but no longer contributes to the blend.
    mixer.SetInputWeight(2, 0.0f);
    mixer.m_PoseSlot = 0;
}

// Without a held pose the inputs go from A, B, P to B, A, P. With one they go from P, B, A to B,
// A, P, so both paths end with the pose node at port 2 and weights 1 and 2 at zero.
void CompleteTransition(AnimationStateMachineMixerPlayable& mixer)
{
    if (mixer.GetInputCount() < 3)
        return;
    AnimationPlayable* first = InputAt(mixer, 0);
    AnimationPlayable* second = InputAt(mixer, 1);
    if (mixer.m_PoseSlot != 0)
    {
        Disconnect(mixer, 0);
        Disconnect(mixer, 1);
        Connect(mixer, second, 0);
        Connect(mixer, first, 1);
        // The finished state gives up its clips here. In the other branch the first input is the
        // pose node, which has no state to clear.
        ClearStateTree(first);
    }
    else
    {
        AnimationPlayable* third = InputAt(mixer, 2);
        for (int32_t i = 0; i < 3; ++i)
            Disconnect(mixer, i);
        Connect(mixer, second, 0);
        Connect(mixer, third, 1);
        Connect(mixer, first, 2);
        mixer.m_PoseSlot = 2;
        if (AnimationPosePlayable* pose = AnimationPlayableAs<AnimationPosePlayable>(first))
            pose->m_ReportFlags = 0;
    }
    mixer.SetInputWeight(1, 0.0f);
    mixer.SetInputWeight(2, 0.0f);
}

void UpdateInterruption(AnimationStateMachineMixerPlayable& mixer, bool interrupted, uint8_t flags)
{
    // When the held pose already agrees with the request nothing moves, so repeated calls do not
    // rotate the inputs again.
    if (!interrupted && mixer.m_PoseSlot == 0)
        EndInterruption(mixer);
    else if (interrupted && mixer.m_PoseSlot != 0)
        BeginInterruption(mixer, flags, false);
}
