/*
 * Defines the class's type record and enters the class with the object-class registry.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord TagManager::s_TypeRecord {};

void RegisterTagManagerType()
{
    RegisterObjectClass<TagManager>({ "TagManager", "", "Core", 78, kConcreteClass });
}
