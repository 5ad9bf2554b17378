/*
 * Defines the hinge joint's type record and registers the class as concrete.
 */
#include "Runtime/Dynamics/HingeJoint.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord HingeJoint::s_TypeRecord {};

void RegisterHingeJointType()
{
    RegisterObjectClass<HingeJoint>({ "HingeJoint", "Vorel", "Physics", 59, kConcreteClass });
}
