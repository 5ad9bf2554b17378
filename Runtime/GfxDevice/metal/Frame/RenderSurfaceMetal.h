#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MTLTexture;

enum RenderSurfaceMetalFlags : uint32_t
{
    kSurfaceMetalMipChain = 0x2,
    kSurfaceMetalSRGB = 0x4,
    kSurfaceMetalRandomWrite = 0x10,
    kSurfaceMetalPlaceholder = 0x40,  // no textures
    kSurfaceMetalAutoMips = 0x80,     // mips generated after each pass
    kSurfaceMetalNoDepthResolve = 0x4000,
};

// renderFlags: the surface is used single-sampled for now.
enum { kSurfaceMetalRenderSingleSample = 0x4 };

struct MTLTextureDescriptor;

// The Metal form of a render surface: the common record, then its textures. A Metal surface is
// its own resolve surface; the resolve texture lives inside it.
struct RenderSurfaceMetal : RenderSurfaceBase
{
    std::shared_ptr<MTLTexture> texture;        // multisampled when samples > 1
    uint32_t renderFlags = 0;
    std::shared_ptr<MTLTexture> secondTexture;  // colour: the resolve texture; depth: the stencil texture
    void* drawable = nullptr;                   // colour back buffer: the display whose drawable replaces texture on first use
    uint32_t depthFormat = 0;                   // depth: the format last given to CreateDepthCompanions
    std::shared_ptr<MTLTexture> depthCompanion;   // depth: resolve texture, or single-sample companion
    std::shared_ptr<MTLTexture> stencilCompanion; // depth: stencil resolve, or single-sample companion

    // Makes the colour texture (kept when the display set it) and, multisampled, its resolve
    // texture. Placeholders get nothing. A texture Metal does not make stays null. False, with an
    // error and nothing made, for a cube array or a format without a Metal pixel format.
    static bool CreateColorSurface(RenderSurfaceMetal& surface, int32_t renderTextureFormat);
    // Makes the depth texture, the stencil texture of depth format 2 and their resolve textures
    // or single-sample companions; depth format 0 makes nothing. False as for colour.
    static bool CreateDepthSurface(RenderSurfaceMetal& surface, int32_t depthFormat);
    static void CreateDepthCompanions(RenderSurfaceMetal& surface, int32_t depthFormat);
    // The surface's descriptor for the pixel format; makes and registers `texture` when missing.
    static MTLTextureDescriptor BuildTextureDescriptor(RenderSurfaceMetal& surface, uint32_t pixelFormat);
    // A single-sample, never memoryless copy of the descriptor, labelled after `texture` and set as
    // the id's resolve texture.
    static std::shared_ptr<MTLTexture> MakeResolveTexture(RenderSurfaceMetal& surface, const MTLTextureDescriptor& descriptor);
    // Forgets the texture id and releases the textures.
    static void Destroy(RenderSurfaceMetal& surface);
    static void ReleaseTextures(RenderSurfaceMetal& surface);
    static void SetRenderFlags(RenderSurfaceMetal& surface, uint32_t flags) { surface.renderFlags = flags; }
    // Multisampled targets that stop being targets (all of them with `all`) lose their renderFlags.
    static void ClearSwitchedRenderFlags(RenderSurfaceBase* const* currentColors, int32_t currentCount, RenderSurfaceBase* currentDepth,
        RenderSurfaceBase* const* newColors, RenderSurfaceBase* newDepth, bool all);
    // 0 without a surface, for a placeholder or without a texture.
    static uint32_t GetColorPixelFormat(const RenderSurfaceMetal* surface);
    static uint32_t GetStencilPixelFormat(const RenderSurfaceMetal* surface);
    static bool IsPlaceholder(const RenderSurfaceMetal& surface) { return (surface.flags & kSurfaceMetalPlaceholder) != 0; }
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
