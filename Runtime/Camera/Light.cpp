/*
 * Defines Light's type record and registers Light as a concrete class.
 */
#include "Runtime/Camera/Light.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Light::s_TypeRecord {};

void RegisterLightType()
{
    RegisterObjectClass<Light>({ "Light", "", "Core", 108, kConcreteClass });
}
