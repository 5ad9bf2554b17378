/*
 * Creates, registers and releases the Metal textures behind render surfaces, and sets up the
 * surface objects used for the display. CreateColorSurface and CreateDepthSurface first refuse
 * what Metal cannot make, then call BuildTextureDescriptor, which makes the main texture if it is
 * missing and returns the descriptor from which resolve, stencil and companion textures are
 * derived. Textures are entered in TexturesMetal under the surface's id, so that table and the
 * surface both have to be updated on release. Placeholder surfaces have sizes and flags but get no
 * textures here.
 */
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"

#include <algorithm>

#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/MetalFormats.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const MTLDevice* SurfaceDevice()
{
    // The system default device stands in when no Metal device is set, so capabilities can still
    // be asked for. NewTexture below has no such fallback and returns null in that case.
    const MTLDevice* device = GetMetalDevice();
    return device != nullptr ? device : MTLCreateSystemDefaultDevice();
}

// The device that owns Metal surfaces: the real one, also on the render thread, where the current
// device is the threaded client that only the main thread may write to.
GfxDevice* SurfaceOwnerDevice()
{
    if (IsRealGfxDevice())
        return &GetRealGfxDevice();
    return IsGfxDevice() ? &GetGfxDevice() : nullptr;
}

// Limits the request to 1 to 4 and falls back to 4, a count Metal devices support, when the device
// refuses the result. So 0 becomes 1, 8 becomes 4, and 3 becomes 4 on a device without 3 samples.
// With no device to ask, the limited value is used as it is.
int32_t SupportedSampleCount(int32_t samples)
{
    const int32_t clamped = std::clamp(samples, 1, 4);
    const MTLDevice* device = SurfaceDevice();
    return device == nullptr || device->SupportsTextureSampleCount(uint64_t(clamped)) ? clamped : 4;
}

bool MemorylessStorageExists()
{
    return GetGraphicsCaps().SupportsMemorylessSurfaces();
}

// Metal takes neither a cube array surface nor one without a pixel format; such a surface gets no
// textures and its id no entry.
bool RefusedSurface(RenderSurfaceMetal& surface, uint32_t pixelFormat, int32_t format)
{
    if (surface.dimension != 6 && pixelFormat != MTLPixelFormatInvalid)
        return false;
    if (surface.dimension == 6)
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: render surface %u not created: cube arrays are not supported", surface.textureID.m_ID);
    else
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: render surface %u not created: format %d has no Metal pixel format", surface.textureID.m_ID, format);
    // Anything the surface or its id still held from before is dropped, so a refused surface
    // cannot be used through an old texture.
    RenderSurfaceMetal::ReleaseTextures(surface);
    TexturesMetal::DeleteTexture(surface.textureID);
    return true;
}

bool DeviceResolvesDepth()
{
    return GetGraphicsCaps().metal[kMetalCapsDepthResolve];
}

std::shared_ptr<MTLTexture> NewTexture(const MTLTextureDescriptor& descriptor)
{
    MTLDevice* device = GetMetalDevice();
    return device != nullptr ? device->NewTexture(descriptor) : nullptr;
}

void CopyLabel(const std::shared_ptr<MTLTexture>& from, const std::shared_ptr<MTLTexture>& to)
{
    if (from != nullptr && to != nullptr && !from->Label().empty())
        to->SetLabel(from->Label());
}
}

