#include "Runtime/Animation/Motion.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Motion::s_TypeRecord {};

void RegisterMotionType()
{
    RegisterObjectClass<Motion>({ "Motion", "", "Animation", 207, kAbstractClass });
}
