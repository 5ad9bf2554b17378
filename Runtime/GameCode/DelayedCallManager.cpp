#include "Runtime/GameCode/DelayedCallManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord DelayedCallManager::s_TypeRecord {};

void RegisterDelayedCallManagerType()
{
    RegisterObjectClass<DelayedCallManager>({ "DelayedCallManager", "", "Core", 98, kConcreteClass });
}
