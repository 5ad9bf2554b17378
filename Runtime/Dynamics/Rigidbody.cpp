#include "Runtime/Dynamics/Rigidbody.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Rigidbody::s_TypeRecord {};

void RegisterRigidbodyType()
{
    RegisterObjectClass<Rigidbody>({ "Rigidbody", "", "Physics", 54, kConcreteClass });
}
