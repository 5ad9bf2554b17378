/*
 * Defines the type record of ReflectionProbe and registers it as a concrete Core class.
 */
#include "Runtime/Camera/ReflectionProbe.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord ReflectionProbe::s_TypeRecord {};

void RegisterReflectionProbeType()
{
    RegisterObjectClass<ReflectionProbe>({ "ReflectionProbe", "", "Core", 215, kConcreteClass });
}
