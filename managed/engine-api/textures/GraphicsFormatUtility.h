#pragma once
// Conversions between the legacy texture formats, the engine's graphics formats and the
// render-texture formats.
#include "managed/engine-api/textures/Texture.h"

namespace VorelEngine
{
enum RenderTextureFormat : int32_t
{
    RenderTextureFormat_Default = 7,
};
}

namespace VorelEngine::Experimental::Rendering
{
struct GraphicsFormatUtility : OrvaneObject
{
    // The sRGB variant when asked and there is one, else the linear format.
    static GraphicsFormat GetGraphicsFormat(TextureFormat format, bool isSRGB) { return GetGraphicsFormat_Native_TextureFormat(format, isSRGB); }
    static GraphicsFormat GetGraphicsFormat_Native_TextureFormat(TextureFormat format, bool isSRGB);
    static bool IsSRGBFormat(GraphicsFormat format);
    static RenderTextureFormat GetRenderTextureFormat(GraphicsFormat format);
    // No format is crunch-compressed on this player.
    static bool IsCrunchFormat(TextureFormat) { return false; }
};
}
