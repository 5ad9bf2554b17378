#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord RuntimeInitializeOnLoadManager::s_TypeRecord {};

void RegisterRuntimeInitializeOnLoadManagerType()
{
    RegisterObjectClass<RuntimeInitializeOnLoadManager>({ "RuntimeInitializeOnLoadManager", "", "Core", 300, kConcreteClass });
}
