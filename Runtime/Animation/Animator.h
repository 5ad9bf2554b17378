#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Containers/DynamicArray.h"

class AnimationPlayableOutput;
class Playable;
class PlayableOutput;

// Plays an animator controller on its game object.
class Animator : public Behaviour
{
    DECLARE_OBJECT_CLASS(Animator, Behaviour)
public:
    explicit Animator(MemLabelId label) : Behaviour(label) {}

    // Stored after the behaviour's fields (version 3): the avatar and controller references, the
    // culling and update modes, then six flags. Data of version 2 or older keeps the update mode
    // in "m_AnimatePhysics" (1 when set, else 0).
    DECLARE_OBJECT_SERIALIZE()

    // Builds and frees the generic binding name table that clips and animators look names up in,
    // and registers the former names of the animation blobs' stored fields.
    static void InitializeClass();
    static void CleanupClass();

    // The outputs this animator evaluates: each is in the list while it has a live source playable
    // and this animator as its target (an output leaves it when the animator is destroyed).
    // Adding twice or removing an absent output does nothing.
    void AddOutput(AnimationPlayableOutput* output);
    void RemoveOutput(AnimationPlayableOutput* output);
    const dynamic_array<AnimationPlayableOutput*>& GetOutputs() const { return m_Outputs; }
    // An output's source was reconnected: the graph below source is checked for a changed
    // topology before the next evaluation.
    void CheckTopologyBelow(Playable* source);
    bool IsTopologyCheckPending() const { return m_TopologyCheckPending; }

    // The director-phase callbacks the outputs register: the prepare half and the write half of
    // the animators' evaluation.
    static void AnimatorPreparePhaseCallback(const dynamic_array<PlayableOutput*>& outputs);
    static void AnimatorWritePhaseCallback(const dynamic_array<PlayableOutput*>& outputs);

    InstanceID m_Avatar = 0;
    InstanceID m_Controller = 0;
    int32_t m_CullingMode = 0;               // 0 always animate, 1 cull updates, 2 cull completely
    int32_t m_UpdateMode = 0;                // 0 normal, 1 physics, 2 unscaled time
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_KeepAnimatorControllerStateOnDisable = false;

private:
    dynamic_array<AnimationPlayableOutput*> m_Outputs { kMemAnimation };
    bool m_TopologyCheckPending = false;
};

void RegisterAnimatorType();
