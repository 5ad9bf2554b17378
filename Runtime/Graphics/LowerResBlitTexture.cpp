/*
 * Defines the type record of LowerResBlitTexture and registers the class as concrete, with no
 * class attributes to visit.
 */
#include "Runtime/Graphics/LowerResBlitTexture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord LowerResBlitTexture::s_TypeRecord {};

void RegisterLowerResBlitTextureType()
{
    RegisterObjectClass<LowerResBlitTexture>({ "LowerResBlitTexture", "", "Core", 1480428607, kConcreteClass }, {}, kNoVisitClassAttributes);
}
