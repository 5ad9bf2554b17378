/*
 * Registers the preload list's class with the object system as a concrete type.
 */
#include "Runtime/Misc/PreloadData.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord PreloadData::s_TypeRecord {};

void RegisterPreloadDataType()
{
    RegisterObjectClass<PreloadData>({ "PreloadData", "", "Core", 150, kConcreteClass });
}
