/*
 * Registers the resource manager class as a concrete type, passing kNoVisitClassAttributes along
 * with the usual description.
 */
#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord ResourceManager::s_TypeRecord {};

void RegisterResourceManagerType()
{
    RegisterObjectClass<ResourceManager>({ "ResourceManager", "", "Core", 147, kConcreteClass }, {}, kNoVisitClassAttributes);
}
