#pragma once
// A texture of six square faces.
#include "managed/engine-api/textures/Texture.h"

namespace VorelEngine
{
struct Cubemap : Texture
{
    // An unsupported format is logged and leaves the wrapper without engine texture.
    void ctor(int32_t width, Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::TextureCreationFlags flags);
    // The linear graphics format of the legacy one; the mip-chain wish is the whole flag value.
    void ctor(int32_t width, TextureFormat textureFormat, bool mipChain, void* nativeTexture);
    void ctor(int32_t width, TextureFormat textureFormat, bool mipChain) { ctor(width, textureFormat, mipChain, nullptr); }
    // Raises VorelException when the engine refuses.
    static void Internal_Create(Cubemap* mono, int32_t width, Experimental::Rendering::GraphicsFormat format,
        Experimental::Rendering::TextureCreationFlags flags, void* nativeTexture);
};
}
