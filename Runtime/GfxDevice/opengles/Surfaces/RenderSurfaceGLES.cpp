/*
 * Makes, shares, wraps and releases the GL storage behind render surfaces, copies between surfaces
 * and into memory, and uploads texture data. A surface reaches its GL texture through the record
 * of its texture id, while renderbuffers are named in the surface itself. A counter shared by
 * surfaces over the same GL objects decides which of them deletes those objects, so storage or
 * wrapping has to come before sharing. Sparse textures add a registry by texture id, filled on
 * creation and read by tile updates.
 */
#include "Runtime/GfxDevice/opengles/Surfaces/RenderSurfaceGLES.h"

#include <algorithm>
#include <map>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
typedef void (*TexParameterivProc)(GLenum, GLenum, const GLint*);

// The count starts at 1 for the surface asking for it. It is built in place in labelled memory, so
// it must end through FreeSharedCount, not delete.
std::atomic<int32_t>* NewSharedCount()
{
    void* memory = AllocateWithLabel(sizeof(std::atomic<int32_t>), 16, kMemGfxDevice, kAllocateOptionNone, "", __LINE__);
    return new (memory) std::atomic<int32_t>(1);
}

void FreeSharedCount(std::atomic<int32_t>* count)
{
    count->~atomic();
    FreeWithLabel(count, kMemGfxDevice);
}

bool IsDepthOrStencilFormat(int32_t format)
{
    return IsDepthFormat(format) || IsStencilFormat(format);
}

// Whether every colour and alpha component of the destination has one in the source.
bool ComponentsCover(int32_t source, int32_t destination)
{
    const GraphicsFormatDesc& from = GetGraphicsFormatDesc(source);
    const GraphicsFormatDesc& to = GetGraphicsFormatDesc(destination);
    return from.colorComponents >= to.colorComponents && from.alphaComponents >= to.alphaComponents;
}

int32_t ComponentCount(int32_t format)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    return desc.colorComponents + desc.alphaComponents;
}

// Bytes of one level of an image, whole blocks for compressed formats.
uint64_t LevelSize(int32_t format, int32_t width, int32_t height, int32_t depth)
{
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    // Rounding up keeps partial blocks: with 4 x 4 blocks a 10 x 6 level takes (10 + 3) / 4 = 3 by
    // (6 + 3) / 4 = 2, so 6 blocks. The 64-bit operands keep big levels from overflowing.
    const uint64_t blocksX = (uint64_t(width) + desc.blockWidth - 1) / std::max<uint32_t>(desc.blockWidth, 1);
    const uint64_t blocksY = (uint64_t(height) + desc.blockHeight - 1) / std::max<uint32_t>(desc.blockHeight, 1);
    return blocksX * blocksY * uint64_t(depth) * desc.blockSize;
}

// Reads dimension, flags and sample count, so these must be final before the call. A 2D surface
// becomes multisampled through its flag alone, whatever its sample count; an array also does when
// it has several samples and the caps lack multiview with MSAA.
GLenum SurfaceTarget(const RenderSurfaceGLES& surface)
{
    const bool multisampledTexture = (surface.flags & kSurfaceGLESMultisampledTexture) != 0;
    const bool arrayWithoutMultiviewMSAA = surface.dimension == 5 && surface.samples > 1 && !GetGraphicsCaps().hasMultiviewWithMSAA;
    if (surface.dimension == 2 && multisampledTexture)
        return GL_TEXTURE_2D_MULTISAMPLE;
    if (surface.dimension == 5 && (multisampledTexture || arrayWithoutMultiviewMSAA))
        return GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    return GetGLTextureTarget(surface.dimension);
}

// The caps' limit wins when set; otherwise GL is asked, and below level 2 the answer is 1 without
// a query. The result is never under 1, as std::clamp needs an upper bound not below its lower
// one.
int32_t MaxSamples(GLApiLayer& layer)
{
    const int32_t fromCaps = GetGraphicsCaps().gles.maxSamples;
    const int32_t samples = fromCaps > 0 ? fromCaps : layer.GetLevel() >= 2 ? layer.GetInteger(GL_MAX_SAMPLES) : 1;
    return std::max(samples, 1);
}

// The texture record a surface is made over: found or made, with a GL name and the surface's target.
GLTextureRecord* PrepareTextureRecord(GLApiLayer& layer, RenderSurfaceGLES& surface, int32_t format)
{
    GLTextureRecord* record = GetOrCreateGLTextureRecord(surface.textureID);
    if (record == nullptr)
        return nullptr;
    if (record->name == 0)
        record->name = layer.GenTexture();
    record->target = SurfaceTarget(surface);
    record->format = format;
    return record;
}

