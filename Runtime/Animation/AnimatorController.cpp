/*
 * Defines the type record of the animator controller class and registers it as a concrete class.
 */
#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord AnimatorController::s_TypeRecord {};

void RegisterAnimatorControllerType()
{
    RegisterObjectClass<AnimatorController>({ "AnimatorController", "", "Animation", 91, kConcreteClass });
}
