#include "Modules/AI/NavMeshProjectSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord NavMeshProjectSettings::s_TypeRecord {};

void RegisterNavMeshProjectSettingsType()
{
    RegisterObjectClass<NavMeshProjectSettings>({ "NavMeshProjectSettings", "", "AI", 126, kConcreteClass });
}
