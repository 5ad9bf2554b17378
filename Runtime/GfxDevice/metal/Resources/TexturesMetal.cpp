/*
 * Makes, fills and replaces the Metal texture behind each texture id. UploadTexture picks a format
 * Metal can take, builds a new texture, puts it in the id's entry and then copies the images in,
 * converting them one by one where needed. Entries come from the shared pool and are found through
 * the native object table, so storing and deleting must touch both. A texture handed to native
 * code is held separately in the entry; when an upload replaces the texture with one of the same
 * shape, a refresh is queued, and RefreshSharedNativeTextures later copies the pixels across.
 */
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/NativeObjectTable.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/Resources/MetalFormats.h"
#include "Runtime/GfxDevice/metal/Resources/MetalTextureEntryPool.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Images/TextureDecompression.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Re-made textures whose handed-out object waits for the new pixels.
struct PendingNativeRefresh
{
    // Holding a reference keeps the address from being reused, so comparing it with the entry's
    // texture tells surely whether this refresh is still current.
    std::shared_ptr<MTLTexture> texture;
    TextureID id;
};

std::vector<PendingNativeRefresh>& PendingRefreshes()
{
    static std::vector<PendingNativeRefresh> s_Pending = [] {
        std::vector<PendingNativeRefresh> pending;
        pending.reserve(4);
        return pending;
    }();
    return s_Pending;
}

// Counts the separately stored images of a level: a cube has 6 faces, an array of 2 cubes has 12.
// A 3D texture counts as 1, as its slices are depth.
uint64_t ElementCount(const MTLTexture& texture)
{
    switch (texture.TextureType())
    {
        case MTLTextureType2DArray:
            return texture.ArrayLength();
        case MTLTextureTypeCube:
            return 6;
        case MTLTextureTypeCubeArray:
            return 6 * texture.ArrayLength();
        default:
            return 1;
    }
}

// A refresh copies level by level and element by element at full size, so all of these must match
// for the copy to fit.
bool SameShape(const MTLTexture& a, const MTLTexture& b)
{
    return a.TextureType() == b.TextureType() && a.MipmapLevelCount() == b.MipmapLevelCount() && ElementCount(a) == ElementCount(b) &&
        a.Width() == b.Width() && a.Height() == b.Height() && a.Depth() == b.Depth();
}

bool IsArrayDimension(int32_t dimension)
{
    return dimension == kMetalTextureDim2DArray || dimension == kMetalTextureDimCubeArray;
}

// Levels the texture gets: none below the smallest edge the upload format can hold.
int32_t LevelCountFor(int32_t dimension, TextureFormat uploadFormat, int32_t requested, int32_t width, int32_t height, int32_t depth)
{
    const bool cube = dimension == kMetalTextureDimCube || dimension == kMetalTextureDimCubeArray;
    const bool fourBitPVRTC = uploadFormat == kTexFormatPVRTC4RGB || uploadFormat == kTexFormatPVRTC4RGBA;
    // For a smallest edge of 4 the chain 4, 2, 1 has two levels below it, so 9 requested levels
    // become 7. A 4-bit PVRTC cube uses 16 and loses four: 5 become 1. At least one level is kept,
    // and the texture's own size caps the result: 8 x 2 allows 4.
    const int32_t minimumEdge = cube && fourBitPVRTC ? 16 : std::max(1, GetMinimumDecodeDimension(uploadFormat));
    const int32_t belowMinimum = CalculateMipMapCount3D(minimumEdge, minimumEdge, 1) - 1;
    const int32_t levels = requested > belowMinimum ? requested - belowMinimum : 1;
    // Array elements do not shrink in number from level to level, so only a real depth lengthens
    // the chain.
    return std::min(levels, CalculateMipMapCount3D(width, height, IsArrayDimension(dimension) ? 1 : depth));
}

// The table is given a plain pointer to an entry of the pool, so DeleteTexture has to clear one
// and free the other. Callers make sure that the id has no entry yet and is within the table's
// range.
void StoreEntry(TextureID id, std::shared_ptr<MTLTexture> texture)
{
    MetalTextureEntry* entry = GetMetalTextureEntryPool().Allocate();
    entry->texture = std::move(texture);
    GetNativeObjectTable().UpdateResource(id.m_ID, entry);
}

