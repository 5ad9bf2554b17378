#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class Cubemap;
class RenderTexture;
class Texture2D;
class Texture2DArray;
class Texture3D;

// The native halves of the managed texture constructors. Each makes the texture, initialises it
// with the texture format that stores the graphics format (an id outside the table stores none,
// so initialisation refuses it with its message), takes the colour-space flag from the graphics
// format's sRGB-ness, binds the managed object (when given) and awakes the texture. A texture
// whose initialisation fails is destroyed and null returned.
namespace RenderTextureScripting
{
// A described, not yet created render texture marked as made by script.
RenderTexture* Create(ScriptingObjectPtr self);
}

namespace Texture2DScripting
{
Texture2D* Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t graphicsFormat, int32_t flags, void* nativeTexture);
}

namespace CubemapScripting
{
Cubemap* Create(ScriptingObjectPtr self, int32_t size, int32_t graphicsFormat, int32_t flags, void* nativeTexture);
}

namespace Texture3DScripting
{
Texture3D* Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t depth, int32_t graphicsFormat, bool mipChain);
}

namespace Texture2DArrayScripting
{
Texture2DArray* Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t slices, int32_t graphicsFormat, bool mipChain);
}

// Registers "VorelEngine.RenderTexture::Internal_Create", the "::Internal_CreateImpl" calls of
// Texture2D, Cubemap, Texture3D and Texture2DArray, the texture and render-texture queries and
// setters, and the graphics-format conversions of GraphicsFormatUtility.
void RegisterTextureScriptingBindings();
