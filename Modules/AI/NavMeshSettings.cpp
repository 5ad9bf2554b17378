#include "Modules/AI/NavMeshSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord NavMeshSettings::s_TypeRecord {};

void RegisterNavMeshSettingsType()
{
    RegisterObjectClass<NavMeshSettings>({ "NavMeshSettings", "", "AI", 196, kConcreteClass });
}
