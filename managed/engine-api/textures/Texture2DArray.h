#pragma once
// A stack of equally sized two-dimensional slices.
#include "managed/engine-api/textures/Texture.h"

namespace VorelEngine
{
struct Texture2DArray : Texture
{
    // An unsupported format is logged and leaves the wrapper without engine texture.
    void ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::TextureCreationFlags flags);
    void ctor(int32_t width, int32_t height, int32_t depth, TextureFormat textureFormat, bool mipChain, bool linear);
    void ctor(int32_t width, int32_t height, int32_t depth, TextureFormat textureFormat, bool mipChain) { ctor(width, height, depth, textureFormat, mipChain, false); }
    // Raises VorelException when the engine refuses.
    static void Internal_Create(Texture2DArray* mono, int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
        Experimental::Rendering::TextureCreationFlags flags);
};
}