// Linear filtering without mips and clamped coordinates, leaving the compare mode as it is.
void ApplyRenderTextureSampling(GLApiLayer& layer, GLenum target)
{
    const GLEntryPoints& gl = layer.gl;
    CallGL<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_MIN_FILTER), GLint(GL_LINEAR));
    CallGL<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_MAG_FILTER), GLint(GL_LINEAR));
    CallGL<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_WRAP_S), GLint(GL_CLAMP_TO_EDGE));
    CallGL<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_WRAP_T), GLint(GL_CLAMP_TO_EDGE));
    if (layer.GetLevel() >= 2)
        CallGL<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_WRAP_R), GLint(GL_CLAMP_TO_EDGE));
    if (layer.GetFeatures().maxAnisotropy > 1)
        CallGL<TexParameteriProc>(gl.glTexParameteri, target, GLenum(GL_TEXTURE_MAX_ANISOTROPY_EXT), 1);
}

// Builds texture storage when the surface has a texture id and no colour renderbuffer, and
// renderbuffers otherwise; a placeholder takes the renderbuffer path even with an id. The caller
// sets size, dimension and flags beforehand, while format, count and the final sample number are
// set here.
bool CreateSurfaceStorage(GLApiLayer& layer, RenderSurfaceGLES& surface, int32_t format, bool depthStorage)
{
    surface.format = format;
    surface.sharedCount = NewSharedCount();
    // Clamped before the record is prepared, because the texture target depends on it. A request
    // for 8 samples under a limit of 4 becomes 4.
    surface.samples = std::clamp(surface.samples, 1, MaxSamples(layer));

    GLTextureRecord* record = nullptr;
    if (surface.textureID.IsValid() && surface.colorRenderbuffer == 0)
        record = PrepareTextureRecord(layer, surface, format);

    const bool placeholder = (surface.flags & kSurfaceGLESPlaceholder) != 0;
    if (!placeholder && record != nullptr)
    {
        // The texture has to be bound for the sampling and compare parameters below, which GL
        // applies to the bound texture.
        layer.BindTextureToUnit(0, record->name, record->target);
        record->internalFormat = layer.GetTranslation().GetFormatDesc(format).internalFormat;
        const bool mipmapped = (surface.flags & kSurfaceGLESMipmapped) != 0;
        // Depth counts only for 3D textures, as array layers do not shrink with the mips. For a
        // 256 x 64 2D surface the largest side is 256, FloorLog2 gives 8, and 9 levels are asked
        // for.
        const int32_t largest = std::max({surface.width, surface.height, surface.dimension == 3 ? surface.depth : 1});
        const int32_t layers = surface.dimension == 4 ? 6 : surface.depth;
        record->mipCount = layer.AllocateTexture(record->name, record->target, format, mipmapped ? FloorLog2(uint32_t(largest)) + 1 : 1,
            surface.samples, surface.width, surface.height, surface.depth);
        record->width = surface.width;
        record->height = surface.height;
        record->layers = layers;
        // Multisample targets reject filter and wrap parameters, so they are left out here.
        if (surface.dimension == 2 && record->target == GL_TEXTURE_2D)
            ApplyRenderTextureSampling(layer, record->target);
    }

    const bool usableTexture = !placeholder && record != nullptr && record->name != 0;
    if (!usableTexture)
    {
        if (surface.colorRenderbuffer == 0)
            surface.colorRenderbuffer = layer.CreateRenderbuffer(surface.samples, format, surface.width, surface.height);
        // Without packed depth-stencil support, stencil needs a renderbuffer of its own. It gets
        // the same sample count, since the attachments of one framebuffer must agree on it.
        const bool packedDepthStencil = layer.GetLevel() >= 2 || layer.HasGLExtension("GL_OES_packed_depth_stencil");
        if (!packedDepthStencil && IsDepthOrStencilFormat(format) && surface.stencilRenderbuffer == 0)
            surface.stencilRenderbuffer = layer.CreateRenderbuffer(surface.samples, 95, surface.width, surface.height);
    }

    // With compare mode on, a shadow sampler returns the test of reference <= stored depth instead
    // of the depth. Multisample textures have no such sampler state.
    if (depthStorage && record != nullptr && (surface.flags & kSurfaceGLESShadowCompare) != 0 && surface.samples < 2)
    {
        CallGL<TexParameteriProc>(layer.gl.glTexParameteri, record->target, GLenum(GL_TEXTURE_COMPARE_MODE), GLint(GL_COMPARE_REF_TO_TEXTURE));
        CallGL<TexParameteriProc>(layer.gl.glTexParameteri, record->target, GLenum(GL_TEXTURE_COMPARE_FUNC), GLint(GL_LEQUAL));
    }
    return usableTexture || surface.colorRenderbuffer != 0;
}

