#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// Base of every texture asset.
class Texture : public NamedObject
{
    DECLARE_OBJECT_CLASS(Texture, NamedObject)
public:
    explicit Texture(MemLabelId label) : NamedObject(label) {}

    // The global texture quality limit: mip levels every texture drops. No effect when unchanged;
    // with reload, loaded textures that can re-upload their data do so under the new limit.
    static void ApplyQualityMipmapLimit(int32_t limit, bool reload);
    static int32_t GetGlobalMipmapLimit();
    // The global anisotropic filtering mode: 0 off, 1 each texture's own setting, 2 forced on.
    // No effect when unchanged.
    static void ApplyQualityAnisotropy(int32_t mode);
    static int32_t GetAnisotropicFilteringMode();
};

void RegisterTextureType();
