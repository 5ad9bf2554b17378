/*
 * Registers Motion as an abstract class and unlinks its users before the base class cleans up.
 */
#include "Runtime/Animation/Motion.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"

TypeRecord Motion::s_TypeRecord {};

void Motion::CleanupBeforeDestroy()
{
    m_Users.Clear();
    Super::CleanupBeforeDestroy();
}

void RegisterMotionType()
{
    RegisterObjectClass<Motion>({ "Motion", "", "Animation", 207, kAbstractClass });
}