// What a tile update needs to turn tile coordinates into texels, copied at creation and kept until
// the id is forgotten or made sparse anew.
struct SparseTexture
{
    // The number of the texture id, equal to the registry key; not a GL name.
    uint32_t texture;
    int32_t width;
    int32_t height;
    int32_t tileWidth;
    int32_t tileHeight;
    int32_t residentLevels;    // mip levels below the tail, committed tile by tile
    int32_t format;
};
typedef std::map<uint32_t, SparseTexture, std::less<uint32_t>, stl_allocator<std::pair<const uint32_t, SparseTexture>, kMemGfxDevice> > SparseRegistry;
SparseRegistry* gSparseTextures = nullptr;

// Makes the registry on first use. Code that only looks up or erases tests the pointer instead, so
// it does not create an empty one.
SparseRegistry& GetSparseRegistry()
{
    if (gSparseTextures == nullptr)
        gSparseTextures = NewObjectWithLabel<SparseRegistry>(kMemGfxDevice);
    return *gSparseTextures;
}

TextureID NewTextureID()
{
    if (!IsGfxDevice())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "OpenGL: no graphics device to register a texture id with");
        return TextureID();
    }
    return GetGfxDevice().CreateTextureIDAndRegister();
}
}

bool CreateColorSurfaceStorageGLES(GLApiLayer& layer, RenderSurfaceGLES& surface, int32_t format)
{
    return CreateSurfaceStorage(layer, surface, format, false);
}

// Differs from colour storage only in honouring the shadow-compare flag.
bool CreateDepthSurfaceStorageGLES(GLApiLayer& layer, RenderSurfaceGLES& surface, int32_t format)
{
    return CreateSurfaceStorage(layer, surface, format, true);
}

// Drops this surface's share. While other holders remain, only this id's record goes, as the GL
// objects are still in use; the last holder deletes them. A surface without a count is treated as
// the last holder.
void ReleaseRenderSurfaceGLES(GLApiLayer& layer, RenderSurfaceGLES& surface)
{
    std::atomic<int32_t>* count = surface.sharedCount;
    surface.sharedCount = nullptr;
    // fetch_sub returns the value before the subtraction: with two holders it gives 2 and the
    // objects stay, with one it gives 1 and they are deleted.
    if (count != nullptr && count->fetch_sub(1) > 1)
    {
        FreeGLTextureRecord(surface.textureID);
        return;
    }
    if (count != nullptr)
        FreeSharedCount(count);
    if (surface.textureID.IsValid())
        DeleteGLTexture(layer, surface.textureID);
    layer.DeleteRenderbuffer(surface.colorRenderbuffer);
    layer.DeleteRenderbuffer(surface.stencilRenderbuffer);
    surface.colorRenderbuffer = 0;
    surface.stencilRenderbuffer = 0;
}

// Adds a holder and, for a valid id, stores a copy of the texture record there, so both ids lead
// to the same GL name. Each share has to be matched by one release or destroy through the same
// counter, or the GL objects are never deleted.
void ShareRenderSurfaceGLES(RenderSurfaceGLES& surface, TextureID texture)
{
    // Every surface with storage or wrapped objects has its count; one without has nothing to
    // share, and a count made here would be known only to the sharer and never freed.
    if (surface.sharedCount != nullptr)
        surface.sharedCount->fetch_add(1);
    if (!texture.IsValid())
        return;
    if (const GLTextureRecord* record = GetGLTextureRecord(surface.textureID))
        StoreGLTextureRecordCopy(texture, GLTextureRecord(*record));
}

// Describes a GL name under the surface's id when that is valid, and registers a new id only for a
// non-zero name. If no valid id results, it is returned as it is and nothing is stored. Without a
// surface the record says 1 x 1 in format 8.
TextureID TextureIdForGLName(RenderSurfaceGLES* surface, GLuint name)
{
    TextureID texture = surface != nullptr ? surface->textureID : TextureID();
    if (!texture.IsValid() && name != 0)
        texture = NewTextureID();
    GLTextureRecord* record = GetOrCreateGLTextureRecord(texture);
    if (record == nullptr)
        return texture;
    record->name = name;
    record->target = GL_TEXTURE_2D;
    record->format = surface != nullptr ? surface->format : 8;
    record->width = surface != nullptr ? surface->width : 1;
    record->height = surface != nullptr ? surface->height : 1;
    return texture;
}

