#include "Runtime/Dynamics/PhysicsManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord PhysicsManager::s_TypeRecord {};

void RegisterPhysicsManagerType()
{
    RegisterObjectClass<PhysicsManager>({ "PhysicsManager", "", "Physics", 55, kConcreteClass });
}
