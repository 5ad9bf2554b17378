#include "Runtime/Animation/Animator.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Animator::s_TypeRecord {};

void RegisterAnimatorType()
{
    RegisterObjectClass<Animator>({ "Animator", "", "Animation", 95, kConcreteClass });
}
