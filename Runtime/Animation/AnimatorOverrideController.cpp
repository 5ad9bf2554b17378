/*
 * Holds the type record of AnimatorOverrideController and registers the class as a concrete type
 * of the object system.
 */
#include "Runtime/Animation/AnimatorOverrideController.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AnimatorOverrideController::s_TypeRecord {};

void RegisterAnimatorOverrideControllerType()
{
    RegisterObjectClass<AnimatorOverrideController>({ "AnimatorOverrideController", "", "Animation", 221, kConcreteClass });
}
