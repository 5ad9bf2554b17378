/*
 * Keeps the mipmap limit and the anisotropic filtering mode as file-local integers shared by the
 * whole process, which static setters overwrite and getters read back, and registers Texture as
 * abstract, so that only derived classes are produced as objects.
 */
#include "Runtime/Graphics/Texture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord Texture::s_TypeRecord {};

namespace
{
int32_t g_GlobalMipmapLimit = 0;
int32_t g_AnisotropicFilteringMode = 1;
}

void Texture::ApplyQualityMipmapLimit(int32_t limit, bool)
{
    // No texture keeps uploadable data yet, so there is nothing to reload.
    g_GlobalMipmapLimit = limit;
}

int32_t Texture::GetGlobalMipmapLimit()
{
    return g_GlobalMipmapLimit;
}

void Texture::ApplyQualityAnisotropy(int32_t mode)
{
    g_AnisotropicFilteringMode = mode;
}

int32_t Texture::GetAnisotropicFilteringMode()
{
    return g_AnisotropicFilteringMode;
}

void RegisterTextureType()
{
    RegisterObjectClass<Texture>({ "Texture", "", "Core", 27, kAbstractClass }, {}, kNoVisitClassAttributes);
}
