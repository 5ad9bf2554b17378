/*
 * Declares the clip as an object class on Motion, created under a caller-chosen memory label.
 */
#pragma once

#include "Runtime/Animation/Motion.h"

// Animation curves over time.
class AnimationClip : public Motion
{
    DECLARE_OBJECT_CLASS(AnimationClip, Motion)
public:
    explicit AnimationClip(MemLabelId label) : Motion(label) {}
};

void RegisterAnimationClipType();
