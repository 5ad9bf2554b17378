/*
 * Defines the type record of LightmapSettings and registers it as a concrete Core class.
 */
#include "Runtime/Camera/LightmapSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord LightmapSettings::s_TypeRecord {};

void RegisterLightmapSettingsType()
{
    RegisterObjectClass<LightmapSettings>({ "LightmapSettings", "", "Core", 157, kConcreteClass });
}
