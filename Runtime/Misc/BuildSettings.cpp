/*
 * Defines the type record of BuildSettings and registers it as a concrete class.
 */
#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord BuildSettings::s_TypeRecord {};

void RegisterBuildSettingsType()
{
    RegisterObjectClass<BuildSettings>({ "BuildSettings", "", "Core", 141, kConcreteClass });
}
