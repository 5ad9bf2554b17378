/*
 * Defines the type record of LightProbes and registers it as a concrete class.
 */
#include "Runtime/Camera/LightProbes.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord LightProbes::s_TypeRecord {};

void RegisterLightProbesType()
{
    RegisterObjectClass<LightProbes>({ "LightProbes", "", "Core", 258, kConcreteClass });
}
