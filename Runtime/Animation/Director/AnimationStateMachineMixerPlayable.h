#pragma once

#include "Runtime/Animation/Director/AnimationMixerPlayable.h"

class AnimationPosePlayable;

// One controller layer: input 0 the current state, 1 the next state of a running transition, and
// a pose playable that freezes the blend of an interrupted transition. While a pose is held it
// sits at input 0 and the interrupted state at 2. Mixes as the plain mixer does.
class AnimationStateMachineMixerPlayable : public AnimationMixerPlayable
{
public:
    explicit AnimationStateMachineMixerPlayable(int32_t outputKind = 0) : AnimationMixerPlayable(outputKind) {}

    bool IsOfType(ScriptingClassPtr klass) const override;

    int32_t m_PoseSlot = 2;        // the input holding the pose playable: 2, or 0 while a pose is held
    bool m_Interrupted = false;    // written by the interruption, read by the state machine
};

AnimationStateMachineMixerPlayable* CreateStateMachineMixerPlayable(PlayableGraph& graph, int32_t outputKind = 0);
void SetPoseSlot(AnimationStateMachineMixerPlayable& mixer, int32_t value);
// The current (input 0) or the next state (input 1). Inline: the state machine asks for it
// several times a frame.
inline AnimationPlayable* GetStateInput(const AnimationStateMachineMixerPlayable& mixer, bool current)
{
    const int32_t index = current ? 0 : 1;
    if (index >= mixer.GetInputCount())
        return nullptr;
    Playable* source = mixer.GetInput(index).source;
    return source != nullptr && source->GetOutputKind() == 0 ? static_cast<AnimationPlayable*>(source) : nullptr;
}
AnimationPlayable* GetPoseInput(const AnimationStateMachineMixerPlayable& mixer);
// Holds the pose of the interrupted transition at input 0, the interrupted state moving to 2; the
// pose playable reports flags from then on.
void BeginInterruption(AnimationStateMachineMixerPlayable& mixer, uint8_t flags, bool flag);
// The next state becomes the current one. With a held pose the pose playable returns to input 2.
void CompleteTransition(AnimationStateMachineMixerPlayable& mixer);
inline void EndInterruption(AnimationStateMachineMixerPlayable& mixer) { CompleteTransition(mixer); }
// Begins or ends the interruption when the held pose disagrees with interrupted.
void UpdateInterruption(AnimationStateMachineMixerPlayable& mixer, bool interrupted, uint8_t flags);
