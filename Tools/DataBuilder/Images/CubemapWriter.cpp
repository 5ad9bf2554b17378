/*
 * Checks a cube map description, creates the object, copies the six faces into its texture data
 * and has the smaller levels built from them. The caller destroys the returned object; after a
 * failure none is left behind.
 */
#include "Tools/DataBuilder/Images/CubemapWriter.h"

#include <cstring>

#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"

namespace
{
bool FacesAreWholeLevels(const CubemapDescription& description)
{
    if (description.width < 1 || !IsValidTextureFormat(description.format) || IsCompressedTextureFormat(description.format))
        return false;
    // An exact match keeps the later copy inside each face's level 0: 4 x 4 RGBA32 needs 64 bytes.
    const uint64_t levelSize = CalculateImageSize(description.width, description.width, description.format);
    for (const std::vector<uint8_t>& face : description.faces)
    {
        if (face.size() != levelSize)
            return false;
    }
    return true;
}
}

Cubemap* CreateCubemap(const CubemapDescription& description)
{
    if (!FacesAreWholeLevels(description))
        return nullptr;
    Cubemap* cubemap = static_cast<Cubemap*>(Object::Produce(&Cubemap::s_TypeRecord, &Cubemap::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (cubemap == nullptr)
        return nullptr;
    cubemap->Reset();
    if (!cubemap->InitTexture(description.width, description.width, description.format, description.mipChain ? Texture2D::kMipmapMask : 0))
    {
        Object::DestroySingleObject(cubemap);
        return nullptr;
    }
    cubemap->SetName(description.name.c_str());
    cubemap->UnshareTextureData();
    SharedTextureData& data = *cubemap->GetSharedTextureData();
    // imageSize spans one face with all its levels. At 4 x 4 RGBA32 with mips it is 64 + 16 + 4 =
    // 84, so face 2 starts at 168.
    for (int32_t face = 0; face < 6; ++face)
        memcpy(data.pixels.data() + uint64_t(face) * data.imageSize, description.faces[face].data(), description.faces[face].size());
    // Has to follow the copies, as the smaller levels are computed from level 0.
    cubemap->RebuildMipMap();
    cubemap->SetIsReadable(description.readable);
    return cubemap;
}