// Gives the entry its new texture; a handed-out texture of the same shape is refreshed when the
// next pass ends, one of another shape is let go.
void ReplaceEntryTexture(TextureID id, MetalTextureEntry& entry, std::shared_ptr<MTLTexture> texture)
{
    if ((entry.nativeFlags & 1) != 0)
    {
        if (entry.sharedTexture != nullptr && SameShape(*entry.sharedTexture, *texture))
        {
            // The upload has not written the new texture yet at this point, so the copy is queued
            // rather than made here.
            PendingRefreshes().push_back({texture, id});
        }
        else
        {
            LogFormatted(kLogModeError, 0, __LINE__,
                "You are reformatting texture, after you got pointer to it (through GetNativeTexturePtr).\n"
                "The texture will be updated by creating new Native Texture, and texture returned to you before will never be updated.\n");
            entry.sharedTexture.reset();
            // Clearing the bit lets the next GetNativeTexturePointer hand out the new texture.
            entry.nativeFlags &= ~1u;
        }
    }
    entry.texture = std::move(texture);
}

// Converts one source image into the upload format: block formats are decoded, others blitted.
void ConvertImage(TextureFormat sourceFormat, const uint8_t* source, TextureFormat uploadFormat, uint8_t* converted, int32_t width, int32_t height)
{
    if (IsCompressedTextureFormat(sourceFormat))
    {
        const TextureFormat target = GetDecompressionTargetFormat(sourceFormat);
        // A target other than the upload format might not fit the converted buffer, so that image,
        // like one that fails to decode, is filled with zero bytes.
        if (target != uploadFormat || !DecompressNativeTextureFormat(sourceFormat, target, width, height, source, width, height, converted))
            memset(converted, 0, size_t(CalculateImageSize(width, height, uploadFormat)));
        return;
    }
    const ImageReference from(width, height, int32_t(CalculateImageSize(width, 1, sourceFormat)), sourceFormat, const_cast<uint8_t*>(source));
    ImageReference to(width, height, int32_t(CalculateImageSize(width, 1, uploadFormat)), uploadFormat, converted);
    BlitImageSimple(to, from, kImageBlitCopy);
}
}

