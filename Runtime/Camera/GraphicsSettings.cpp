/*
 * Registers the graphics settings type and, when the light intensity mode changes, walks the
 * existing lights to update their final colours.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Light.h"

TypeRecord GraphicsSettings::s_TypeRecord {};

void RegisterGraphicsSettingsType()
{
    RegisterObjectClass<GraphicsSettings>({ "GraphicsSettings", "", "Core", 30, kConcreteClass });
}

void GraphicsSettings::SetLightsUseLinearIntensity(bool linear)
{
    // An unchanged value returns early and spares the search for lights.
    if (m_LightsUseLinearIntensity == linear)
        return;
    m_LightsUseLinearIntensity = linear;
    dynamic_array<Object*> lights(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Light::s_TypeRecord, lights, false);
    for (Object* light : lights)
        static_cast<Light*>(light)->UpdateFinalColor(linear);
}
