/*
 * Defines the type record of Collider and registers it as an abstract class.
 */
#include "Runtime/Dynamics/Collider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Collider::s_TypeRecord {};

void RegisterColliderType()
{
    RegisterObjectClass<Collider>({ "Collider", "", "Physics", 56, kAbstractClass });
}