// Fills in a surface over GL objects that already exist and allocates no GL storage. A null
// surface gets a new object, to be freed with DestroyRenderSurfaceRecordGLES; a given one is
// refilled in place and keeps its count.
RenderSurfaceGLES* WrapRenderSurfaceGLES(RenderSurfaceGLES* surface, bool colorSurface, int32_t dimension, TextureID texture,
    GLuint colorRenderbuffer, int32_t format, uint32_t flags, const GLSurfaceSize& size)
{
    if (surface == nullptr)
        surface = NewObjectWithLabel<RenderSurfaceGLES>(kMemGfxDevice);
    surface->colorSurface = colorSurface;
    surface->width = size.width;
    surface->height = size.height;
    surface->backBuffer = true;
    if (surface->sharedCount == nullptr)
        surface->sharedCount = NewSharedCount();
    if ((flags & kSurfaceGLESPlaceholder) != 0)
    {
        // A placeholder ignores the texture id, renderbuffer, format and samples in the arguments.
        surface->flags = kSurfaceGLESPlaceholder;
        return surface;
    }

    surface->textureID = texture;
    surface->flags = flags;
    surface->dimension = dimension;
    if ((flags & kSurfaceGLESSharedParameter) != 0 && GetGraphicsCaps().SupportsMemorylessSurfaces())
        surface->glParameter = 770;
    const int32_t maxSamples = std::max(GetGraphicsCaps().gles.maxSamples, 1);
    surface->samples = std::clamp(size.samples, 1, maxSamples);
    surface->colorRenderbuffer = colorRenderbuffer;
    surface->format = format;
    if (!texture.IsValid())
        return surface;
    if (GLTextureRecord* record = GetOrCreateGLTextureRecord(texture))
    {
        // Flags, dimension and samples are set above because the target is derived from them. The
        // record's GL name is left as it is.
        record->target = SurfaceTarget(*surface);
        record->format = format;
        record->width = size.width;
        record->height = size.height;
    }
    return surface;
}

RenderSurfaceGLES* CreatePlaceholderSurfaceGLES(bool colorSurface, const GLSurfaceSize& size)
{
    return WrapRenderSurfaceGLES(nullptr, colorSurface, 2, TextureID(), 0, 0, kSurfaceGLESPlaceholder, size);
}

// Frees the surface object and its share of the count, but no GL objects. ReleaseRenderSurfaceGLES
// nulls the count pointer, so calling it first does not drop the share twice.
void DestroyRenderSurfaceRecordGLES(RenderSurfaceGLES* surface)
{
    if (surface == nullptr)
        return;
    if (surface->sharedCount != nullptr && surface->sharedCount->fetch_sub(1) == 1)
        FreeSharedCount(surface->sharedCount);
    DeleteObjectWithLabel(surface, kMemGfxDevice);
}

