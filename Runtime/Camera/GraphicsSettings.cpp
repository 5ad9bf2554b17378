#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord GraphicsSettings::s_TypeRecord {};

void RegisterGraphicsSettingsType()
{
    RegisterObjectClass<GraphicsSettings>({ "GraphicsSettings", "", "Core", 30, kConcreteClass });
}
