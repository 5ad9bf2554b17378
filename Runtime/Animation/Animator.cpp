#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/GenericBindingNames.h"
#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Animator::s_TypeRecord {};

void Animator::InitializeClass()
{
    BuildGenericBindingNames();
}

void Animator::CleanupClass()
{
    DestroyGenericBindingNames();
}

void RegisterAnimatorType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = Animator::InitializeClass;
    callbacks.cleanup = Animator::CleanupClass;
    RegisterObjectClass<Animator>({ "Animator", "", "Animation", 95, kConcreteClass }, callbacks);
}
