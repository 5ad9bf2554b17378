#include "Runtime/Mono/MonoManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord MonoManager::s_TypeRecord {};

void RegisterMonoManagerType()
{
    RegisterObjectClass<MonoManager>({ "MonoManager", "", "Core", 116, kConcreteClass });
}
