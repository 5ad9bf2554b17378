#include "Runtime/Graphics/CubemapTexture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord Cubemap::s_TypeRecord {};

void RegisterCubemapType()
{
    RegisterObjectClass<Cubemap>({ "Cubemap", "", "Core", 89, kConcreteClass }, {}, kNoVisitClassAttributes);
}