// Resolves a multisampled source into the destination, slice by slice when that is layered.
// Nothing is done without multisampled targets, or where rendering to a multisampled texture
// resolves by itself.
void ResolveColorSurfaceGLES(GLFramebufferSet& set, RenderSurfaceGLES& destination, RenderSurfaceGLES& source)
{
    const GLFramebufferFeatures& features = set.GetFeatures();
    if (!features.hasMultisampledRenderTargets || features.hasMultisampledRenderToTexture)
        return;
    GLApiLayer& layer = set.GetLayer();

    // Read from the attachment the source has in the current target, else from its own framebuffer.
    const GLRenderTargetSet& current = set.GetCurrentTargets();
    GLContextObject readFramebuffer = {0, kGLNoContext};
    int32_t readBuffer = 3;
    for (uint32_t index = 0; index < current.colorCount && index < kMaxColorRenderTargets; ++index)
    {
        const RenderSurfaceGLES* attached = current.color[index];
        if (attached == nullptr)
            continue;
        // Texture ids are compared only when the source has no renderbuffer, and unset names are
        // excluded, so two surfaces without objects never match.
        const bool sameRenderbuffer = source.colorRenderbuffer != 0 && attached->colorRenderbuffer == source.colorRenderbuffer;
        const bool sameTexture = source.colorRenderbuffer == 0 && source.textureID.IsValid() && attached->textureID == source.textureID;
        if (sameRenderbuffer || sameTexture)
        {
            readFramebuffer = set.GetCurrentFramebuffer();
            // Read buffer 3 is colour attachment 0, so a source found at index 2 is read from
            // buffer 5.
            readBuffer = 3 + int32_t(index);
            break;
        }
    }
    if (readFramebuffer.context == kGLNoContext)
        readFramebuffer = set.GetOrCreateColorFramebuffer(&source);

    const GLContextObject previousRead = layer.GetBoundFramebuffer(1);
    // Core ES 2.0 has no framebuffer blit. Apple's call takes no arguments and resolves from the
    // bound read framebuffer (1 here) to the bound draw one (0), so both are set first and put
    // back after.
    if (layer.GetLevel() == kGLESContextLevelES20 && source.samples > 1 && layer.gl.glResolveMultisampleFramebufferAPPLE != nullptr)
    {
        const GLContextObject previousDraw = layer.GetBoundFramebuffer(0);
        layer.BindFramebuffer(1, readFramebuffer);
        layer.BindFramebuffer(0, set.GetOrCreateColorFramebuffer(&destination));
        CallGL<ResolveMultisampleFramebufferProc>(layer.gl.glResolveMultisampleFramebufferAPPLE);
        layer.BindFramebuffer(1, previousRead);
        layer.BindFramebuffer(0, previousDraw);
        return;
    }

    // A depth of 0 still gives one pass. With a depth of 2, slices 0 and 1 are attached in turn to
    // the spare read framebuffer and blitted to the same layer of the destination.
    const int32_t layers = std::max(destination.depth, 1);
    const GLTextureRecord* sourceTexture = GetGLTextureRecord(source.textureID);
    for (int32_t slice = 0; slice < layers; ++slice)
    {
        GLContextObject from = readFramebuffer;
        int32_t fromBuffer = readBuffer;
        GLRenderTargetSet to;
        to.color[0] = &destination;
        to.colorCount = 1;
        if (layers > 1)
        {
            to.layer = slice;
            from = set.GetSpareReadFramebuffer();
            fromBuffer = 3;
            layer.BindFramebuffer(1, from);
            CallGL<FramebufferTextureLayerProc>(layer.gl.glFramebufferTextureLayer, GLenum(GL_READ_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0),
                sourceTexture != nullptr ? sourceTexture->name : 0u, 0, slice);
        }
        BlitFramebufferSameSize(layer, features, from, fromBuffer, set.GetOrCreateFramebuffer(to), destination.width, destination.height, 0);
    }
    layer.BindFramebuffer(1, previousRead);
}

// Reads the current framebuffer and takes the destination's size for both sides; without blit
// support nothing is copied.
void CopyDepthSurfaceGLES(GLFramebufferSet& set, RenderSurfaceGLES& destination)
{
    if (!set.GetFeatures().hasBlit)
        return;
    BlitFramebufferSameSize(set.GetLayer(), set.GetFeatures(), set.GetCurrentFramebuffer(), 1, set.GetOrCreateDepthFramebuffer(&destination),
        destination.width, destination.height, 1);
}