// Does more than describe: it also makes and registers the surface's texture when there is none,
// and turns a 3D depth surface into a 2D one, as Metal has no 3D depth textures. The returned
// descriptor matches what the surface asks for now, even if an existing texture was kept.
MTLTextureDescriptor RenderSurfaceMetal::BuildTextureDescriptor(RenderSurfaceMetal& surface, uint32_t pixelFormat)
{
    if (!surface.colorSurface && surface.dimension == 3)
        surface.dimension = 2;
    // The single sample flag overrides the surface's count, so a surface with 4 samples gets a
    // plain 2D texture while the flag is set.
    const int32_t requestedSamples = (surface.renderFlags & kSurfaceMetalRenderSingleSample) != 0 ? 1 : surface.samples;
    const int32_t dimension = surface.dimension;
    MTLTextureDescriptor descriptor;
    descriptor.textureType = TexturesMetal::TextureTypeForDimension(dimension);
    if (requestedSamples > 1 && dimension == 2)
        descriptor.textureType = MTLTextureType2DMultisample;
    // The surface's depth has two uses: the depth of a volume for dimension 3, the number of
    // layers for 5 and 6. For the other dimensions it is ignored, and values below 1 count as 1.
    descriptor.depth = dimension == 3 ? uint64_t(std::max(surface.depth, 1)) : 1;
    descriptor.arrayLength = dimension == 5 || dimension == 6 ? uint64_t(std::max(surface.depth, 1)) : 1;
    descriptor.width = uint64_t(std::max(surface.width, 0));
    descriptor.height = uint64_t(std::max(surface.height, 0));
    descriptor.pixelFormat = pixelFormat;
    // Depth takes part in the mip count just for volumes; the layers of an array do not shrink
    // from level to level.
    descriptor.mipmapLevelCount = (surface.flags & kSurfaceMetalMipChain) != 0
        ? uint64_t(std::max(1, CalculateMipMapCount3D(surface.width, surface.height, dimension == 3 ? surface.depth : 1)))
        : 1;
    descriptor.sampleCount = uint64_t(SupportedSampleCount(requestedSamples));
    // Only a multisample texture holds more than one sample.
    if (descriptor.textureType != MTLTextureType2DMultisample)
        descriptor.sampleCount = 1;
    descriptor.usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget | ((surface.flags & kSurfaceMetalRandomWrite) != 0 ? uint64_t(MTLTextureUsageShaderWrite) : uint64_t(0));
    // A memoryless request on a device without such storage leaves the descriptor's default
    // storage mode in place.
    if ((surface.flags & kSurfaceMemoryless) != 0 && MemorylessStorageExists())
        descriptor.storageMode = MTLStorageModeMemoryless;
    // A texture the surface already has is kept and not registered again. This lets
    // CreateDepthCompanions call this method just for the descriptor.
    if (surface.texture == nullptr)
    {
        surface.texture = NewTexture(descriptor);
        if (surface.texture != nullptr && surface.textureID.IsValid())
            TexturesMetal::RegisterTexture(surface.textureID, surface.texture);
    }
    return descriptor;
}

// Makes the one-sample 2D texture into which a multisampled one is resolved, and attaches it to
// the surface's id. TextureCopyPair::Find later prefers that texture as the source of a copy.
std::shared_ptr<MTLTexture> RenderSurfaceMetal::MakeResolveTexture(RenderSurfaceMetal& surface, const MTLTextureDescriptor& descriptor)
{
    MTLTextureDescriptor single = descriptor;
    single.sampleCount = 1;
    single.textureType = MTLTextureType2D;
    // Memoryless contents exist just during a render pass, but the resolved image has to be
    // readable after it, so it gets private storage.
    if (single.storageMode == MTLStorageModeMemoryless)
        single.storageMode = MTLStorageModePrivate;
    std::shared_ptr<MTLTexture> resolve = NewTexture(single);
    if (resolve != nullptr && surface.texture != nullptr && !surface.texture->Label().empty())
        resolve->SetLabel(surface.texture->Label() + " resolved");
    if (surface.textureID.IsValid())
        TexturesMetal::SetResolvedTexture(surface.textureID, resolve);
    return resolve;
}

// Returns false when the surface was refused. A placeholder counts as success and is left
// untouched.
bool RenderSurfaceMetal::CreateColorSurface(RenderSurfaceMetal& surface, int32_t renderTextureFormat)
{
    if (IsPlaceholder(surface))
        return true;
    const uint32_t pixelFormat = GetMetalColorSurfaceFormat(renderTextureFormat, (surface.flags & kSurfaceMetalSRGB) != 0);
    // The check is made when a texture still has to be created; a surface that already has one is
    // not refused.
    if (surface.texture == nullptr && RefusedSurface(surface, pixelFormat, renderTextureFormat))
        return false;
    const MTLTextureDescriptor descriptor = BuildTextureDescriptor(surface, pixelFormat);
    // For a color surface the second texture is the resolve target. It is dropped first so that a
    // surface remade with one sample does not keep an old one.
    surface.secondTexture.reset();
    if (surface.samples > 1)
        surface.secondTexture = MakeResolveTexture(surface, descriptor);
    return true;
}

