#pragma once
// A volume texture.
#include "managed/engine-api/textures/Texture.h"

namespace VorelEngine
{
struct Texture3D : Texture
{
    // An unsupported format is logged and leaves the wrapper without engine texture.
    void ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::TextureCreationFlags flags);
    // Always the linear graphics format of the legacy one.
    void ctor(int32_t width, int32_t height, int32_t depth, TextureFormat textureFormat, bool mipChain);
    // Raises VorelException when the engine refuses.
    static void Internal_Create(Texture3D* mono, int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
        Experimental::Rendering::TextureCreationFlags flags);
};
}
