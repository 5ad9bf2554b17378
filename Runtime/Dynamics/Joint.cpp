/*
 * Defines the joint base's type record and registers it as abstract.
 */
#include "Runtime/Dynamics/Joint.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Joint::s_TypeRecord {};

void RegisterJointType()
{
    RegisterObjectClass<Joint>({ "Joint", "Vorel", "Physics", 57, kAbstractClass });
}
