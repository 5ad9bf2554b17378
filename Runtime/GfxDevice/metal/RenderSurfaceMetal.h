#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MTLTexture;

enum RenderSurfaceMetalFlags : uint32_t
{
    kSurfaceMetalPlaceholder = 0x40,  // no textures
};

// The Metal form of a render surface: the common record, then its textures. A Metal surface is
// its own resolve surface; the resolve texture lives inside it.
struct RenderSurfaceMetal : RenderSurfaceBase
{
    std::shared_ptr<MTLTexture> texture;        // multisampled when samples > 1
    uint32_t renderFlags = 0;
    std::shared_ptr<MTLTexture> secondTexture;  // colour: the resolve texture; depth: the stencil texture
    void* drawable = nullptr;                   // colour back buffer: the display whose drawable replaces texture on first use
    std::shared_ptr<MTLTexture> depthCompanion;
    std::shared_ptr<MTLTexture> stencilCompanion;
};

// The description the shell gives with a display's surfaces.
struct MetalSurfaceDescription
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    bool backBuffer;
};

// The id naming the texture: the surface's, or a new one when it has none; the texture is
// registered under it. 0 when neither exists.
TextureID RegisterDisplaySurfaceTexture(RenderSurfaceMetal* surface, std::shared_ptr<MTLTexture> texture);
// Fills the surface (a new record when null) for one of the display's textures; flags 0x40 gives
// a placeholder. Samples are clamped to 1..4, and 4 when the device does not support the count.
RenderSurfaceMetal* CreateDisplaySurface(RenderSurfaceMetal* surface, bool colorSurface, int32_t dimension, TextureID texture,
    uint32_t flags, const MetalSurfaceDescription& description);
RenderSurfaceMetal* CreatePlaceholderDisplaySurface(bool colorSurface, const MetalSurfaceDescription& description);
// Forgets the surface's texture id and frees the record made above.
void DestroyDisplaySurfaceMetal(RenderSurfaceMetal* surface);
