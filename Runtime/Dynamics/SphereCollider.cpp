/*
 * Defines the sphere collider's type record and registers the class as concrete.
 */
#include "Runtime/Dynamics/SphereCollider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord SphereCollider::s_TypeRecord {};

void RegisterSphereColliderType()
{
    RegisterObjectClass<SphereCollider>({ "SphereCollider", "", "Physics", 135, kConcreteClass });
}