// For a depth surface the second texture holds stencil, and the companions hold the extra depth
// and stencil textures. How the companions are filled depends on the device: as resolve targets
// here if it can resolve depth, otherwise by CreateDepthCompanions.
bool RenderSurfaceMetal::CreateDepthSurface(RenderSurfaceMetal& surface, int32_t depthFormat)
{
    const bool resolveDepth = (surface.flags & kSurfaceMetalNoDepthResolve) == 0;
    // Depth format 0 asks for no depth buffer: nothing to make, nothing to report.
    if (depthFormat == 0)
    {
        ReleaseTextures(surface);
        return true;
    }
    if (!IsPlaceholder(surface))
    {
        if (surface.texture == nullptr && RefusedSurface(surface, GetMetalDepthSurfaceFormat(depthFormat), depthFormat))
            return false;
        const MTLTextureDescriptor descriptor = BuildTextureDescriptor(surface, GetMetalDepthSurfaceFormat(depthFormat));
        surface.secondTexture.reset();
        surface.depthCompanion.reset();
        surface.stencilCompanion.reset();
        // Needs more than one sample, a surface that has not opted out, and a device that can
        // resolve depth. If one is missing, the companions stay empty at this point.
        const bool resolves = surface.samples > 1 && resolveDepth && DeviceResolvesDepth();
        if (resolves)
            surface.depthCompanion = MakeResolveTexture(surface, descriptor);
        // Format 2 comes with stencil, kept in a texture of its own. It copies the depth
        // descriptor and changes just the pixel format, so size and sample count match, as
        // attachments of one pass must.
        if (depthFormat == 2)
        {
            MTLTextureDescriptor stencil = descriptor;
            stencil.pixelFormat = MTLPixelFormatStencil8;
            surface.secondTexture = NewTexture(stencil);
            if (resolves)
                surface.stencilCompanion = MakeResolveTexture(surface, stencil);
        }
    }
    // Cannot run together with the resolve branch above, since the two need opposite answers from
    // DeviceResolvesDepth.
    if (resolveDepth && !DeviceResolvesDepth())
        CreateDepthCompanions(surface, depthFormat);
    return true;
}

void RenderSurfaceMetal::CreateDepthCompanions(RenderSurfaceMetal& surface, int32_t depthFormat)
{
    // Stored before the early return, so the format is recorded even when no companion is made.
    surface.depthFormat = uint32_t(depthFormat);
    if (IsPlaceholder(surface) || (surface.renderFlags & kSurfaceMetalRenderSingleSample) == 0)
        return;
    // BuildTextureDescriptor makes `texture` only when it is missing, so the companions are new.
    const MTLTextureDescriptor descriptor = BuildTextureDescriptor(surface, GetMetalDepthSurfaceFormat(depthFormat));
    // The single sample flag is set at this point, so the descriptor asks for one sample and the
    // companions are ordinary textures of the surface's size.
    surface.depthCompanion = NewTexture(descriptor);
    CopyLabel(surface.texture, surface.depthCompanion);
    if (depthFormat == 2)
    {
        MTLTextureDescriptor stencil = descriptor;
        stencil.pixelFormat = MTLPixelFormatStencil8;
        surface.stencilCompanion = NewTexture(stencil);
        CopyLabel(surface.secondTexture, surface.stencilCompanion);
    }
}

// Takes the id out of the owning device and the texture table, then drops the surface's own
// references. The table entry is also removed when no device exists. The surface object itself is
// not deleted.
void RenderSurfaceMetal::Destroy(RenderSurfaceMetal& surface)
{
    if (surface.textureID.IsValid())
    {
        if (GfxDevice* device = SurfaceOwnerDevice())
            device->DeleteTexture(surface.textureID);
        TexturesMetal::DeleteTexture(surface.textureID);
    }
    ReleaseTextures(surface);
}

void RenderSurfaceMetal::ReleaseTextures(RenderSurfaceMetal& surface)
{
    surface.texture.reset();
    surface.secondTexture.reset();
    // The companions are filled by the depth functions above, so just depth surfaces have them to
    // release.
    if (!surface.colorSurface)
    {
        surface.depthCompanion.reset();
        surface.stencilCompanion.reset();
    }
}

