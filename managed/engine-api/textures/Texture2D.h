#pragma once
// A two-dimensional texture made by script or loaded with its asset.
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/textures/Texture.h"

namespace VorelEngine
{
struct Texture2D : Texture
{
    // RGBA32 with a mip chain, sRGB, no native texture.
    void ctor(int32_t width, int32_t height) { ctor(width, height, TextureFormat_RGBA32, true, false, nullptr); }
    // The format is not validated here; a refused creation raises VorelException.
    void ctor(int32_t width, int32_t height, TextureFormat textureFormat, bool mipChain, bool linear, void* nativeTexture);
    static bool Internal_CreateImpl(Texture2D* mono, int32_t width, int32_t height, Experimental::Rendering::GraphicsFormat format,
        Experimental::Rendering::TextureCreationFlags flags, void* nativeTexture);

    static Texture2D* get_whiteTexture();
    bool IsReadable();
    // The non-readable VorelException for a texture whose pixels scripts cannot read.
    Color GetPixelBilinear(float u, float v);
    Color GetPixelBilinearImpl(int32_t image, float u, float v);
};
}
