#pragma once

#include "Runtime/Director/Core/PlayableOutput.h"

class AnimationPlayable;
class Animator;

// Feeds the animation graph below a source playable to a target Animator. The output is in the
// animator's output list exactly while it has a live source and a target: every change of source,
// port or target unregisters first and registers again afterwards.
class AnimationPlayableOutput : public PlayableOutput
{
public:
    AnimationPlayableOutput() : PlayableOutput(kAnimationOutputKind) {}
    ~AnimationPlayableOutput() override;

    enum : int32_t { kAnimationOutputKind = 0 };

    void OnDestroy() override;
    // "AnimationPlayableOutput" of the animation module.
    ScriptingClassPtr GetManagedClass() const override;
    bool IsOfType(ScriptingClassPtr klass) const override;
    int32_t GetKind() const override { return kAnimationOutputKind; }
    // The animator's prepare and write halves, in the phases its update mode runs in.
    void CollectPhaseCallbacks(dynamic_array<OutputPhaseCallbackEntry>& callbacks) override;
    bool SetSourcePlayable(Playable* playable) override;
    // The target going away: the output lets it go. Any other object is none of its concern.
    void OnObjectGoingAway(Object* object) override;
    void SetSourcePort(int32_t port) override;
    void OnSourceChanged() override;

    Animator* GetTarget() const { return m_Target; }
    // The animation playable it evaluates: the source, or for a source of another kind the first
    // animation playable reached through the input at the port each feeds from; null when a port
    // is out of range or an input is empty.
    AnimationPlayable* GetAnimationSource() const;
    void SetTarget(Animator* target);

    uint32_t m_Name = 0;   // CRC-32 of the output's name; 0 for none

private:
    void Register();
    void Unregister();
    static void TargetEvent(void* userData, Object* object, int32_t kind);

    Animator* m_Target = nullptr;   // null until set; released when the animator is destroyed
};
