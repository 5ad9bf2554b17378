#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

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

    InstanceID m_Avatar = 0;
    InstanceID m_Controller = 0;
    int32_t m_CullingMode = 0;               // 0 always animate, 1 cull updates, 2 cull completely
    int32_t m_UpdateMode = 0;                // 0 normal, 1 physics, 2 unscaled time
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_KeepAnimatorControllerStateOnDisable = false;
};

void RegisterAnimatorType();
