#include "Runtime/Graphics/Texture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord Texture::s_TypeRecord {};

void RegisterTextureType()
{
    RegisterObjectClass<Texture>({ "Texture", "", "Core", 27, kAbstractClass }, {}, kNoVisitClassAttributes);
}
