#pragma once

#include "Runtime/Animation/RuntimeAnimatorController.h"

// State machines, parameters and layers of an animator.
class AnimatorController : public RuntimeAnimatorController
{
    DECLARE_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController)
public:
    explicit AnimatorController(MemLabelId label) : RuntimeAnimatorController(label) {}
};

void RegisterAnimatorControllerType();