// Copies a rectangle of the first colour target to the origin of the destination's texture.
// Multisampled sources are resolved first; then renderbuffers and integer formats go by GL copy,
// blit or read-back, and other textures are drawn. Back buffers, empty rectangles and destinations
// without a GL texture are ignored.
void GrabIntoSurfaceGLES(GLFramebufferSet& set, RenderSurfaceGLES& destination, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (destination.backBuffer || width <= 0 || height <= 0)
        return;
    const GLTextureRecord* destinationTexture = GetGLTextureRecord(destination.textureID);
    if (destinationTexture == nullptr || destinationTexture->name == 0)
        return;
    GLApiLayer& layer = set.GetLayer();
    const GLFramebufferFeatures& features = set.GetFeatures();
    set.BindPendingTarget(false);
    const RenderSurfaceGLES* source = set.GetCurrentTargets().color[0];
    if (source == nullptr)
        return;
    const int32_t sourceFormat = source->format != 0 ? source->format : 8;
    const int32_t destinationFormat = destination.format != 0 ? destination.format : 8;
    const bool sameFormat = sourceFormat == destinationFormat;
    const GLContextObject previousRead = layer.GetBoundFramebuffer(1);
    GLContextObject readFrom = set.GetCurrentFramebuffer();

    RenderSurfaceGLES resolved;
    if (source->samples > 1)
    {
        // Only a grab of the entire target can resolve straight into the destination: 0, 0, 1920,
        // 1080 for a source of that size. A 960 x 540 part goes through the temporary surface.
        const bool wholeTarget = x == 0 && y == 0 && width == source->width && height == source->height;
        const bool compatible = sameFormat || (!IsDepthOrStencilFormat(sourceFormat) && !IsDepthOrStencilFormat(destinationFormat)
            && ComponentsCover(sourceFormat, destinationFormat));
        if (wholeTarget && compatible)
        {
            BlitFramebufferSameSize(layer, features, readFrom, 3, set.GetOrCreateColorFramebuffer(&destination), width, height, 0);
            return;
        }
        resolved.width = source->width;
        resolved.height = source->height;
        resolved.colorSurface = true;
        CreateColorSurfaceStorageGLES(layer, resolved, sourceFormat);
        const GLContextObject target = set.GetOrCreateColorFramebuffer(&resolved);
        BlitFramebufferSameSize(layer, features, readFrom, 3, target, source->width, source->height, 0);
        readFrom = target;
    }

    const GLTextureRecord* sourceTexture = GetGLTextureRecord(source->textureID);
    const bool sourceIsTexture = source->samples <= 1 && source->colorRenderbuffer == 0 && sourceTexture != nullptr && sourceTexture->name != 0;
    const bool sameIntegerness = IsIntegerFormat(sourceFormat) == IsIntegerFormat(destinationFormat);
    layer.BindFramebuffer(1, readFrom);
    // Renderbuffers cannot be sampled and integer textures need integer samplers in the shader, so
    // neither is drawn.
    if (!sourceIsTexture || IsIntegerFormat(sourceFormat))
    {
        // Desktop GL converts formats during a copy, while ES wants every destination component
        // present in the source: RGBA to RGB passes, RGB to RGBA does not.
        const bool copyable = sameFormat || (sameIntegerness && IsDesktopGLLevel(layer.GetLevel()))
            || (sameIntegerness && !IsFloatFormat(sourceFormat) && ComponentsCover(sourceFormat, destinationFormat));
        if (copyable)
        {
            layer.BindTextureToUnit(0, destinationTexture->name, destinationTexture->target);
            CallGL<CopyTexSubImage2DProc>(layer.gl.glCopyTexSubImage2D, destinationTexture->target, 0, 0, 0, x, y, width, height);
        }
        else if (features.hasBlit && sameIntegerness)
            BlitFramebuffer(layer, features, readFrom, 3, set.GetOrCreateColorFramebuffer(&destination), {0, kGLNoContext},
                RectInt(x, y, width, height), RectInt(0, 0, width, height), 0);
        else
        {
            // The pixels pass through memory at four bytes each, so 64 x 32 takes 8192 bytes. Such
            // rows need no padding under GL's default pack alignment of 4.
            dynamic_array<uint8_t> pixels(kMemTempAlloc);
            pixels.resize_uninitialized(size_t(width) * size_t(height) * 4);
            CallGL<ReadPixelsProc>(layer.gl.glReadPixels, x, y, width, height, GLenum(GL_RGBA), GLenum(GL_UNSIGNED_BYTE), static_cast<void*>(pixels.data()));
            layer.UploadTextureSubImage(destinationTexture->name, destinationTexture->target, 8, 0, 0, 0, 0, width, height, 1, pixels.size(), pixels.data());
        }
    }
    else
    {
        // Draw the source's rectangle over the whole destination.
        const GLContextObject previousDraw = layer.GetBoundFramebuffer(0);
        layer.BindFramebuffer(0, set.GetOrCreateColorFramebuffer(&destination));
        BlitTextureToRect(set, source->width, source->height, sourceTexture->name, sourceTexture->target,
            RectInt(x, y, width, height), RectInt(0, 0, width, height));
        layer.BindFramebuffer(0, previousDraw);
    }
    // Restored before the temporary surface is destroyed, because that surface's framebuffer may
    // be the one bound for reading.
    layer.BindFramebuffer(1, previousRead);
    if (resolved.sharedCount != nullptr)
        set.SurfaceDestroyed(resolved, nullptr, 0);
}