namespace TexturesMetal
{
uint32_t TextureTypeForDimension(int32_t dimension)
{
    switch (dimension)
    {
        case kMetalTextureDim3D:
            return MTLTextureType3D;
        case kMetalTextureDimCube:
            return MTLTextureTypeCube;
        case kMetalTextureDim2DArray:
            return MTLTextureType2DArray;
        default:
            return MTLTextureType2D;
    }
}

MetalTextureEntry* GetEntry(TextureID id)
{
    return static_cast<MetalTextureEntry*>(GetNativeObjectTable().GetResource(id.m_ID));
}

void UploadTexture(TextureID id, int32_t dimension, TextureFormat format, const uint8_t* data, size_t bytesPerSlice, int32_t width, int32_t height,
    int32_t depth, int32_t mipCount, bool sRGB)
{
    // Checked first so that an id out of range is reported once and never reaches StoreEntry.
    if (id.m_ID > NativeObjectTable::kMaxID)
    {
        GetEntry(id);  // reports the id
        return;
    }
    MTLDevice* device = GetMetalDevice();
    if (!id.IsValid() || device == nullptr || width <= 0 || height <= 0 || depth <= 0)
        return;

    // A block format the device cannot sample is decoded on the CPU into a plain format that
    // keeps its range.
    TextureFormat madeFormat = format;
    if (IsCompressedTextureFormat(format) && IsCompressedFormatUnsupported(format, sRGB))
    {
        PrintDecompressionWarning(format);
        madeFormat = GetDecompressionTargetFormat(format);
    }
    int32_t uploadFormat = madeFormat;
    // The call may change uploadFormat to the layout the pixel format needs: RGB24, for one, goes
    // up as 4-byte RGBA.
    const uint32_t pixelFormat = GetMetalPixelFormatForTextureFormat(madeFormat, sRGB, &uploadFormat);
    if (dimension == kMetalTextureDimCubeArray || pixelFormat == MTLPixelFormatInvalid)
    {
        LogFormatted(kLogModeError, 0, __LINE__, dimension == kMetalTextureDimCubeArray ? "Metal: texture %u not created: cube arrays are not supported"
                                                                                          : "Metal: texture %u not created: format %d has no Metal pixel format",
            id.m_ID, dimension == kMetalTextureDimCubeArray ? int32_t(dimension) : madeFormat);
        // The id must not keep showing an earlier texture after a refused upload, so its entry
        // goes too.
        DeleteTexture(id);
        return;
    }

    const int32_t levels = LevelCountFor(dimension, uploadFormat, mipCount, width, height, depth);
    MTLTextureDescriptor descriptor;
    descriptor.textureType = TextureTypeForDimension(dimension);
    descriptor.width = uint64_t(width);
    descriptor.height = uint64_t(height);
    // The depth argument means elements for an array and slices for a 3D texture, so it goes into
    // just one of the two fields.
    descriptor.depth = IsArrayDimension(dimension) ? 1 : uint64_t(depth);
    descriptor.pixelFormat = pixelFormat;
    descriptor.arrayLength = IsArrayDimension(dimension) ? uint64_t(depth) : 1;
    descriptor.mipmapLevelCount = uint64_t(levels);
    descriptor.usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget | MTLTextureUsagePixelFormatView;
    std::shared_ptr<MTLTexture> texture = device->NewTexture(descriptor);
    if (texture == nullptr)
    {
        DeleteTexture(id);
        return;
    }
    // An existing entry is kept, so its sampling settings survive the re-upload.
    if (MetalTextureEntry* entry = GetEntry(id))
        ReplaceEntryTexture(id, *entry, texture);
    else
        StoreEntry(id, texture);
    if (data == nullptr)
        return;

    // True both for decoded blocks and for plain formats whose layout was changed above, as either
    // makes the upload format differ from the source format.
    const bool converting = uploadFormat != format;
    const bool packedRows = IsPVRTCTextureFormat(uploadFormat);
    const int32_t levelDepth = IsArrayDimension(dimension) ? 1 : depth;
    const uint64_t elements = ElementCount(*texture);
    uint8_t* temporary = nullptr;
    if (converting)
        temporary = static_cast<uint8_t*>(AllocateWithLabel(CalculateImageSize(width, height, uploadFormat), 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    for (uint64_t element = 0; element < elements; ++element)
    {
        // Each element starts at its own stride, so the bytes of requested levels that were not
        // made are stepped over.
        const uint8_t* source = data + element * bytesPerSlice;
        for (int32_t level = 0; level < levels; ++level)
        {
            const int32_t w = std::max(1, width >> level);
            const int32_t h = std::max(1, height >> level);
            // A 2 x 2 x 8 volume has 8, 4, 2 and 1 slices on its four levels; an array element
            // keeps one.
            const int32_t d = std::max(1, levelDepth >> level);
            const uint64_t uploadRow = CalculateImageSize(w, 1, uploadFormat);
            const uint64_t uploadImage = CalculateImageSize(w, h, uploadFormat);
            for (int32_t z = 0; z < d; ++z)
            {
                const uint8_t* bytes = source;
                if (converting)
                {
                    ConvertImage(format, source, uploadFormat, temporary, w, h);
                    bytes = temporary;
                }
                MTLRegion region = MTLRegion::Make2D(0, 0, uint64_t(w), uint64_t(h));
                region.z = uint64_t(z);
                // Metal wants both strides as 0 for PVRTC, whose data is not laid out in rows.
                texture->ReplaceRegion(region, uint64_t(level), element, bytes, packedRows ? 0 : uploadRow, packedRows ? 0 : uploadImage);
                // The source moves on by its own size, not the uploaded one: a 2 x 1 RGB24 image
                // takes 6 bytes and is uploaded as 8.
                source += converting ? CalculateImageSize(w, h, format) : uploadImage;
            }
        }
    }
    if (temporary != nullptr)
        FreeWithLabel(temporary, kMemTempAlloc);
}

void UploadTexture2D(TextureID id, int32_t dimension, TextureFormat format, const uint8_t* data, int32_t width, int32_t height, int32_t mipCount, bool sRGB)
{
    if (width == 0 || height == 0)
        return;
    UploadTexture(id, dimension, format, data, 0, width, height, 1, mipCount, sRGB);
}

void UploadTextureSubData2D(TextureID id, const uint8_t* data, int32_t mipLevel, int32_t x, int32_t y, int32_t width, int32_t height, TextureFormat format)
{
    MetalTextureEntry* entry = GetEntry(id);
    if (entry == nullptr || entry->texture == nullptr || data == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 || mipLevel < 0)
        return;
    entry->texture->ReplaceRegion(MTLRegion::Make2D(uint64_t(x), uint64_t(y), uint64_t(width), uint64_t(height)), uint64_t(mipLevel), 0, data,
        uint64_t(GetRowBytesFromWidthAndFormat(width, format)), 0);
}

void RegisterTexture(TextureID id, std::shared_ptr<MTLTexture> texture)
{
    if (!id.IsValid())
        return;
    if (MetalTextureEntry* entry = GetEntry(id))
    {
        entry->texture = std::move(texture);
        // The old resolve texture belonged to the replaced surface; keeping it would make
        // GetNativeTexturePointer prefer it over the new texture.
        entry->resolvedTexture.reset();
        return;
    }
    // GetEntry gives null both for an id without an entry and for one out of range; only the first
    // may be stored.
    if (id.m_ID <= NativeObjectTable::kMaxID)
        StoreEntry(id, std::move(texture));
}

void SetResolvedTexture(TextureID id, std::shared_ptr<MTLTexture> texture)
{
    MetalTextureEntry* entry = GetEntry(id);
    if (entry == nullptr)
        return;
    // Native code that was handed the multisampled texture gets what shaders read from now on.
    if (entry->sharedTexture != nullptr && entry->sharedTexture == entry->texture && texture != nullptr)
        entry->sharedTexture = texture;
    entry->resolvedTexture = std::move(texture);
}

void DeleteTexture(TextureID id)
{
    MetalTextureEntry* entry = GetEntry(id);
    if (entry == nullptr)
        return;
    // Cleared before the entry is freed, so the table never points at a slot the pool may hand out
    // again. A refresh still queued for the id is skipped later, as its entry is gone.
    GetNativeObjectTable().UpdateResource(id.m_ID, nullptr);
    GetMetalTextureEntryPool().Free(entry);
}

MTLTexture* GetNativeTexturePointer(TextureID id)
{
    MetalTextureEntry* entry = GetEntry(id);
    if (entry == nullptr)
        return nullptr;
    // Only the first successful request chooses an object; bit 0 then fixes it for later ones. An
    // entry without a texture returns before the bit is set, so a later request can still succeed.
    if ((entry->nativeFlags & 1) == 0)
    {
        // Shaders read the resolve texture of a multisampled surface, so native code gets it too.
        std::shared_ptr<MTLTexture> handed = entry->resolvedTexture != nullptr ? entry->resolvedTexture : entry->texture;
        if (handed == nullptr)
            return nullptr;
        entry->sharedTexture = std::move(handed);
        entry->nativeFlags |= 1;
    }
    return entry->sharedTexture.get();
}

void RefreshSharedNativeTextures()
{
    std::vector<PendingNativeRefresh>& pending = PendingRefreshes();
    if (pending.empty())
        return;
    MetalEncoderState& state = GetMetalEncoderState();
    state.OpenCommandBuffer();
    std::shared_ptr<MTLBlitCommandEncoder> blit = state.CommandBuffer() != nullptr ? state.GetBlitEncoder() : nullptr;
    if (blit != nullptr)
    {
        for (const PendingNativeRefresh& refresh : pending)
        {
            const MetalTextureEntry* entry = GetEntry(refresh.id);
            // Of several re-uploads before one pass just the last matches the entry's texture, so
            // the pixels are copied once. Deleted ids and let-go textures drop out here as well.
            if (entry == nullptr || entry->texture == nullptr || entry->sharedTexture == nullptr || entry->texture != refresh.texture)
                continue;
            const MTLTexture& shared = *entry->sharedTexture;
            const uint64_t elements = ElementCount(shared);
            for (uint64_t element = 0; element < elements; ++element)
            {
                for (uint64_t level = 0; level < shared.MipmapLevelCount(); ++level)
                {
                    const MTLRegion region{0, 0, 0, shared.LevelWidth(level), shared.LevelHeight(level), shared.LevelDepth(level)};
                    blit->CopyFromTexture(entry->texture, element, level, region, entry->sharedTexture, element, level, 0, 0, 0);
                }
            }
        }
        // Metal allows one open encoder per command buffer, so the blit has to end before the next
        // pass begins.
        blit->EndEncoding();
    }
    pending.clear();
}

void SetTextureParams(TextureID id, const GfxTextureSamplingParams& params)
{
    MetalTextureEntry* entry = GetEntry(id);
    if (entry == nullptr)
        return;
    entry->filterMode = uint8_t(params.filter);
    entry->wrapU = uint8_t(params.wrapU);
    entry->wrapV = uint8_t(params.wrapV);
    entry->wrapW = uint8_t(params.wrapW);
    entry->anisotropy = uint8_t(params.anisotropy);
    // Replaces bit 0 alone: compareMode 0 sets it, every other value clears it.
    entry->samplerFlags = uint8_t((entry->samplerFlags & ~1u) | (params.compareMode == 0 ? 1u : 0u));
}

size_t GetPendingNativeRefreshCount()
{
    return PendingRefreshes().size();
}
}
