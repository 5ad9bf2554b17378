/*
 * Keeps the link between a source playable and an Animator in step on both sides. Each setter
 * takes the output off the animator's list under the old state, makes its change and then lets
 * Register decide under the new one. While a target is set, the output also listens to its object
 * events, so an animator about to be destroyed is let go in time. GetAnimationSource finds the
 * playable to evaluate below the source.
 */
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"

#include <algorithm>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"

AnimationPlayableOutput::~AnimationPlayableOutput()
{
    // Changes nothing after OnDestroy, which has already cleared the target; otherwise it removes
    // the event entry that holds this pointer.
    SetTarget(nullptr);
}

void AnimationPlayableOutput::OnDestroy()
{
    SetTarget(nullptr);
    PlayableOutput::OnDestroy();
}

ScriptingClassPtr AnimationPlayableOutput::GetManagedClass() const
{
    return GetAnimationScriptingClasses().Class(kAnimationPlayableOutputSlot);
}

bool AnimationPlayableOutput::IsOfType(ScriptingClassPtr klass) const
{
    return klass != nullptr && (klass == GetManagedClass() || klass == PlayableOutput::GetManagedClass());
}

void AnimationPlayableOutput::CollectPhaseCallbacks(dynamic_array<OutputPhaseCallbackEntry>& callbacks)
{
    const bool physics = m_Target != nullptr && m_Target->m_UpdateMode == 1;
    // The phases are fixed at the time of the call, so a later change of update mode shows only
    // when the callbacks are collected again. Without a target the animation phases are used.
    callbacks.push_back({ &Animator::AnimatorPreparePhaseCallback, physics ? kDirectorFixedUpdate : kDirectorAnimationBegin });
    callbacks.push_back({ &Animator::AnimatorWritePhaseCallback, physics ? kDirectorFixedUpdatePostPhysics : kDirectorAnimationEnd });
}

bool AnimationPlayableOutput::SetSourcePlayable(Playable* playable)
{
    Unregister();
    const bool accepted = PlayableOutput::SetSourcePlayable(playable);
    // Runs after a refusal too, which puts the output back on the list with the source it kept.
    Register();
    return accepted;
}

void AnimationPlayableOutput::OnObjectGoingAway(Object* object)
{
    if (object != nullptr && object == m_Target)
        SetTarget(nullptr);
}

void AnimationPlayableOutput::SetSourcePort(int32_t port)
{
    Unregister();
    PlayableOutput::SetSourcePort(port);
    Register();
}

void AnimationPlayableOutput::OnSourceChanged()
{
    if (m_Target != nullptr)
        m_Target->CheckTopologyBelow(GetSourcePlayable());
}

AnimationPlayable* AnimationPlayableOutput::GetAnimationSource() const
{
    Playable* playable = GetSourcePlayable();
    // A negative port counts as port 0, here and on each step down.
    int32_t port = std::max(GetSourcePort(), 0);
    while (playable != nullptr && playable->GetOutputKind() != kAnimationOutputKind)
    {
        if (port >= playable->GetInputCount())
            return nullptr;
        const PlayableInput& input = playable->GetInput(port);
        playable = input.source;
        port = std::max(input.sourcePort, 0);
    }
    if (playable == nullptr)
        return nullptr;
    // The usual source, the controller playable, is known by its exact type faster than a cast
    // through its two bases finds it.
    if (typeid(*playable) == typeid(AnimatorControllerPlayable))
        return static_cast<AnimatorControllerPlayable*>(playable);
    // Null when a playable of this output kind is not an animation playable.
    return dynamic_cast<AnimationPlayable*>(playable);
}

void AnimationPlayableOutput::SetTarget(Animator* target)
{
    // Must come before m_Target changes, as it removes the output from the old target's list.
    Unregister();
    // Setting the same target again skips this block, so the event is not added twice.
    if (m_Target != target)
    {
        if (m_Target != nullptr)
            m_Target->RemoveEvent(&TargetEvent, this);
        m_Target = target;
        if (m_Target != nullptr)
            m_Target->AddEvent(&TargetEvent, this);
    }
    Register();
}

void AnimationPlayableOutput::Register()
{
    // Needs a live playable, where Unregister asks only for a valid handle.
    if (m_Target != nullptr && GetSourcePlayable() != nullptr)
        m_Target->AddOutput(this);
}

// A destroyed source is replaced by none while its handle is still valid, so the output leaves
// the list then.
void AnimationPlayableOutput::Unregister()
{
    if (m_Target != nullptr && GetSourceHandle().IsValid())
        m_Target->RemoveOutput(this);
}

void AnimationPlayableOutput::TargetEvent(void* userData, Object* object, int32_t kind)
{
    if (kind == kObjectEventWillDestroy)
        static_cast<AnimationPlayableOutput*>(userData)->OnObjectGoingAway(object);
}
