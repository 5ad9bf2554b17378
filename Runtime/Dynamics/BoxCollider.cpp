/*
 * Defines the type record of BoxCollider and registers it as a concrete class.
 */
#include "Runtime/Dynamics/BoxCollider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord BoxCollider::s_TypeRecord {};

void RegisterBoxColliderType()
{
    RegisterObjectClass<BoxCollider>({ "BoxCollider", "", "Physics", 65, kConcreteClass });
}
