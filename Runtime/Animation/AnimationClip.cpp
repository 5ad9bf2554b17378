#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AnimationClip::s_TypeRecord {};

void RegisterAnimationClipType()
{
    RegisterObjectClass<AnimationClip>({ "AnimationClip", "", "Animation", 74, kConcreteClass });
}
