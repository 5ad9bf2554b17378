#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord ResourceManager::s_TypeRecord {};

void RegisterResourceManagerType()
{
    RegisterObjectClass<ResourceManager>({ "ResourceManager", "", "Core", 147, kConcreteClass });
}
