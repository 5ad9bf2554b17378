#include "Runtime/Input/TimeManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord TimeManager::s_TypeRecord {};

void RegisterTimeManagerType()
{
    RegisterObjectClass<TimeManager>({ "TimeManager", "", "Core", 5, kConcreteClass });
}
