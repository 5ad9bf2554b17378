/*
 * Carries the device's work on whole surfaces, textures and frames: making and dropping render
 * surfaces, switching targets, resolving, uploading, copying, reading back and ending frames. A
 * target switch is handed to m_FramebufferSet, which may bind it later, so the resolves, reads and
 * grabs here call BindPendingTarget before they touch pixels. Textures are reached by id through a
 * GLTextureRecord holding the GL name, target, size and format. Its lastWriteStamp is compared
 * with the stamps of past barriers to tell whether GPU writes still have to be made visible.
 * Methods that need the framebuffer set do nothing, or return null, zero or false, while it is
 * null.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeObjectTable.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferPoolGLES.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLContextMap.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/GfxDevice/opengles/Surfaces/RenderSurfaceGLES.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Barrier kinds (indices of the last-barrier stamps) used here.
enum { kBarrierPixelBuffer = 6, kBarrierTextureUpdate = 7, kBarrierFramebuffer = 9 };

const uint32_t kSurfaceFlagSRGB = 0x4;

// Render-texture format index -> graphics format: linear, and sRGB (0: none).
const int32_t kColorFormats[28][2] = {
    {8, 4}, {144, 0}, {48, 0}, {145, 0}, {69, 0}, {67, 0}, {71, 0}, {142, 0}, {75, 0}, {143, 0},
    {24, 0}, {52, 0}, {50, 0}, {46, 0}, {49, 0}, {45, 0}, {5, 0}, {44, 0}, {42, 0}, {41, 0},
    {59, 57}, {146, 0}, {74, 0}, {22, 0}, {32, 0}, {6, 0}, {86, 85}, {84, 83},
};

// The cast is unchecked and relies on the surfaces handed to this device being RenderSurfaceGLES
// records. Null stays null, so an empty colour or depth slot can be converted without a test.
RenderSurfaceGLES* AsGLES(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceGLES*>(surface);
}

// The flag only matters where the table has an sRGB entry. Index 0 gives 4 with the flag and 8
// without it; index 1 has 0 in its second column, so it gives 144 either way.
int32_t ColorFormatForSurface(const RenderSurfaceBase& surface, int32_t formatIndex)
{
    // An index outside the table, such as 28, falls back to the linear entry of row 0, which is 8,
    // whatever the surface's flags say.
    if (formatIndex < 0 || formatIndex >= 28)
        return kColorFormats[0][0];
    const int32_t srgb = kColorFormats[formatIndex][1];
    return (surface.flags & kSurfaceFlagSRGB) != 0 && srgb != 0 ? srgb : kColorFormats[formatIndex][0];
}
}

// Null means the id cannot have a record, and callers take it as the signal to skip their work.
// Ids above kMaxID are stopped here, before the creating call, so that no record is made that
// could not be found again.
GLTextureRecord* GfxDeviceGLES::GetOrCreateTextureRecord(TextureID texture)
{
    if (texture.m_ID > NativeObjectTable::kMaxID)
    {
        // Both the look-up and the store report the id; nothing is made that the map cannot keep.
        GetNativeObjectTable().GetResource(texture.m_ID);
        GetNativeObjectTable().UpdateResource(texture.m_ID, nullptr);
        return nullptr;
    }
    return GetOrCreateGLTextureRecord(texture);
}

// Render surfaces.

int32_t GfxDeviceGLES::GetRenderSurfaceRecordSize(bool color)
{
    (void)color;
    // One record type serves colour and depth, so the argument has no influence. AsGLES depends on
    // surfaces having this layout.
    return int32_t(sizeof(RenderSurfaceGLES));
}

// Gives an id only to a surface that has none and whose depth and sample count are both at least
// 2. With 4 samples and a depth of 1 the id stays invalid, and an id that is already valid is
// kept.
void GfxDeviceGLES::EnsureResolveTextureID(RenderSurfaceBase* surface)
{
    if (surface != nullptr && !surface->textureID.IsValid() && surface->depth >= 2 && surface->samples >= 2)
        surface->textureID = CreateTextureID();
}

bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format)
{
    // This has to come before the storage is made, because the storage call learns the texture id
    // only from the surface.
    EnsureResolveTextureID(surface);
    CreateColorSurfaceStorageGLES(m_Api, *AsGLES(surface), ColorFormatForSurface(*surface, format));
    return true;
}

bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat)
{
    EnsureResolveTextureID(surface);
    // The colour path looks its index up in kColorFormats; here the requested format goes through
    // a search for a supported one, so the storage may end up with another format than the caller
    // named.
    CreateDepthSurfaceStorageGLES(m_Api, *AsGLES(surface), FindFirstSupportedFormat(depthFormat));
    return true;
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // With true, the framebuffer sets are told that the surface is destroyed.
    DropRenderSurface(surface, true);
}

void GfxDeviceGLES::ForgetRenderSurface(RenderSurfaceBase* surface)
{
    // With false, the framebuffer sets only forget the surface; the rest of the clean-up is the
    // same as for a destroyed one.
    DropRenderSurface(surface, false);
}

// Shared end of DestroyRenderSurfacePlatform and ForgetRenderSurface. It first takes the surface
// out of the mip queue, then gathers the framebuffer sets of the other contexts, and last lets
// this context's set do the work on all of them.
void GfxDeviceGLES::DropRenderSurface(RenderSurfaceBase* surface, bool releaseObjects)
{
    if (surface == nullptr || m_FramebufferSet == nullptr)
        return;
    // The mip queue outlives this call. An entry left in it would be picked up by the next flush,
    // when the surface may no longer exist.
    RemoveFromMipGeneration(surface);
    GLFramebufferSet* others[16];
    size_t otherCount = 0;
    if (m_ContextMap != nullptr)
    {
        // GL framebuffer objects are not shared between contexts, so another context can have a
        // framebuffer of its own with this surface attached. Its set has to drop that too.
        m_ContextMap->ForEachOtherContext([&](GLContextRecord& record) {
            if (otherCount < 16)
                others[otherCount++] = record.framebuffers;
        });
    }
    if (releaseObjects)
        m_FramebufferSet->SurfaceDestroyed(*AsGLES(surface), others, otherCount);
    else
        m_FramebufferSet->ForgetSurface(*AsGLES(surface), others, otherCount);
}

void GfxDeviceGLES::AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previous)
{
    if (surface == nullptr)
        return;
    // The alias shares the GL objects; its own id gets a copy of the source id's record.
    RenderSurfaceGLES& alias = *AsGLES(surface);
    // The share call reads the source id from the surface itself, so the field is swapped for the
    // length of the call. With an own id of 12 and a previous id of 7, the surface says 7 while 12
    // travels as the argument, and afterwards it says 12 again.
    const TextureID aliasID = alias.textureID;
    alias.textureID = previous;
    ShareRenderSurfaceGLES(alias, aliasID);
    alias.textureID = aliasID;
}

// Tells the framebuffer set that the pixels are no longer needed and marks the surface so that its
// old contents need not be loaded. The pointer is taken by reference but is left as it was.
void GfxDeviceGLES::DiscardContents(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    if (m_FramebufferSet != nullptr)
        m_FramebufferSet->MarkContentsNotNeeded(AsGLES(surface));
    surface->loadAction = kGfxLoadActionDontCare;
}

// Answers from the requested targets, so a target that was set but is not bound yet is already
// reported. The range check keeps the index inside the fixed array of colour slots.
RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index)
{
    if (m_FramebufferSet == nullptr || index < 0 || index >= kMaxColorRenderTargets)
        return nullptr;
    return m_FramebufferSet->GetRequestedTargets().color[index];
}

// Null stands both for a target without depth and for a device without a framebuffer set.
RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderDepthSurface()
{
    return m_FramebufferSet != nullptr ? m_FramebufferSet->GetRequestedTargets().depth : nullptr;
}

int32_t GfxDeviceGLES::GetActiveRenderTargetCount()
{
    return m_FramebufferSet != nullptr ? int32_t(m_FramebufferSet->GetRequestedTargets().colorCount) : 0;
}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The framebuffer set takes both surfaces by reference, so it is told only when neither is
    // null. The base class receives the pair in every case.
    if (m_FramebufferSet != nullptr && color != nullptr && depth != nullptr)
        m_FramebufferSet->SetDefaultSurfaces(*AsGLES(color), *AsGLES(depth));
    GfxThreadableDevice::SetBackBufferColorDepthSurface(color, depth);
}

// Render targets.

void GfxDeviceGLES::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    // The setup is copied into a GLRenderTargetSet, compared with the current one and handed on
    // only if something differs. Binding is left to the next operation that needs the target,
    // unless the flags ask for it now.
    if (m_FramebufferSet == nullptr)
        return;
    // This bit in setup.flags does two things below: it gets past the test for an unchanged
    // target, and it binds before the method returns.
    enum : uint32_t { kBindNow = 0x10 };
    GLRenderTargetSet set;
    // Both arrays hold kMaxColorRenderTargets entries. A count of -1 becomes 0 and one that is too
    // large becomes the maximum, so the loop stays inside them.
    set.colorCount = uint32_t(std::clamp<int32_t>(setup.colorCount, 0, kMaxColorRenderTargets));
    for (uint32_t index = 0; index < set.colorCount; ++index)
    {
        set.color[index] = AsGLES(setup.color[index]);
        set.colorLoadActions[index] = setup.colorLoadAction[index];
        set.colorStoreActions[index] = setup.colorStoreAction[index];
    }
    set.depth = AsGLES(setup.depth);
    set.depthLoadAction = setup.depthLoadAction;
    set.depthStoreAction = setup.depthStoreAction;
    set.mipLevel = setup.mipLevel;
    set.cubeFace = setup.cubeFace;
    set.layer = setup.depthSlice;
    set.flags = setup.flags;

    const GLRenderTargetSet& current = m_FramebufferSet->GetCurrentTargets();
    // A pending pass rules out a match. Suppose A is current and B has been requested but not
    // bound: a new request for A equals the current set, yet returning early would leave B as the
    // target to be bound. Load and store actions take no part in the comparison.
    const bool same = !m_FramebufferSet->IsPassPending() && current.colorCount == set.colorCount
        && std::equal(set.color, set.color + set.colorCount, current.color) && current.depth == set.depth
        && current.mipLevel == set.mipLevel && current.cubeFace == set.cubeFace && current.layer == set.layer
        && current.flags == set.flags;
    if (same && (setup.flags & kBindNow) == 0)
        return;

    // Counts the requests that got past the early return, including one for the same target that
    // was forced through by kBindNow.
    ++m_FrameStats.renderTargetChanges;
    m_FramebufferSet->SetRenderTargets(set);
    if ((setup.flags & kBindNow) != 0)
        m_FramebufferSet->BindPendingTarget(false);
    // The early return can skip these because mip level, face and slice are part of the comparison
    // above.
    m_ActiveMipLevel = setup.mipLevel;
    m_ActiveCubeFace = setup.cubeFace;
    m_ActiveDepthSlice = setup.depthSlice;
}

// The leading :: selects the free function of the same name. Without it the name would resolve to
// this method, which takes no arguments.
void GfxDeviceGLES::FlushPendingMipGeneration()
{
    ::FlushPendingMipGeneration(m_Api, m_PendingMipGeneration);
}

void GfxDeviceGLES::RemoveFromMipGeneration(RenderSurfaceBase* surface)
{
    ::RemoveFromMipGeneration(m_PendingMipGeneration, AsGLES(surface));
}

// Works at once and leaves the pending queue alone. A surface whose id has no record, or whose
// record has no GL name, has no texture to build mips for and is skipped.
void GfxDeviceGLES::GenerateRenderSurfaceMips(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    const GLTextureRecord* texture = GetGLTextureRecord(surface->textureID);
    if (texture != nullptr && texture->name != 0)
        m_Api.GenerateMipmaps(texture->name, texture->target);
}

// Resolves.

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    // A null surface gets the same warning as a depth surface. Both ends are checked before the
    // destination's texture is looked up, so the second warning below is only given for two colour
    // surfaces.
    if (source == nullptr || destination == nullptr || !source->colorSurface || !destination->colorSurface)
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const GLTextureRecord* texture = GetGLTextureRecord(destination->textureID);
    if (texture == nullptr || texture->name == 0)
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "RenderTexture: Resolving NULL buffers.");
        return;
    }
    if (m_FramebufferSet == nullptr)
        return;
    // The resolve is about to write the destination, so GPU writes to it that are newer than the
    // last framebuffer barrier need that barrier first.
    EnsureMemoryBarrier(texture->lastWriteStamp, kBarrierFramebuffer);
    m_FramebufferSet->BindPendingTarget(false);
    ResolveColorSurfaceGLES(*m_FramebufferSet, *AsGLES(destination), *AsGLES(source));
}

// Copies depth from the currently requested target and ignores the source argument, so the caller
// must have that source set as the target. A destination without a texture record only loses the
// barrier; the copy is still made.
void GfxDeviceGLES::ResolveDepthSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    (void)source;
    if (destination == nullptr || m_FramebufferSet == nullptr)
        return;
    if (const GLTextureRecord* texture = GetGLTextureRecord(destination->textureID))
        EnsureMemoryBarrier(texture->lastWriteStamp, kBarrierFramebuffer);
    // The copy is given no source and works from what the framebuffer set has bound. Without this
    // line a target that is still pending would be passed over in favour of the one before it.
    m_FramebufferSet->BindPendingTarget(false);
    CopyDepthSurfaceGLES(*m_FramebufferSet, *AsGLES(destination));
}

// Textures.

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, void* nativeTexture, int32_t dimension)
{
    GLTextureRecord* record = GetOrCreateTextureRecord(texture);
    if (record == nullptr)
        return;
    // The pointer carries the GL name as a number and is not an address: a value of 17 becomes
    // texture name 17. Nothing is created in GL here, and the record's size and format are not
    // filled in.
    record->name = GLuint(uintptr_t(nativeTexture));
    record->target = GetGLTextureTarget(dimension);
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    // Only the record goes. DeleteTexture, by contrast, also passes the API layer along to delete
    // the GL texture, which here belongs to whoever registered it.
    FreeGLTextureRecord(texture);
}

namespace
{
// The texture's record before an upload: a texture the GPU wrote since the last texture-update
// barrier makes that barrier pending. Null for an id without a record slot.
GLTextureRecord* PrepareUpload(GfxDeviceGLES& device, TextureID texture)
{
    GLTextureRecord* record = device.GetOrCreateTextureRecord(texture);
    // Stamps grow with time. A write stamped 12 after a barrier stamped 10 needs a new barrier; if
    // the barrier's stamp is 12 or more, the write is already covered.
    if (record != nullptr && record->lastWriteStamp > device.GetLastBarrierStamp(kBarrierTextureUpdate))
        device.AddPendingBarriers(GL_TEXTURE_UPDATE_BARRIER_BIT);
    return record;
}
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width,
    int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t storeValue)
{
    (void)uploadFlags;
    (void)storeValue;
    // The record is not used further here. The call is made for its barrier and to turn away ids
    // that cannot have a record; the upload finds the texture by id.
    if (PrepareUpload(*this, texture) == nullptr)
        return;
    // A block format the device cannot sample is decoded in software and sent as RGBA32.
    if (format > 0 && format < kGraphicsFormatCount && IsCompressedFormat(format) && !GetGraphicsCaps().IsFormatSupported(format, 0, 0))
    {
        // The decoded levels live only until the end of this block, so the upload below has to be
        // finished with them when it returns.
        dynamic_array<uint8_t> decoded(kMemTempAlloc);
        // When the decoder declines, control falls through to the plain upload with the original
        // data and format.
        if (DecompressUnsupportedTextureLevels(TextureFormat(GetTextureFormat(format)), width, height, mipCount, data, size, decoded))
        {
            // The colour space is carried over, so an sRGB block format becomes sRGB RGBA32 and is
            // still converted when sampled.
            const int32_t rgba = GetGraphicsFormatForTextureFormat(kTexFormatRGBA32, IsSRGBFormat(format));
            UploadTextureImageGLES(m_Api, texture, dimension, decoded.data(), 0, rgba, width, height, 1, mipCount);
            return;
        }
    }
    UploadTextureImageGLES(m_Api, texture, dimension, data, 0, format, width, height, 1, mipCount);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mip, int32_t x, int32_t y,
    int32_t width, int32_t height, int32_t format)
{
    if (PrepareUpload(*this, texture) == nullptr)
        return;
    UploadTextureSubRectGLES(m_Api, texture, data, size, format, mip, x, y, width, height);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceDataSize, int32_t faceSize,
    int32_t format, int32_t mipCount, uint32_t flags)
{
    (void)size;
    (void)flags;
    if (PrepareUpload(*this, texture) == nullptr)
        return;
    // faceDataSize is the distance in bytes from one face to the next. The 2D and 3D uploads pass
    // 0 in this place.
    UploadTextureImageGLES(m_Api, texture, 4, data, uint64_t(faceDataSize), format, faceSize, faceSize, 1, mipCount);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t depth,
    int32_t format, int32_t mipCount, uint32_t flags)
{
    (void)size;
    (void)flags;
    if (PrepareUpload(*this, texture) == nullptr)
        return;
    UploadTextureImageGLES(m_Api, texture, 3, data, 0, format, width, height, depth, mipCount);
}

void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t height,
    int32_t elementCount, int32_t format, int32_t mipCount, uint32_t flags)
{
    (void)flags;
    if (PrepareUpload(*this, texture) == nullptr)
        return;
    // The element count goes where a 3D texture passes its depth, and elementSize takes the place
    // of the distance between faces.
    UploadTextureImageGLES(m_Api, texture, 5, data, elementSize, format, width, height, elementCount, mipCount);
}

void GfxDeviceGLES::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t cubeCount,
    int32_t format, int32_t mipCount, uint32_t flags)
{
    (void)flags;
    if (PrepareUpload(*this, texture) == nullptr)
        return;
    // GL counts the layers of a cube array in faces, so 2 cubes are passed as 12. Cube faces are
    // square, which is why width stands for the height too.
    UploadTextureImageGLES(m_Api, texture, 6, data, elementSize, format, width, width, cubeCount * 6, mipCount);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    if (!texture.IsValid())
        return;
    if (texture.m_ID > NativeObjectTable::kMaxID)
    {
        // The look-up is made only for the error it logs; there is no record to free for such an
        // id.
        GetNativeObjectTable().GetResource(texture.m_ID);
        return;
    }
    // Every unit holding the texture is unbound before the GL texture goes.
    const GLTextureRecord* record = GetGLTextureRecord(texture);
    // GL may give a deleted name to the next texture it creates. A unit still remembered as
    // holding that name would then pass for having the new texture bound.
    if (record != nullptr && record->name != 0)
        m_TextureUnits.ForgetTexture(record->name);
    DeleteGLTexture(m_Api, texture);
}

namespace
{
// Both textures exist and share a block size; otherwise the reason is logged.
bool CheckCopyTextureFormats(const GLTextureRecord* source, const GLTextureRecord* destination)
{
    // A record with name 0 counts as missing, since its GL object was not created. The source is
    // tested before the destination, so if both are missing only the source is reported.
    if (source == nullptr || source->name == 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture that is not created yet?");
        return false;
    }
    if (destination == nullptr || destination->name == 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture that is not created yet?");
        return false;
    }
    // Block size decides because the copy moves raw blocks without converting them. Formats 8 and
    // 4 both use 4 bytes per texel and can be copied into each other.
    const int32_t sourceBlock = GetGraphicsFormatDesc(source->format).blockSize;
    const int32_t destinationBlock = GetGraphicsFormatDesc(destination->format).blockSize;
    if (sourceBlock != destinationBlock)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
            int(source->internalFormat), sourceBlock, int(destination->internalFormat), destinationBlock);
        return false;
    }
    return true;
}

GLApiLayer::TextureRegion Region(const GLTextureRecord& record, int32_t element, int32_t level, int32_t x, int32_t y)
{
    return {record.name, record.target, element, level, x, y, 0};
}
}

void GfxDeviceGLES::CopyTexture(TextureID source, TextureID destination)
{
    const GLTextureRecord* from = GetGLTextureRecord(source);
    const GLTextureRecord* to = GetGLTextureRecord(destination);
    if (!CheckCopyTextureFormats(from, to))
        return;
    // A cube map is copied as 6 slices, one per face; other targets use the layer count in their
    // record. The extent comes from the source, so the destination must be at least as large.
    const int32_t depth = from->target == GL_TEXTURE_CUBE_MAP ? 6 : from->layers;
    m_Api.CopyTextureRegion(Region(*from, 0, 0, 0, 0), Region(*to, 0, 0, 0, 0), from->width, from->height, depth, 1, 1);
}

void GfxDeviceGLES::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceMipCount,
    TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t destinationMipCount)
{
    // The whole mip level: the source's size at that level, each side at least 1.
    const GLTextureRecord* from = GetGLTextureRecord(source);
    // A source of 256 x 64 at mip 7 gives 2 x 1, because 64 >> 7 is 0 and is raised to 1. An
    // unknown source gets 1 x 1 just to reach CopyTextureRegion, which logs that it is missing.
    const int32_t width = from != nullptr ? std::max(from->width >> sourceMip, 1) : 1;
    const int32_t height = from != nullptr ? std::max(from->height >> sourceMip, 1) : 1;
    CopyTextureRegion(source, sourceElement, sourceMip, sourceMipCount, 0, 0, width, height, destination, destinationElement,
        destinationMip, destinationMipCount, 0, 0);
}

void GfxDeviceGLES::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceMipCount, int32_t x,
    int32_t y, int32_t width, int32_t height, TextureID destination, int32_t destinationElement, int32_t destinationMip,
    int32_t destinationMipCount, int32_t destinationX, int32_t destinationY)
{
    (void)sourceMipCount;
    (void)destinationMipCount;
    const GLTextureRecord* from = GetGLTextureRecord(source);
    const GLTextureRecord* to = GetGLTextureRecord(destination);
    if (!CheckCopyTextureFormats(from, to))
        return;
    // The depth of 1 limits the copy to the one element named on each side.
    m_Api.CopyTextureRegion(Region(*from, sourceElement, sourceMip, x, y), Region(*to, destinationElement, destinationMip, destinationX, destinationY),
        width, height, 1, 1, 1);
}

// Read-back.

bool GfxDeviceGLES::ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32)
{
    // Wraps the caller's memory without a buffer in between. Rows are packed with no padding, so
    // rgba32 must hold width * height * 4 bytes: 8 for a 2 x 1 read.
    ImageReference image(width, height, width * 4, kTexFormatRGBA32, rgba32);
    return ReadPixels(image, x, y, width, height, 0, 0);
}

bool GfxDeviceGLES::ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX, int32_t destinationY)
{
    // An absent framebuffer set, an invalid image or an empty rectangle fails without a log entry;
    // only a rectangle that does not fit is reported.
    if (m_FramebufferSet == nullptr || !image.IsValidImage() || width <= 0 || height <= 0)
        return false;
    // GL writes the whole rectangle: it must lie inside the image.
    if (destinationX < 0 || destinationY < 0 || image.GetRowBytes() <= 0 || width > image.GetWidth() - destinationX ||
        height > image.GetHeight() - destinationY)
    {
        // A read 2 wide at column 3 of a 4 wide image ends up here, as 2 > 4 - 3. The test
        // subtracts the destination, by then known not to be negative, because adding it to a
        // large width could overflow.
        LogFormatted(kLogModeError, 0, __LINE__, "OpenGL: a %dx%d read at (%d, %d) does not fit a %dx%d image", int(width), int(height),
            int(destinationX), int(destinationY), int(image.GetWidth()), int(image.GetHeight()));
        return false;
    }
    // The pixels are meant to come from the target last requested. If that is still pending, a
    // read without this call would return the previous target's contents.
    m_FramebufferSet->BindPendingTarget(false);
    return ReadPixelsGLES(*m_FramebufferSet, image.GetImageData(), GetGraphicsFormatForTextureFormat(image.GetFormat(), false),
        image.GetRowBytes(), x, y, width, height, destinationX, destinationY);
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height)
{
    (void)depth;
    // A back buffer cannot be the destination of a grab, and the call then ends without a message.
    if (color == nullptr || color->backBuffer || m_FramebufferSet == nullptr)
        return;
    m_FramebufferSet->BindPendingTarget(false);
    if (const GLTextureRecord* texture = GetGLTextureRecord(color->textureID))
    {
        // Each kind of barrier has its own stamp, so having issued one says nothing about the
        // others. All three are brought up to date before the grab writes the texture.
        EnsureMemoryBarrier(texture->lastWriteStamp, kBarrierFramebuffer);
        EnsureMemoryBarrier(texture->lastWriteStamp, kBarrierTextureUpdate);
        EnsureMemoryBarrier(texture->lastWriteStamp, kBarrierPixelBuffer);
    }
    GrabIntoSurfaceGLES(*m_FramebufferSet, *AsGLES(color), x, y, width, height);
}

// Plug-in texture access: the plug-in sees the texture's description and may hand back pixels for
// level 0.

void GfxDeviceGLES::UpdateTextureFromPluginCallback(GfxPluginEventAndDataCallback callback, GfxTextureUpdateRecord* record)
{
    if (callback == nullptr || record == nullptr)
        return;
    // A texture without a record ends the call here, before the first event, so the plug-in never
    // sees a begin without its end.
    const GLTextureRecord* texture = GetGLTextureRecord(TextureID{record->textureID});
    if (texture == nullptr)
        return;
    const GraphicsFormatDesc& desc = GetGraphicsFormatDesc(texture->format);
    // Rounds up to whole blocks: a width of 10 with blocks 4 wide gives (10 + 3) / 4 = 3 blocks,
    // and at 8 bytes per block a row is 24 bytes.
    const uint32_t blocksAcross = desc.blockWidth > 1 ? (uint32_t(texture->width) + desc.blockWidth - 1) / desc.blockWidth : uint32_t(texture->width);
    record->format = uint32_t(texture->format);
    record->width = uint32_t(texture->width);
    record->height = uint32_t(texture->height);
    record->rowBytes = blocksAcross * desc.blockSize;
    // Whatever the caller left in this field must not be taken for the plug-in's pixels, since a
    // non-null pointer after the first event starts the upload.
    record->textureData = nullptr;
    callback(kGfxPluginTextureUpdateBegin, record);
    if (record->textureData != nullptr)
    {
        const uint32_t blocksDown = desc.blockHeight > 1 ? (uint32_t(texture->height) + desc.blockHeight - 1) / desc.blockHeight : uint32_t(texture->height);
        m_Api.UploadTextureImage(texture->name, texture->target, 0, texture->format, 0, texture->width, texture->height, 1,
            uint64_t(record->rowBytes) * blocksDown, record->textureData);
    }
    // Sent whether or not pixels were handed back, so the plug-in can use it to release them. They
    // have to stay valid until this point.
    callback(kGfxPluginTextureUpdateEnd, record);
}

// Frame control.

void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    m_StateChanged = true;
    if (m_FramebufferSet != nullptr)
        m_FramebufferSet->BeginFrame();
}

uint64_t GfxDeviceGLES::AllocateTextureStorage(TextureID texture, int32_t width, int32_t height, int32_t format, uint32_t mipCount)
{
    // This is the answer without sparse texture support: a tile of 1 x 1, with nothing created for
    // the id.
    GLSparseTileSize tile = {1, 1};
    if (GetGraphicsCaps().hasSparseTextures)
        tile = CreateSparseTextureGLES(m_Api, texture, width, height, format, int32_t(mipCount));
    // The width sits in the low 32 bits and the height in the high 32. A 256 x 128 tile is
    // returned as 128 << 32 | 256. The casts to 32 bits come first so that a sign cannot spread
    // into the other half.
    return uint64_t(uint32_t(tile.width)) | uint64_t(uint32_t(tile.height)) << 32;
}

void GfxDeviceGLES::UploadTextureSubRegion(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const uint8_t* data, size_t size, uint32_t flags)
{
    (void)size;
    (void)flags;
    if (GetGraphicsCaps().hasSparseTextures)
        UpdateSparseTextureTileGLES(m_Api, texture, tileX, tileY, mip, data);
}

void GfxDeviceGLES::SetActiveBackBufferEye(int32_t eye)
{
    const GLenum buffer = eye == 0 ? GLenum(GL_BACK_LEFT) : GLenum(GL_BACK_RIGHT);
    // OpenGL ES has no glDrawBuffer, so there the single buffer is passed as a list of one. Any
    // eye other than 0 selects the right buffer.
    if (IsGLESLevel(m_ContextLevel))
        m_Api.gl.glDrawBuffers(1, &buffer);
    else
        CallGL<DrawBufferProc>(m_Api.gl.glDrawBuffer, buffer);
}

void GfxDeviceGLES::ResetBackBufferBinding(int32_t value)
{
    (void)value;
    // With false the current target's own contents may be discarded; EndFrame passes true, which
    // limits the discard to the default framebuffer.
    if (m_FramebufferSet != nullptr)
        m_FramebufferSet->DiscardOnEndFrame(false);
}

void GfxDeviceGLES::EndFrame()
{
    if (m_FramebufferSet != nullptr)
        m_FramebufferSet->DiscardOnEndFrame(true);
    DataBufferPoolGLES::Get().EndFrame();
    m_InsideFrame = false;
    m_StateChanged = true;
}

void GfxDeviceGLES::PresentFrame()
{
    // Reports the counters and does not reset them. Fields that are not copied below stay zero.
    VorelFrameStats stats = {};
    stats.drawCalls = m_FrameStats.drawCalls;
    stats.batches = m_FrameStats.batches;
    stats.triangles = m_FrameStats.triangles;
    stats.vertices = m_FrameStats.vertices;
    NotifyPresentFrameStats(stats);
}

void GfxDeviceGLES::FlushCommands()
{
    m_Api.Flush(0);
}

void GfxDeviceGLES::FinishRendering()
{
    m_Api.Flush(1);
}
