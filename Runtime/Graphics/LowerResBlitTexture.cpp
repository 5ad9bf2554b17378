#include "Runtime/Graphics/LowerResBlitTexture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord LowerResBlitTexture::s_TypeRecord {};

void RegisterLowerResBlitTextureType()
{
    RegisterObjectClass<LowerResBlitTexture>({ "LowerResBlitTexture", "", "Core", 1480428607, kConcreteClass });
}
