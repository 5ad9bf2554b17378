#include "Runtime/Camera/RenderSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord RenderSettings::s_TypeRecord {};

void RegisterRenderSettingsType()
{
    RegisterObjectClass<RenderSettings>({ "RenderSettings", "", "Core", 104, kConcreteClass });
}
