#include "Runtime/Dynamics/PhysicMaterial.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord PhysicMaterial::s_TypeRecord {};

void RegisterPhysicMaterialType()
{
    RegisterObjectClass<PhysicMaterial>({ "PhysicMaterial", "", "Physics", 134, kConcreteClass });
}