// Resets the render flags of multisampled surfaces that are being unbound, or of all the current
// ones when `all` is set. A surface that had the single sample flag then asks for its full sample
// count the next time a descriptor is built.
void RenderSurfaceMetal::ClearSwitchedRenderFlags(RenderSurfaceBase* const* currentColors, int32_t currentCount, RenderSurfaceBase* currentDepth,
    RenderSurfaceBase* const* newColors, RenderSurfaceBase* newDepth, bool all)
{
    const auto clear = [all](RenderSurfaceBase* current, RenderSurfaceBase* replacement) {
        // Slots are compared one by one, so a surface that moves from color slot 0 to slot 1
        // counts as switched. Surfaces with one sample keep their flags.
        if (current != nullptr && current->samples > 1 && (all || current != replacement))
            static_cast<RenderSurfaceMetal*>(current)->renderFlags = 0;
    };
    // A null newColors means nothing replaces the current colors. Otherwise the array must have at
    // least currentCount entries, because it is read with the same index.
    for (int32_t index = 0; index < currentCount; ++index)
        clear(currentColors[index], newColors != nullptr ? newColors[index] : nullptr);
    clear(currentDepth, newDepth);
}

uint32_t RenderSurfaceMetal::GetColorPixelFormat(const RenderSurfaceMetal* surface)
{
    if (surface == nullptr || IsPlaceholder(*surface) || surface->texture == nullptr)
        return MTLPixelFormatInvalid;
    return surface->texture->PixelFormat();
}

uint32_t RenderSurfaceMetal::GetStencilPixelFormat(const RenderSurfaceMetal* surface)
{
    // Color surfaces are excluded because their second texture is a color resolve target, whose
    // format would be wrong as a stencil format.
    if (surface == nullptr || surface->colorSurface || IsPlaceholder(*surface) || surface->secondTexture == nullptr)
        return MTLPixelFormatInvalid;
    return surface->secondTexture->PixelFormat();
}

// Uses the surface's own id if it has a valid one and otherwise creates one, provided there is a
// texture to register. A new id is returned but not written to the surface, so the caller has to
// keep it. With a valid id, a null texture is passed on to the table too.
TextureID RegisterDisplaySurfaceTexture(RenderSurfaceMetal* surface, std::shared_ptr<MTLTexture> texture)
{
    TextureID id = surface != nullptr ? surface->textureID : TextureID();
    if (!id.IsValid() && texture != nullptr)
        if (GfxDevice* device = SurfaceOwnerDevice())
            id = device->CreateTextureIDAndRegister();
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
    // A placeholder request on an existing surface updates its size, back buffer and flags in
    // place. Its id and texture references are not touched.
    if ((flags & kSurfaceMetalPlaceholder) != 0)
    {
        if (surface == nullptr)
            return CreatePlaceholderDisplaySurface(colorSurface, description);
        surface->width = description.width;
        surface->height = description.height;
        surface->backBuffer = description.backBuffer;
        surface->flags = kSurfaceMetalPlaceholder;
        return surface;
    }
    // The color or depth kind is set just when the object is made; for an existing surface the
    // colorSurface argument has no effect.
    if (surface == nullptr)
    {
        surface = NewObjectWithLabel<RenderSurfaceMetal>(kMemGfxDevice);
        surface->colorSurface = colorSurface;
    }
    surface->textureID = texture;
    surface->flags = flags;
    surface->dimension = dimension;
    surface->width = description.width;
    surface->height = description.height;
    surface->depth = description.depth;
    surface->backBuffer = description.backBuffer;
    // The same condition as in BuildTextureDescriptor, so these actions are set exactly when the
    // texture would be given memoryless storage. In other cases the surface keeps the actions it
    // had.
    if ((flags & kSurfaceMemoryless) != 0 && MemorylessStorageExists())
    {
        surface->loadAction = 2;
        surface->storeAction = 3;
    }
    // Stores the count the device can use and not the one requested, so a request for 8 is kept as
    // 4 and later checks of `samples` agree with the texture.
    surface->samples = SupportedSampleCount(description.samples);
    return surface;
}

// Counterpart of CreateDisplaySurface: removes the table entry while the id can still be read,
// then frees the object under the memory label it was allocated with. A null surface is accepted.
void DestroyDisplaySurfaceMetal(RenderSurfaceMetal* surface)
{
    if (surface == nullptr)
        return;
    TexturesMetal::DeleteTexture(surface->textureID);
    DeleteObjectWithLabel(surface, kMemGfxDevice);
}
