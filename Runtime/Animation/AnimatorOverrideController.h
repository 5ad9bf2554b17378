/*
 * Derives an object class from RuntimeAnimatorController that adds no fields of its own, and
 * declares the function that registers it.
 */
#pragma once

#include "Runtime/Animation/RuntimeAnimatorController.h"

// A controller that replaces another controller's clips.
class AnimatorOverrideController : public RuntimeAnimatorController
{
    DECLARE_OBJECT_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
public:
    explicit AnimatorOverrideController(MemLabelId label) : RuntimeAnimatorController(label) {}
};

void RegisterAnimatorOverrideControllerType();