// Reads from the first colour target into the image, whose rows lie rowPitch bytes apart. The
// rectangle has to fit the image, as only null, empty and mismatched formats are turned away, with
// false.
bool ReadPixelsGLES(GLFramebufferSet& set, void* image, int32_t imageFormat, int32_t rowPitch, int32_t x, int32_t y,
    int32_t width, int32_t height, int32_t destinationX, int32_t destinationY)
{
    if (image == nullptr || width <= 0 || height <= 0)
        return false;
    GLApiLayer& layer = set.GetLayer();
    set.BindPendingTarget(false);
    const RenderSurfaceGLES* source = set.GetCurrentTargets().color[0];
    const int32_t sourceFormat = source != nullptr && source->format != 0 ? source->format : 8;
    // Only an image in the source's own four-channel format can take GL's bytes as they come.
    if (imageFormat != sourceFormat || ComponentCount(imageFormat) != 4)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "OpenGL: reading pixels of format %d into an image of format %d is not supported",
            int(sourceFormat), int(imageFormat));
        return false;
    }

    const GLContextObject previousRead = layer.GetBoundFramebuffer(1);
    GLContextObject readFrom = set.GetCurrentFramebuffer();
    RenderSurfaceGLES resolved;
    // glReadPixels fails on a multisampled framebuffer, so the whole target is resolved first and
    // x and y keep their meaning.
    if (source != nullptr && source->samples > 1)
    {
        resolved.width = source->width;
        resolved.height = source->height;
        resolved.colorSurface = true;
        CreateColorSurfaceStorageGLES(layer, resolved, sourceFormat);
        const GLContextObject target = set.GetOrCreateColorFramebuffer(&resolved);
        BlitFramebufferSameSize(layer, set.GetFeatures(), readFrom, 3, target, source->width, source->height, 0);
        readFrom = target;
    }

    const uint32_t bytesPerPixel = GetGraphicsFormatDesc(imageFormat).blockSize;
    // Widened to 64 bits before multiplying, against overflow. Row 2, column 3 at a pitch of 1024
    // and 4 bytes a pixel starts at 2 * 1024 + 3 * 4 = 2060.
    uint8_t* destination = static_cast<uint8_t*>(image) + int64_t(destinationY) * rowPitch + int64_t(destinationX) * bytesPerPixel;
    const GLFormatDesc& row = layer.GetTranslation().GetFormatDesc(sourceFormat);
    // GL counts row length in pixels: at 4 bytes a pixel, a read 100 wide fills 400 bytes, so a
    // pitch of 512 needs a row length of 128. It is context state and goes back to 0 afterwards.
    const bool customPitch = bytesPerPixel != 0 && rowPitch != int32_t(uint32_t(width) * bytesPerPixel) && layer.GetLevel() >= 2;
    layer.BindFramebuffer(1, readFrom);
    if (customPitch && layer.gl.glPixelStorei)
        layer.gl.glPixelStorei(GL_PACK_ROW_LENGTH, GLint(rowPitch / int32_t(bytesPerPixel)));
    CallGL<ReadPixelsProc>(layer.gl.glReadPixels, x, y, width, height, GLenum(row.externalFormat), GLenum(row.type), static_cast<void*>(destination));
    if (customPitch && layer.gl.glPixelStorei)
        layer.gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    layer.BindFramebuffer(1, previousRead);

    if (resolved.sharedCount != nullptr)
        set.SurfaceDestroyed(resolved, nullptr, 0);
    return true;
}

// Fills a whole texture from memory. Cube faces or array layers start faceStride bytes apart, and
// within each the mips follow without gaps, largest first. A 3D texture is one face whose levels
// have depth.
void UploadTextureImageGLES(GLApiLayer& layer, TextureID texture, int32_t dimension, const uint8_t* data, uint64_t faceStride,
    int32_t format, int32_t width, int32_t height, int32_t depth, int32_t mipCount)
{
    GLTextureRecord* record = GetOrCreateGLTextureRecord(texture);
    if (record == nullptr || data == nullptr)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.IsFormatSupported(format, 0, 0))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "OpenGL: texture format %d cannot be sampled and has no conversion here", int(format));
        return;
    }
    const GLenum target = GetGLTextureTarget(dimension);
    if (record->name == 0)
        record->name = layer.GenTexture();
    record->target = target;
    layer.BindTextureToUnit(0, record->name, target);

    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(format);
    if (layer.GetLevel() >= 2)
    {
        const GLint swizzle[4] = {GLint(GetGLSwizzle(int32_t(desc.channelSource[0]))), GLint(GetGLSwizzle(int32_t(desc.channelSource[1]))),
            GLint(GetGLSwizzle(int32_t(desc.channelSource[2]))), GLint(GetGLSwizzle(int32_t(desc.channelSource[3])))};
        CallGL<TexParameterivProc>(layer.gl.glTexParameteriv, target, GLenum(GL_TEXTURE_SWIZZLE_RGBA), swizzle);
    }

    const bool array = dimension == 5 || dimension == 6;
    const int32_t faces = dimension == 4 ? 6 : array ? depth : 1;
    record->format = format;
    record->width = width;
    record->height = height;
    record->layers = dimension == 4 ? 6 : depth;
    record->internalFormat = layer.GetTranslation().GetFormatDesc(format).internalFormat;
    int32_t levels = std::max(mipCount, 1);
    if (array || layer.GetTranslation().GetFormatDesc(format).storage != 0)
        levels = layer.AllocateTexture(record->name, target, format, levels, 1, width, height, depth);
    record->mipCount = levels;

    for (int32_t face = 0; face < faces; ++face)
    {
        const uint8_t* level = data + uint64_t(face) * faceStride;
        for (int32_t mip = 0; mip < levels; ++mip)
        {
            // Halved per mip but never below 1: 16 x 4 at mip 3 is 2 x 1, since 4 >> 3 is 0.
            const int32_t levelWidth = std::max(width >> mip, 1);
            const int32_t levelHeight = std::max(height >> mip, 1);
            const int32_t levelDepth = dimension == 3 ? std::max(depth >> mip, 1) : 1;
            const uint64_t size = LevelSize(format, levelWidth, levelHeight, levelDepth);
            layer.UploadTextureImage(record->name, target, face, format, mip, levelWidth, levelHeight, levelDepth, size, level);
            // The data must be packed just as LevelSize counts: a 4 x 4 image at 4 bytes a pixel
            // has its levels at offsets 0, 64 and 80.
            level += size;
        }
    }
}

