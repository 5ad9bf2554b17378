/*
 * Creates, refills and destroys the records that describe a display's colour and depth surfaces. A
 * caller gets a texture id from RegisterDisplaySurfaceTexture and passes it to
 * CreateDisplaySurface, which stores it in the record; DestroyDisplaySurfaceMetal later uses that
 * stored id to forget the texture. Passing an existing record refills it in place, so pointers to
 * it stay valid when the display changes.
 */
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

#include <algorithm>

#include "Platform/Metal/MTLDevice.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

namespace
{
int32_t SupportedSampleCount(int32_t samples)
{
    // A request for 8 becomes 4 and 0 becomes 1. If the device rejects a clamped count of 2, the
    // result is 4; with no device to ask, the clamped count stands.
    const int32_t clamped = std::clamp(samples, 1, 4);
    const MTLDevice* device = MTLCreateSystemDefaultDevice();
    return device == nullptr || device->SupportsTextureSampleCount(uint64_t(clamped)) ? clamped : 4;
}
}

TextureID RegisterDisplaySurfaceTexture(RenderSurfaceMetal* surface, std::shared_ptr<MTLTexture> texture)
{
    TextureID id = surface != nullptr ? surface->textureID : TextureID();
    // A new id is made only when there is a texture to name. It is not written to the surface
    // here, so the caller must keep the returned value.
    if (!id.IsValid() && texture != nullptr)
        id = GetGfxDevice().CreateTextureIDAndRegister();
    // A surface that already has an id is registered again even with a null texture, which
    // replaces what the id named.
    if (id.IsValid())
        TexturesMetal::RegisterTexture(id, std::move(texture));
    return id;
}

RenderSurfaceMetal* CreatePlaceholderDisplaySurface(bool colorSurface, const MetalSurfaceDescription& description)
{
    RenderSurfaceMetal* surface = NewObjectWithLabel<RenderSurfaceMetal>(kMemGfxDevice);
    surface->colorSurface = colorSurface;
    surface->width = description.width;
    surface->height = description.height;
    surface->backBuffer = description.backBuffer;
    surface->flags = kSurfaceMetalPlaceholder;
    return surface;
}

RenderSurfaceMetal* CreateDisplaySurface(RenderSurfaceMetal* surface, bool colorSurface, int32_t dimension, TextureID texture,
    uint32_t flags, const MetalSurfaceDescription& description)
{
    if ((flags & kSurfaceMetalPlaceholder) != 0)
    {
        if (surface == nullptr)
            return CreatePlaceholderDisplaySurface(colorSurface, description);
        // Only these fields change: a reused record keeps its kind, texture id and sample count.
        // Other bits in the flags argument are dropped.
        surface->width = description.width;
        surface->height = description.height;
        surface->backBuffer = description.backBuffer;
        surface->flags = kSurfaceMetalPlaceholder;
        return surface;
    }
    if (surface == nullptr)
    {
        surface = NewObjectWithLabel<RenderSurfaceMetal>(kMemGfxDevice);
        // The kind is set only on a new record; for a reused one the argument has no effect.
        surface->colorSurface = colorSurface;
    }
    surface->textureID = texture;
    surface->flags = flags;
    surface->dimension = dimension;
    surface->width = description.width;
    surface->height = description.height;
    surface->depth = description.depth;
    surface->backBuffer = description.backBuffer;
    surface->samples = SupportedSampleCount(description.samples);
    return surface;
}

void DestroyDisplaySurfaceMetal(RenderSurfaceMetal* surface)
{
    if (surface == nullptr)
        return;
    // The id is read from the record, so this has to come before the record is freed.
    TexturesMetal::DeleteTexture(surface->textureID);
    DeleteObjectWithLabel(surface, kMemGfxDevice);
}