// Replaces part of one level, at layer 0, of a texture that already has a GL name; nothing is
// created here.
void UploadTextureSubRectGLES(GLApiLayer& layer, TextureID texture, const uint8_t* data, uint64_t dataSize, int32_t format,
    int32_t mip, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const GLTextureRecord* record = GetGLTextureRecord(texture);
    if (record == nullptr || record->name == 0 || data == nullptr)
        return;
    if (!GetGraphicsCaps().IsFormatSupported(format, 0, 0))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "OpenGL: texture format %d cannot be sampled and has no conversion here", int(format));
        return;
    }
    layer.BindTextureToUnit(0, record->name, record->target);
    layer.UploadTextureSubImage(record->name, record->target, format, mip, x, y, 0, width, height, 1, dataSize, data);
}

// Returns the tile size in texels, or 1 x 1 when the id can hold no record or the creation fails.
GLSparseTileSize CreateSparseTextureGLES(GLApiLayer& layer, TextureID texture, int32_t width, int32_t height, int32_t format, int32_t mipCount)
{
    // The old entry goes first, so after a failed creation tile updates find nothing and return.
    ForgetSparseTextureGLES(texture);
    GLTextureRecord* record = GetOrCreateGLTextureRecord(texture);
    if (record == nullptr)
        return {1, 1};
    if (record->name == 0)
        record->name = layer.GenTexture();
    record->target = GL_TEXTURE_2D;
    record->format = format;
    record->width = width;
    record->height = height;
    record->layers = 1;
    record->mipCount = mipCount;
    layer.BindTextureToUnit(0, record->name, record->target);

    GLSparseTileSize tile = {1, 1};
    int32_t firstTail = 0;
    if (!layer.CreateSparseTexture(record->target, format, mipCount, width, height, tile.width, tile.height, firstTail))
        return {1, 1};
    // firstTail becomes the number of levels committed tile by tile: 5 means mips 0 to 4.
    GetSparseRegistry()[texture.m_ID] = {texture.m_ID, width, height, tile.width, tile.height, firstTail, format};
    return tile;
}

// Data commits the tile and fills it, while null data withdraws its memory. An id without a
// registry entry is ignored.
void UpdateSparseTextureTileGLES(GLApiLayer& layer, TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const uint8_t* data)
{
    if (gSparseTextures == nullptr)
        return;
    const auto found = gSparseTextures->find(texture.m_ID);
    const GLTextureRecord* record = GetGLTextureRecord(texture);
    if (found == gSparseTextures->end() || record == nullptr)
        return;
    const SparseTexture& sparse = found->second;
    layer.BindTextureToUnit(0, record->name, record->target);
    const int32_t x = tileX * sparse.tileWidth;
    const int32_t y = tileY * sparse.tileHeight;
    // Commitment comes before the upload, because texels written to uncommitted pages are lost.
    // Tail levels are skipped, as they are not committed by tile.
    if (mip < sparse.residentLevels)
        CallGL<TexPageCommitmentProc>(layer.gl.glTexPageCommitment, record->target, mip, x, y, 0, sparse.tileWidth, sparse.tileHeight, 1,
            GLboolean(data != nullptr));
    if (data == nullptr)
        return;
    // Small levels can be narrower than a tile: a texture 1024 wide is 64 wide at mip 4, so with
    // tiles 128 wide only 64 texels are uploaded.
    const int32_t width = std::min(sparse.tileWidth, std::max(sparse.width >> mip, 1));
    const int32_t height = std::min(sparse.tileHeight, std::max(sparse.height >> mip, 1));
    layer.UploadTextureSubImage(record->name, record->target, sparse.format, mip, x, y, 0, width, height, 1,
        LevelSize(sparse.format, width, height, 1), data);
}

// Drops the registry entry only and leaves the GL texture alone; an unknown id changes nothing.
void ForgetSparseTextureGLES(TextureID texture)
{
    if (gSparseTextures != nullptr)
        gSparseTextures->erase(texture.m_ID);
}
