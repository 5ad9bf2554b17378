/*
 * Keeps a 2D texture's pixels in a reference-counted CPU block and turns them into one or two
 * device textures. InitTexture or Transfer sets up sizes and the block, pixel methods edit it, and
 * Apply or UploadTexture sends it to the device; textures with stream data go through the
 * asynchronous upload description instead. Where the device cannot take the data size, the main id
 * gets a scaled copy and the second id an edge-padded one. The block may be shared with the device
 * or other textures, so code that edits pixels must unshare it before taking pointers into it.
 */
#include "Runtime/Graphics/Textures/Texture2D.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Images/PixelAccess.h"
#include "Runtime/Graphics/Images/TextureDecompression.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/Paths/FileUtilities.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Streaming/TextureStreamingManager.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Utilities/BitUtility.h"
#include "Runtime/Utilities/LogOnce.h"

TypeRecord Texture2D::s_TypeRecord {};

namespace
{
// Inclusive upper limit for each side, applied both when a texture is created and when one is read
// from a file.
const int32_t kMaxTexture2DSize = 16384;

// Sizes compare as unsigned values, so negative ones are out of range too.
bool IsSizeInRange(int32_t width, int32_t height)
{
    // Zero passes, so a 0x0 texture can be created and loaded; UploadTexture and the pixel
    // accessors handle that degenerate case themselves.
    return uint32_t(width) <= uint32_t(kMaxTexture2DSize) && uint32_t(height) <= uint32_t(kMaxTexture2DSize);
}

// Whether every image's bytes, with the slack pixel after them, fit the 32-bit byte count that
// the images are stored under. Sizes are in range, so the product cannot wrap.
bool FitsStoredByteCount(uint64_t imageSize, int32_t imageCount, TextureFormat format)
{
    // A negative image count is taken as zero so that the cast cannot turn it into a huge factor.
    // With 16384x16384 pixels of 4 bytes and no mips an image takes 2^30 bytes: three images plus
    // 4 slack bytes fit, four reach 2^32 and are refused.
    return imageSize * uint64_t(std::max(imageCount, 0)) + uint64_t(GetBytesPerPixel(format)) <= 0xFFFFFFFFull;
}

// The power of two at or above a size, or the largest int when that power lies past it.
int64_t PowerOfTwoAtLeast(int64_t size)
{
    // 2^30 is the largest power of two an int32_t can hold, so sizes above it saturate instead of
    // wrapping. Negative sizes become 0 before the unsigned cast.
    return size > (int64_t(1) << 30) ? INT32_MAX : int64_t(NextPowerOfTwo(uint32_t(std::max<int64_t>(size, 0))));
}

// The level is read by its use in GetGPUSize: 0 means no free sizes at all, 1 allows them only
// without mips, 2 allows them with mips too.
int32_t NonPowerOfTwoSupport()
{
    return GetGraphicsCaps().nonPowerOfTwoLevel[0];
}

bool CanSampleFormat(TextureFormat format)
{
    return GetGraphicsCaps().IsFormatSupported(GetGraphicsFormatForTextureFormat(format, false), 0, 0);
}

// A view of one level of one image of a block of plain pixels.
ImageReference LevelView(const SharedTextureData& data, int32_t image, int32_t mip)
{
    ImageReference view;
    data.GetImageReference(view, image, mip);
    return view;
}

// Images lie one after another, each with its whole mip chain. For 4x4 RGBA32 with three levels an
// image takes 64 + 16 + 4 = 84 bytes, so image 1, mip 1 starts at 84 + 64 = 148. Nothing is
// range-checked here, and the const is cast away, so a caller that writes must check its indices
// and unshare the block first.
uint8_t* LevelPixels(const SharedTextureData& data, int32_t image, int32_t mip)
{
    const uint64_t offset = uint64_t(image) * data.imageSize + CalculateMipMapOffset(data.width, data.height, data.format, mip);
    return const_cast<uint8_t*>(data.pixels.data()) + offset;
}
}

// The second id is reserved up front, though it only gets contents when an upload needs a padded
// copy. CleanupBeforeDestroy gives it back.
Texture2D::Texture2D(MemLabelId label) : Texture(label)
{
    if (IsGfxDevice())
        m_SecondTexID = GetGfxDevice().CreateTextureID();
}

// Only the reference to the CPU block is given up here; device textures and the second id are
// released in CleanupBeforeDestroy.
Texture2D::~Texture2D()
{
    DropTextureData();
}

// The block's own format takes precedence over m_Format, since SetSharedTextureData can swap the
// block without touching the member. The creation flag counts as well, because InitTexture leaves
// it set for formats that have no crunched counterpart.
bool Texture2D::IsCrunchedData() const
{
    const TextureFormat format = m_TexData != nullptr ? m_TexData->format : m_Format;
    return IsCrunchedTextureFormat(format) || (m_CreationFlags & kCrunched) != 0;
}

void Texture2D::CleanupBeforeDestroy()
{
    // Order matters: the streaming manager lets go of the texture first, and the device textures
    // are deleted while the second id is still valid. Only then is that id unmapped, freed and
    // cleared.
    GetTextureStreamingManager().RemoveTexture(*this);
    UnloadFromGPU(true);
    TextureIdMapRemove(m_SecondTexID);
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_SecondTexID);
    m_SecondTexID = TextureID();
    Super::CleanupBeforeDestroy();
}

void Texture2D::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // A streamed texture starts at the level streaming would give it first.
    const int32_t skip = m_StreamingMipmaps ? GetTextureStreamingManager().GetInitialLevelReduction() : 0;
    // The clamp leaves at least the last level to upload: an initial reduction of 3 on a texture
    // with two mips skips just one. A texture without stream data queues nothing here and is
    // uploaded in AwakeFromLoad.
    ScheduleStreamedUpload(std::min(skip, std::max(m_MipCount - 1, 0)));
}

void Texture2D::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // With bit 0x20 set, the texture is neither completed nor uploaded here, and
    // CompleteStreamedData does not get to register it for streaming.
    if ((mode & 0x20) != 0)
        return;
    // CompleteStreamedData must run even for textures without stream data, because it also
    // registers them with the streaming manager. When there is a stream path it drops the CPU
    // block whatever it returns, so the second test then prevents an upload without pixels.
    if (!CompleteStreamedData() && m_TexData != nullptr)
        UploadTexture();
}

void Texture2D::Reset()
{
    GetTextureStreamingManager().RemoveTexture(*this);
    Super::Reset();
    m_TextureSettings = GLTextureSettings();
    m_StreamingMipmaps = false;
    m_StreamingMipmapsPriority = 0;
}

// After a scaled upload the stored texel size may still be that of the enlarged device texture.
// With a padded copy in use the answer is therefore taken from the data size: a width of 100 held
// in 128 gives 1/100, not 1/128.
Vector2f Texture2D::GetTexelSize() const
{
    if (m_HasPaddedCopy)
        return Vector2f(1.0f / m_Width, 1.0f / m_Height);
    return Texture::GetTexelSize();
}

// Rounds one side up to whole blocks, then to a power of two where the device demands it. With a
// rounding block of 4, a side of 5 becomes 8. An uncompressed side of 100 stays 100 at support
// level 2, but at level 1 it becomes 128 with mips and stays 100 without, and at level 0 it
// becomes 128 either way.
int32_t Texture2D::GetGPUSize(int32_t size, bool hasMips, TextureFormat format)
{
    // Rounded in 64 bits, so a size near the int range does not wrap; the result saturates.
    const int64_t block = GetTextureSizeRoundingBlock(format);
    int64_t rounded = (int64_t(size) + block - 1) / block * block;
    const int32_t support = NonPowerOfTwoSupport();
    // This applies with or without mips, so at support level 1 a compressed texture without mips
    // is still rounded where the device asks for it, although the next test would let it through.
    if (IsCompressedTextureFormat(format) && support <= 1 && GetGraphicsCaps().requiresPowerOfTwoCompressedTextures)
        rounded = PowerOfTwoAtLeast(rounded);
    if (!(hasMips ? support == 2 : support >= 1))
        rounded = PowerOfTwoAtLeast(rounded);
    return int32_t(std::min<int64_t>(rounded, INT32_MAX));
}

// Tells UploadTexture and FillAsyncUploadDescription whether a non-power-of-two size can go to the
// device unchanged. The rules have to stay in step with GetGPUSize. A format of -1 means none is
// set yet and is judged as ARGB32.
bool Texture2D::CanUseDataSizeOnGPU() const
{
    const int32_t support = NonPowerOfTwoSupport();
    if (support == 0)
        return false;
    const TextureFormat format = m_TexData != nullptr ? m_TexData->format : (m_Format == -1 ? kTexFormatARGB32 : m_Format);
    if (support == 1 && GetGraphicsCaps().requiresPowerOfTwoCompressedTextures && IsCompressedTextureFormat(format))
        return false;
    return HasMipMap() ? support == 2 : support >= 1;
}

// Discarded pixels and external textures have no source to upload from again, so they are ruled
// out before anything else. Otherwise a CPU block or the readable flag is enough, and failing
// those the object needs a file behind it.
bool Texture2D::CanReloadData() const
{
    if (m_DataDiscarded || (m_CreationFlags & kExternalTexture) != 0)
        return false;
    if (m_TexData != nullptr || m_IsReadable)
        return true;
    return HasPersistentBacking();
}

// Makes every check that can fail before the native texture is registered or Allocate is called,
// so a false return leaves the existing texture, its pixels and its device copy as they were. A
// mipCount of -1 asks for a count derived from the flags; other values are passed on and checked
// against the chain length in Allocate.
bool Texture2D::InitTexture(int32_t width, int32_t height, TextureFormat format, int32_t flags, int32_t imageCount, int32_t mipCount, void* nativeTexture,
    int32_t nativeDimension)
{
    if (!IsSizeInRange(width, height))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Texture has out of range width / height");
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Invalid texture format (%d) for Texture2D", format);
        return false;
    }
    // Just this range of formats is checked against the device. Other valid formats are accepted
    // even if it cannot sample them.
    if (format >= kTexFormatRHalf && format <= kTexFormatVideoYUV && !CanSampleFormat(format))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "TextureFormat %d is not supported on this platform", format);
        return false;
    }
    const bool mipChain = (flags & kMipmapMask) != 0;
    // The count comes from the device size, not the data size. A 100x100 texture has 7 levels, but
    // if the device needs 128x128 the chain has 8.
    if (mipCount == -1)
        mipCount = mipChain ? CalculateFullMipCount(GetGPUSize(width, true, format), GetGPUSize(height, true, format)) : 1;

    // Stays 0 for crunched data, whose byte count does not follow from size and format.
    uint64_t imageSize = 0;
    if (IsCrunchedTextureFormat(format))
    {
        flags |= kCrunched;
    }
    else if ((flags & kCrunched) == 0)
    {
        imageSize = mipChain ? CalculateMipChainSize(width, height, format, mipCount) : CalculateImageSize(width, height, format);
        if (!FitsStoredByteCount(imageSize, imageCount, format))
            return false;
    }
    if (nativeTexture != nullptr && IsGfxDevice())
    {
        GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture, nativeDimension);
        // This flag makes Allocate leave out the CPU block and makes UnloadFromGPU unregister the
        // id.
        flags |= kExternalTexture;
    }
    if ((flags & kCrunched) != 0)
    {
        // Callers may ask for crunching with the plain format and the flag; the format is replaced
        // so that later checks on the format alone agree. Formats without a counterpart keep their
        // value, and only the flag marks them.
        switch (format)
        {
        case kTexFormatDXT1: format = kTexFormatDXT1Crunched; break;
        case kTexFormatDXT5: format = kTexFormatDXT5Crunched; break;
        case kTexFormatETCRGB: format = kTexFormatETCRGBCrunched; break;
        case kTexFormatETC2RGBA: format = kTexFormatETC2RGBACrunched; break;
        default: break;
        }
    }
    Allocate(width, height, format, imageSize, flags, imageCount, mipCount);
    return true;
}

// Replaces the whole state of the texture. Callers validate size and format first, because nothing
// is checked here apart from the mip count. Nothing is uploaded either; the new pixels reach the
// device with the next UploadTexture.
void Texture2D::Allocate(int32_t width, int32_t height, TextureFormat format, uint64_t imageSize, int32_t flags, int32_t imageCount, int32_t mipCount)
{
    GetTextureStreamingManager().RemoveTexture(*this);
    DropTextureData();
    // The unload acts on the creation flags and upload state of the texture being replaced, so it
    // has to come before m_CreationFlags is overwritten.
    if ((flags & kKeepDeviceTexture) == 0)
        UnloadFromGPU(true);
    m_CreationFlags = flags;
    m_TextureDimension = 2;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_CompleteImageSize = imageSize;
    m_ImageCount = imageCount;
    const bool mipChain = (flags & kMipmapMask) != 0;
    m_GPUWidth = GetGPUSize(width, mipChain, format);
    m_GPUHeight = GetGPUSize(height, mipChain, format);
    const int32_t fullChain = CalculateFullMipCount(m_GPUWidth, m_GPUHeight);
    // A count outside 1 to the full chain falls back to a single level rather than to the nearest
    // valid count: 64x64 has 7 levels, so asking for 8 gives 1.
    m_MipCount = mipCount > 0 && mipCount <= fullChain ? mipCount : 1;
    if ((flags & kExternalTexture) == 0)
    {
        // Objects made under the texture cache label keep their pixels under it too; all others
        // use the general texture label.
        const MemLabelId label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
        m_TexData = NewObjectWithLabel<SharedTextureData>(label, label, width, height, format, imageSize, imageCount, m_MipCount, true,
            (flags & kNoFill) == 0);
    }
    SetTexelSize(1.0f / m_GPUWidth, 1.0f / m_GPUHeight);
    SetPowerOfTwoFlag();
    if (GetTextureStreamingManager().IsActive())
        GetTextureStreamingManager().AddTexture(*this);
}

void Texture2D::SetPowerOfTwoFlag()
{
    // Judged on the data size, not the device size: it answers whether the pixels can be uploaded
    // as they are on a device without non-power-of-two support.
    m_PowerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
}

// Gives up this texture's reference only. The block lives on while the device or another texture
// holds one.
void Texture2D::DropTextureData()
{
    if (m_TexData == nullptr)
        return;
    m_TexData->Release();
    m_TexData = nullptr;
}

void Texture2D::ReleaseTextureData()
{
    DropTextureData();
    UnloadFromGPU(true);
}

// Copy on write: with other holders present, the texture moves to its own clone and the others
// keep the old pixels. The clone is made before the release, while the source is sure to be alive.
// Pointers and views taken earlier still refer to the old block, so they must be fetched again
// after this call.
void Texture2D::UnshareTextureData()
{
    if (m_TexData == nullptr || m_TexData->GetRefCount() <= 1)
        return;
    SharedTextureData* copy = m_TexData->Clone(kMemTexture);
    m_TexData->Release();
    m_TexData = copy;
}

// Compatibility is tested only when there is a block to compare with, so a texture without one
// accepts any block. Null just drops the current one. Size and format members are not updated from
// the new block.
bool Texture2D::SetSharedTextureData(SharedTextureData* data)
{
    if (m_TexData != nullptr && data != nullptr && !m_TexData->IsCompatible(*data))
        return false;
    // Retained before the old block is dropped, so passing the block the texture already holds
    // does not free it.
    if (data != nullptr)
        data->Retain();
    DropTextureData();
    m_TexData = data;
    return true;
}

// Describes the read from the stream file and the upload that follows, and records on the texture
// what the device will hold. It therefore changes m_HasPaddedCopy, m_Uploaded, the texel size and,
// in mode 6, the GPU size before any bytes have moved.
void Texture2D::FillAsyncUploadDescription(AsyncTextureUploadRecord& request, int32_t mipArgument)
{
    int32_t mipCount = m_MipCount;
    int32_t width = m_Width;
    int32_t height = m_Height;
    uint64_t offset = m_StreamData.offset;
    // Crunched data is read whole: its levels cannot be cut out of the file.
    if (mipArgument != 0 && GetDimension() != 4 && !IsCrunchedData())
    {
        // Skipping works by starting the read later in the file. For 256x256 RGBA32 with 9 levels
        // and two skipped, the offset grows by 262144 + 65536 = 327680 bytes, and 64x64 with 7
        // levels remains.
        const int32_t skipped = CalculateSkippedMipLevels(width, height, mipCount, mipArgument, false);
        offset += CalculateMipMapOffset(width, height, m_Format, skipped);
        mipCount -= skipped;
        width = std::max(1, width >> skipped);
        height = std::max(1, height >> skipped);
    }
    request.format = m_Format;
    request.sourceFormat.format = request.uploadFormat.format = m_Format;
    // Stored paths name the streamed file as the player opens it, relative to its Data folder.
    request.path = ToAbsolutePath(m_StreamData.path);
    request.streamOffset = offset;
    request.uploadWidth = width;
    request.uploadHeight = height;
    request.mipArgument = mipArgument;
    // Taken from the texture's full mip count, so a texture cut down to its last level is still
    // described as having mips.
    const bool hasMips = HasMipMap();
    if (IsCrunchedData())
        request.dataSize = m_StreamData.size;
    else
        request.dataSize = hasMips ? CalculateMipChainSize(width, height, m_Format, mipCount) : CalculateImageSize(width, height, m_Format);
    request.imageCount = m_ImageCount;
    request.readWidth = width;
    request.readHeight = height;
    if (hasMips)
        request.flags |= AsyncTextureUploadRecord::kHasMips;

    const int32_t block = GetTextureSizeRoundingBlock(m_Format);
    // The data must be converted when a side is not a whole number of blocks, which can also
    // happen after skipping levels, or when the device does not take the size.
    const bool convert = width % block != 0 || height % block != 0 || (!m_PowerOfTwo && !CanUseDataSizeOnGPU());
    if (!convert)
        SetTexelSize(1.0f / m_Width, 1.0f / m_Height);
    else
    {
        request.flags |= AsyncTextureUploadRecord::kSecondaryImageSets;
        // Compressed data cannot be rescaled in its own format, so the upload set is plain RGBA32,
        // the same choice MakeTextureDataCopyForGPU makes.
        request.uploadFormat.format = IsCompressedTextureFormat(m_Format) ? kTexFormatRGBA32 : m_Format;
        // Each record is rounded by its own format, so the two sizes can differ. With a source
        // rounding block of 4 and free sizes on the device, 5x5 gives 8x8 for the source and 5x5
        // for the RGBA32 upload. Without conversion these sizes stay 0.
        for (AsyncTextureUploadFormat* record : {&request.sourceFormat, &request.uploadFormat})
        {
            record->width = GetGPUSize(width, hasMips, record->format);
            record->height = GetGPUSize(height, hasMips, record->format);
            record->size = hasMips ? CalculateMipChainSize(record->width, record->height, record->format, mipCount)
                                   : CalculateImageSize(record->width, record->height, record->format);
            record->imageCount = m_ImageCount;
        }
        // In mode 6 there is no second texture; the one device texture has the upload size, and
        // the texel size set further down follows it.
        if (m_LightmapFormat == 6)
        {
            m_GPUWidth = request.uploadFormat.width;
            m_GPUHeight = request.uploadFormat.height;
        }
    }
    request.sourceFormat.mipCount = request.uploadFormat.mipCount = mipCount;
    request.SetSamplerMipCount(mipCount);

    if ((GetGPUSize(width, hasMips, m_Format) != width || GetGPUSize(height, hasMips, m_Format) != height) && m_LightmapFormat != 6)
    {
        request.flags |= AsyncTextureUploadRecord::kSeparateAlpha;
        m_HasPaddedCopy = true;
        request.paddedTexture = GetTextureID();
    }
    if (m_LightmapFormat == 6)
        SetTexelSize(1.0f / m_GPUWidth, 1.0f / m_GPUHeight);
    // Set while the upload is only being described, so that an UnloadFromGPU from now on deletes
    // the device texture.
    m_Uploaded = true;
}

bool Texture2D::CompleteStreamedData()
{
    // Registration happens whether or not the pixels are streamed. A format of -1 marks a texture
    // that was never set up, which has nothing to stream.
    if (m_Format != -1)
        GetTextureStreamingManager().AddTexture(*this);
    if (m_StreamData.path.empty())
        return false;
    if ((m_Width != m_GPUWidth || m_Height != m_GPUHeight) && m_LightmapFormat != 6)
        TextureIdMapInsert(GetTextureID(), this);
    const bool completed = Super::CompleteStreamedData();
    // The pixels of a streamed texture belong to the device, so the CPU block goes even when the
    // base class reports that the upload was not completed.
    DropTextureData();
    return completed;
}

bool Texture2D::NeedsCompleteMipChain(const GfxDevice& device) const
{
    // OpenGL ES devices without a maximum-level control sample only complete chains, so a
    // mipmapped texture with a partial chain uploads a scaled copy with every level.
    const int32_t renderer = device.GetRenderer();
    if ((renderer != 8 && renderer != 11 && renderer != 17) || GetGraphicsCaps().hasTextureMaxLevel)
        return false;
    // A 256x256 texture stored with 4 of its 9 levels needs the scaled copy; a texture with a
    // single level does not.
    return HasMipMap() && m_MipCount < CalculateFullMipCount(m_GPUWidth, m_GPUHeight);
}

// The scaled copy gets a full chain, which is what NeedsCompleteMipChain relies on. The padded one
// keeps the stored level count, since each of its levels is taken from the same level of the
// source.
SharedTextureData* Texture2D::MakePaddedCopy(bool scaled) const
{
    const int32_t mipCount = scaled ? (HasMipMap() ? CalculateFullMipCount(m_GPUWidth, m_GPUHeight) : 1) : m_TexData->mipCount;
    return MakeTextureDataCopyForGPU(*m_TexData, m_GPUWidth, m_GPUHeight, mipCount, scaled);
}

// Returns a new block with one reference that the caller must release. Padding keeps a compressed
// format because whole blocks can be copied; scaling has to decode, so the copy becomes RGBA32.
// The block is created without a fill, as FillTextureDataCopyForGPU clears it.
SharedTextureData* MakeTextureDataCopyForGPU(const SharedTextureData& source, int32_t gpuWidth, int32_t gpuHeight, int32_t mipCount, bool scaled)
{
    const bool compressed = IsCompressedTextureFormat(source.format);
    const TextureFormat format = scaled && compressed ? kTexFormatRGBA32 : source.format;
    const uint64_t imageSize = CalculateMipChainSize(gpuWidth, gpuHeight, format, mipCount);
    SharedTextureData* copy = NewObjectWithLabel<SharedTextureData>(kMemTexture, kMemTexture, gpuWidth, gpuHeight, format, imageSize, source.imageCount,
        mipCount, true, false);
    FillTextureDataCopyForGPU(source, *copy, scaled);
    return copy;
}

void FillTextureDataCopyForGPU(const SharedTextureData& source, SharedTextureData& destination, bool scaled)
{
    SharedTextureData* const copy = &destination;
    const bool compressed = IsCompressedTextureFormat(source.format);
    const TextureFormat format = copy->format;
    const int32_t gpuWidth = copy->width;
    const int32_t gpuHeight = copy->height;
    const int32_t mipCount = copy->mipCount;
    // Levels that cannot be decoded below are skipped, so the clear keeps them from showing
    // leftover memory.
    if (!copy->pixels.empty())
        std::memset(copy->pixels.data(), 0, copy->pixels.size());
    for (int32_t image = 0; image < source.imageCount; ++image)
    {
        for (int32_t mip = 0; mip < mipCount; ++mip)
        {
            const int32_t targetWidth = std::max(1, gpuWidth >> mip);
            const int32_t targetHeight = std::max(1, gpuHeight >> mip);
            if (scaled)
            {
                ImageReference target = LevelView(*copy, image, mip);
                // Each target level is scaled from the stored level that fits it best, not from
                // the one with the same number, because a target chain can have more levels than
                // the source.
                const int32_t sourceMip = FindBestFittingMip(source.width, source.height, source.mipCount, targetWidth, targetHeight);
                if (!compressed)
                {
                    BlitImageSimple(target, LevelView(source, image, sourceMip), kImageBlitBilinearScale);
                    continue;
                }
                const int32_t levelWidth = std::max(1, source.width >> sourceMip);
                const int32_t levelHeight = std::max(1, source.height >> sourceMip);
                const int32_t minimum = std::max(GetMinimumDecodeDimension(source.format), 1);
                // The decoder works on whole blocks, so the level size is rounded up to its
                // minimum: with a minimum of 4, a 2x2 level is decoded as 4x4. The clip below
                // takes just the real 2x2 texels, so the block's filler is not blended into the
                // result.
                Image decoded((levelWidth + minimum - 1) / minimum * minimum, (levelHeight + minimum - 1) / minimum * minimum, kTexFormatRGBA32);
                if (DecompressNativeTextureFormat(source.format, kTexFormatRGBA32, decoded.GetWidth(), decoded.GetHeight(), LevelPixels(source, image, sourceMip),
                        decoded.GetWidth(), decoded.GetHeight(), decoded.GetImageData()))
                    BlitImageSimple(target, decoded.ClipImage(0, 0, levelWidth, levelHeight), kImageBlitBilinearScale);
                continue;
            }
            // In the padded copy the image keeps its texel size and sits at the origin of the
            // larger level. With 100x60 in 128x64, mip 1 holds 50x30 texels in 64x32, and the
            // remaining area is filled from the image's edges.
            const int32_t sourceWidth = std::max(1, source.width >> mip);
            const int32_t sourceHeight = std::max(1, source.height >> mip);
            if (compressed)
            {
                CopyCompressedImageRows(format, LevelPixels(source, image, mip), sourceWidth, sourceHeight, LevelPixels(*copy, image, mip), targetWidth,
                    targetHeight, true);
                continue;
            }
            ImageReference target = LevelView(*copy, image, mip);
            BlitImage(target, 0, 0, LevelView(source, image, mip));
            PadImageEdges(target.GetImageData(), targetWidth, targetHeight, format, sourceWidth, sourceHeight);
        }
    }
}

// Chooses what each device id receives, uploads the main id first and the second only when data
// and device sizes differ, then drops the CPU pixels of a non-readable texture. Both blocks are
// held by their own reference, and each path below has to give up each reference exactly once.
void Texture2D::UploadTexture()
{
    // A block without the bytes its sizes promise (an unread, non-readable copy) is no data: the
    // device would read past it.
    const bool hasPixels = m_TexData != nullptr
        && (IsCrunchedData() ? !m_TexData->pixels.empty() : m_TexData->pixels.size() >= m_TexData->imageSize * uint64_t(std::max(m_TexData->imageCount, 0)));
    if (!hasPixels)
    {
        if ((m_CreationFlags & kExternalTexture) != 0)
            LogFormatted(kLogModeAssert, GetInstanceID(), __LINE__, "You are trying to upload data for texture created with external texture pointer");
        else
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "No texture data available to upload");
        return;
    }
    // A degenerate texture, or running without a device, is not an error: nothing is uploaded and
    // the pixels are kept.
    if (m_Width == 0 || m_Height == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;

    const int32_t block = GetTextureSizeRoundingBlock(m_TexData->format);
    SharedTextureData* main = nullptr;
    SharedTextureData* padded = nullptr;
    if (m_Width % block == 0 && m_Height % block == 0 && (m_PowerOfTwo || CanUseDataSizeOnGPU()) && !NeedsCompleteMipChain(device))
    {
        // The device gets the texture's own pixels by reference, never a copy.
        main = padded = m_TexData;
        // Retained twice because main and padded are released separately below, even when both are
        // the texture's own block.
        m_TexData->Retain();
        m_TexData->Retain();
        SetTexelSize(1.0f / m_Width, 1.0f / m_Height);
    }
    else if (m_LightmapFormat != 6)
    {
        // The main id samples the image stretched over the full device size, so ordinary
        // coordinates work on it. The second id holds the image unscaled with padded edges, and
        // goes to the device only if the sizes differ.
        main = MakePaddedCopy(true);
        padded = MakePaddedCopy(false);
    }
    else
    {
        // Mode 6 puts the padded image on the main id and uses no second texture, so the other
        // reference is merely the texture's own block.
        main = MakePaddedCopy(false);
        padded = m_TexData;
        m_TexData->Retain();
    }
    if (m_LightmapFormat == 6)
    {
        // The copy's size becomes the GPU size, which also keeps the test for a second upload
        // below from depending on an outdated value.
        m_GPUWidth = main->width;
        m_GPUHeight = main->height;
        SetTexelSize(1.0f / m_GPUWidth, 1.0f / m_GPUHeight);
    }

    uint32_t uploadFlags = kUploadKeepsSource;
    uploadFlags |= m_IsReadable ? uint32_t(kUploadReadable) : 0u;
    uploadFlags |= IsCrunchedData() ? uint32_t(kUploadCrunched) : 0u;
    uploadFlags |= (m_CreationFlags & kUploadFlag8) != 0 ? uint32_t(kUploadCreationFlag20) : 0u;

    Texture2DUploadRequest request;
    request.texture = m_TexID;
    request.pixels = main->pixels.data();
    request.size = main->imageSize;
    request.width = main->width;
    request.height = main->height;
    // The texture's own block is uploaded with the texture's level count; a copy has a count of
    // its own, which may be longer.
    request.mipCount = main == m_TexData ? m_MipCount : main->mipCount;
    request.format = main->format;
    request.forcedFallbackFormat = m_ForcedFallbackFormat;
    request.uploadFlags = uploadFlags;
    request.usageMode = m_LightmapFormat;
    request.colorSpace = GetActiveTextureColorSpace();
    request.masterTextureLimit = GetMasterTextureLimit();
    request.device = &device;
    request.padded = m_LightmapFormat == 6 && (m_Width < main->width || m_Height < main->height);
    request.downscaleFallback = m_DownscaleFallback;
    if (!UploadTexture2DData(request))
    {
        // Nothing reached the device: the texture stays unuploaded and keeps its CPU pixels.
        main->Release();
        padded->Release();
        return;
    }
    TextureIdMapInsert(m_TexID, this);
    ApplyTextureSettings(m_TextureSettings, m_TexID, m_TextureDimension, main->mipCount > 1, GetActiveTextureColorSpace(), GetShadowSamplingMode(),
        !IsPowerOfTwo(main->width) || !IsPowerOfTwo(main->height));
    m_Uploaded = true;
    // Handed to the device instead of released directly, because the request passed a bare pointer
    // into these pixels. On the failure path above nothing reached the device, so a plain release
    // is enough there.
    device.ReleaseSharedTextureData(main);

    if ((m_Width != m_GPUWidth || m_Height != m_GPUHeight) && m_LightmapFormat != 6)
    {
        m_HasPaddedCopy = true;
        request.texture = m_SecondTexID;
        request.pixels = padded->pixels.data();
        request.size = padded->imageSize;
        request.width = padded->width;
        request.height = padded->height;
        request.mipCount = padded->mipCount;
        request.format = padded->format;
        // The second texture drops the readable and crunched flags.
        request.uploadFlags = kUploadKeepsSource;
        request.padded = false;
        UploadTexture2DData(request);
        TextureIdMapInsert(m_SecondTexID, this);
        ApplyTextureSettings(m_TextureSettings, m_SecondTexID, m_TextureDimension, padded->mipCount > 1, GetActiveTextureColorSpace(),
            GetShadowSamplingMode(), !IsPowerOfTwo(padded->width) || !IsPowerOfTwo(padded->height));
        device.ReleaseSharedTextureData(padded);
    }
    else
    {
        padded->Release();
    }
    device.SetTextureName(m_TexID, GetName());
    // This gives up the texture's own reference only. From here on pixel access fails, and a later
    // ReloadToGPU depends on the file.
    if (!m_IsReadable)
        DropTextureData();
}

// The mips are rebuilt first because the upload sends the whole chain and may then drop the CPU
// pixels.
void Texture2D::Apply()
{
    RebuildMipMap();
    UploadTexture();
}

void Texture2D::RebuildMipMap()
{
    if (((m_CreationFlags & kMipmapMask) == 0 && !HasMipMap()) || m_TexData == nullptr)
        return;
    if (IsCompressedTextureFormat(m_TexData->format))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    // Must come before LevelPixels: the device may still hold the block from the last upload, and
    // the levels are rewritten in place.
    UnshareTextureData();
    for (int32_t image = 0; image < m_TexData->imageCount; ++image)
        CreateMipMap(LevelPixels(*m_TexData, image, 0), m_TexData->width, m_TexData->height, 1, m_TexData->format);
}

// The readable flag is cleared before the upload, since UploadTexture looks at it to decide
// whether to drop the pixels. The discarded flag then makes ReloadToGPU, CanReloadData and an
// unforced UnloadFromGPU treat the device copy as the only one. Compressed data skips the mip
// rebuild and is uploaded with the levels it has.
void Texture2D::ApplyPixelChanges(bool updateMipMaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_DataDiscarded = true;
    }
    const TextureFormat format = m_TexData != nullptr ? m_TexData->format : m_Format;
    if (updateMipMaps && !IsCompressedTextureFormat(format))
        Apply();
    else
        UploadTexture();
}

void Texture2D::ApplySettings()
{
    const TextureFormat format = m_Format == -1 ? kTexFormatARGB32 : m_Format;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t graphicsFormat = GetGraphicsFormatForTextureFormat(format, false);
    const int32_t sampled = caps.FindSupportedCompatibleFormat(graphicsFormat, 0);
    // If the device can sample the format or its substitute but lacks usage 1 for it, filtering
    // falls back to mode 0. This overwrites the stored setting, so the mode chosen earlier is
    // lost. With no usable format at all the setting is left alone.
    if (IsGfxDevice() && sampled != 0 && !caps.IsFormatSupported(sampled, 1, 0))
        m_TextureSettings.m_FilterMode = 0;
    ApplyTextureSettings(m_TextureSettings, m_TexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace(), GetShadowSamplingMode(), !m_PowerOfTwo);
    // The padded copy is sampled under its own id and would otherwise keep the old filter and wrap
    // modes.
    if (m_HasPaddedCopy)
        ApplyTextureSettings(m_TextureSettings, m_SecondTexID, GetDimension(), HasMipMap(), GetActiveTextureColorSpace(), GetShadowSamplingMode(), !m_PowerOfTwo);
}

void Texture2D::UnloadFromGPU(bool force)
{
    // Without force, a texture whose CPU pixels were discarded stays on the device, since it could
    // not be uploaded again. Allocation, loading and destruction pass force because the contents
    // are being replaced or given up.
    if (m_DataDiscarded && !force)
        return;
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if ((m_CreationFlags & kExternalTexture) != 0 && m_TexID.IsValid())
        device.UnregisterNativeTexture(m_TexID);
    // Clearing the flags makes a second call harmless. The ids themselves stay reserved and are
    // used again by the next upload.
    if (m_Uploaded)
    {
        device.DeleteTexture(m_TexID);
        m_Uploaded = false;
    }
    if (m_HasPaddedCopy)
    {
        device.DeleteTexture(m_SecondTexID);
        m_HasPaddedCopy = false;
    }
}

void Texture2D::ReloadToGPU()
{
    if (m_DataDiscarded)
        return;
    // ReloadFromDisk declines when pixels are still in memory or the texture is readable, and the
    // upload then uses the block at hand.
    if (!ReloadFromDisk(m_TexData != nullptr, m_IsReadable))
        UploadTexture();
}

bool Texture2D::ExtractImage(ImageReference& destination, int32_t blitMode, bool pickBestMip, int32_t imageIndex) const
{
    if (m_TexData == nullptr)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Texture is not accessible.");
        return false;
    }
    return SharedTextureData::DecodeTextureMip(*m_TexData, destination, blitMode, pickBestMip, imageIndex);
}

// Passes only when there is a block with non-zero sides, so callers may use m_TexData without a
// further null test. The message tells a readable texture without data from one whose pixels were
// dropped after upload.
bool Texture2D::CheckPixelAccess() const
{
    if (m_TexData != nullptr && m_TexData->width != 0 && m_TexData->height != 0)
        return true;
    core::string message;
    if (m_TexData == nullptr && m_IsReadable)
        message = FormatString("Texture '%s' has no data", GetName());
    else if (m_TexData == nullptr)
        message = FormatString("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the Texture Import Settings.", GetName());
    else
        message = FormatString("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->width, m_TexData->height);
    // Logged once per message, since scripts may call the pixel functions every frame.
    LogOnce(message.c_str(), kLogModeError, GetInstanceID());
    return false;
}

// The block is unshared because the caller may write through the view. The view points into the
// block and is valid only until the block is dropped or replaced. The access count goes up even if
// the image or mip turns out to be invalid.
bool Texture2D::GetPixelsRaw(ImageReference& view, int32_t imageIndex, int32_t mip)
{
    if (m_TexData == nullptr)
        return false;
    UnshareTextureData();
    ++m_PixelAccessCount;
    return m_TexData->GetImageReference(view, imageIndex, mip);
}

// Needs a block and valid indices; the pixel methods get both from their checks before calling it.
uint8_t* Texture2D::GetLevelPixels(int32_t imageIndex, int32_t mip) const
{
    return LevelPixels(*m_TexData, imageIndex, mip);
}

bool Texture2D::CheckPixelOperation(int32_t mip, int32_t imageIndex, const char* operation)
{
    if (!CheckPixelAccess())
        return false;
    // A stored count of 0 is treated as 1, so level 0 can still be reached.
    if (mip < 0 || mip >= std::max(m_TexData->mipCount, 1))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Invalid mip level");
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_TexData->imageCount)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "%s called on an undefined image (valid values are 0 - %d", operation, m_TexData->imageCount - 1);
        return false;
    }
    return true;
}

bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, ColorRGBAf* colors, int32_t imageIndex)
{
    // An empty rectangle succeeds before any check, so it returns true even for a texture without
    // data.
    if (width == 0 || height == 0)
        return true;
    if (!CheckPixelOperation(mip, imageIndex, "GetPixels"))
        return false;
    return GetImagePixels(GetLevelPixels(imageIndex, mip), std::max(1, m_TexData->width >> mip), std::max(1, m_TexData->height >> mip), m_TexData->format, x, y,
        width, height, colors);
}

bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mip, PackedColorRGBA* colors, int32_t imageIndex)
{
    if (width == 0 || height == 0)
        return true;
    if (!CheckPixelOperation(mip, imageIndex, "GetPixels"))
        return false;
    return GetImagePixels32(GetLevelPixels(imageIndex, mip), std::max(1, m_TexData->width >> mip), std::max(1, m_TexData->height >> mip), m_TexData->format, x,
        y, width, height, colors);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colorCount, const ColorRGBAf* colors, int32_t mip, int32_t imageIndex)
{
    if (width == 0 || height == 0 || !CheckPixelOperation(mip, imageIndex, "SetPixels"))
        return;
    // Unsharing has to come before GetLevelPixels, or the write would go into the block the other
    // holders still use. The change stays in CPU memory, and lower mips keep their old contents,
    // until Apply or ApplyPixelChanges runs.
    UnshareTextureData();
    SetImagePixels(GetLevelPixels(imageIndex, mip), std::max(1, m_TexData->width >> mip), std::max(1, m_TexData->height >> mip), m_TexData->format, x, y, width,
        height, colors, colorCount);
    ++m_PixelAccessCount;
}

// Copies one whole level of image 0 as RGBA32 with tightly packed rows. Capacity counts colours,
// not bytes, and the buffer is not written unless it can take the whole level.
bool Texture2D::GetPixels32(int32_t mip, PackedColorRGBA* colors, int32_t capacity)
{
    if (m_TexData == nullptr)
        return false;
    if (m_TexData->width == 0 || m_TexData->height == 0)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "GetPixels32 called on a degenerate image (dimensions %dx%d)", m_TexData->width,
            m_TexData->height);
        return false;
    }
    if (mip < 0 || mip >= std::max(m_TexData->mipCount, 1))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Invalid mip level");
        return false;
    }
    const TextureFormat format = m_TexData->format;
    int32_t width = std::max(1, m_TexData->width >> mip);
    int32_t height = std::max(1, m_TexData->height >> mip);
    if (!IsCompressedTextureFormat(format))
    {
        // Multiplied in 64 bits so that large sides cannot wrap and pass the test.
        if (int64_t(width) * height > capacity)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", capacity,
                width, height);
            return false;
        }
        ImageReference output(width, height, width * 4, kTexFormatRGBA32, colors);
        ImageReference level = LevelView(*m_TexData, 0, mip);
        BlitImageSimple(output, level, kImageBlitCopy);
        return true;
    }
    const int32_t minimum = std::max(GetMinimumDecodeDimension(format), 1);
    // For compressed formats the output itself grows to the decoder's minimum. With a minimum of
    // 4, mip 3 of an 8x8 texture is 1x1 but is returned as 4x4, so the caller needs room for 16
    // colours.
    width = std::max(minimum, m_TexData->width >> mip);
    height = std::max(minimum, m_TexData->height >> mip);
    if (int64_t(width) * height > capacity)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", capacity, width,
            height);
        return false;
    }
    // Block formats without a software decoder never report success over undecoded data.
    const int32_t decodeWidth = (width + minimum - 1) / minimum * minimum;
    // A side above the minimum but not a multiple of it is decoded larger and clipped: with a
    // minimum of 4, a side of 6 is decoded as 8, and 6 columns or rows are copied out.
    const int32_t decodeHeight = (height + minimum - 1) / minimum * minimum;
    Image decoded(decodeWidth, decodeHeight, kTexFormatRGBA32);
    if (!DecompressNativeTextureFormat(format, kTexFormatRGBA32, decodeWidth, decodeHeight, GetLevelPixels(0, mip), decodeWidth, decodeHeight,
            decoded.GetImageData()))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
            "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of supported compressed formats.");
        return false;
    }
    ImageReference output(width, height, width * 4, kTexFormatRGBA32, colors);
    BlitImageSimple(output, decoded.ClipImage(0, 0, width, height), kImageBlitCopy);
    return true;
}

// Replaces a whole level of image 0, so the number of colours must match the level exactly; a
// larger array is refused too. GetPixelsRaw unshares the block, and as with SetPixels nothing is
// uploaded here.
void Texture2D::SetPixels32(int32_t mip, const PackedColorRGBA* colors, int32_t count)
{
    const TextureFormat format = m_TexData != nullptr ? m_TexData->format : m_Format;
    if (format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatRGBA32 && format != kTexFormatARGB32 && format != kTexFormatBGR24)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "SetPixels32 can only be called on a RGBA32 or BGRA32 texture but is being called on TextureFormat(%d)",
            format);
        return;
    }
    ImageReference view;
    if (!GetPixelsRaw(view, 0, mip))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Invalid texture format (%d) for Texture2D::SetPixels32", format);
        return;
    }
    if (int64_t(view.GetWidth()) * view.GetHeight() != count)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "SetPixels32 called with invalid number of pixels in the array");
        return;
    }
    // The cast only satisfies ImageReference's constructor; this image is the source of the blit.
    const ImageReference source(view.GetWidth(), view.GetHeight(), view.GetWidth() * 4, kTexFormatRGBA32, const_cast<PackedColorRGBA*>(colors));
    BlitImageSimple(view, source, kImageBlitCopy);
}

ColorRGBAf Texture2D::GetPixelBilinear(int32_t imageIndex, float u, float v)
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckPixelAccess())
        return white;
    if (imageIndex < 0 || imageIndex >= m_TexData->imageCount)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "GetPixelBilinear called on an undefined image (valid values are 0 - %d", m_TexData->imageCount - 1);
        return white;
    }
    // Samples level 0 only. All non-zero wrap modes are passed on alike, for U and V separately.
    return GetImagePixelBilinear(GetLevelPixels(imageIndex, 0), m_TexData->width, m_TexData->height, m_TexData->format, m_TextureSettings.m_WrapU != 0,
        m_TextureSettings.m_WrapV != 0, u, v);
}

// Copies a rectangle of the active render target into level 0 of one image of the CPU block. The
// device texture is unchanged until the next upload, and lower mips are stale unless
// rebuildMipMaps is set.
void Texture2D::ReadPixels(int32_t imageIndex, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX, int32_t destinationY, bool flip,
    bool rebuildMipMaps)
{
    if (destinationX < 0 || destinationY < 0 || destinationX >= m_Width || destinationY >= m_Height)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Trying to read pixels out of bounds");
        return;
    }
    if (width < 0 || height < 0)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Negative read pixels rectangle width|height");
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Only logged; the read still goes ahead.
    if (!device.IsInsideFrame() && device.IsActiveRenderTargetBackBuffer())
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    // Without a CPU block the count is 0, so any index is refused and the code below can rely on
    // m_TexData.
    const int32_t imageCount = m_TexData != nullptr ? m_TexData->imageCount : 0;
    if (imageIndex < 0 || imageIndex >= imageCount)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex, imageCount - 1);
        return;
    }
    TextureFormat format = m_TexData != nullptr ? m_TexData->format : m_Format;
    if (format == -1)
        format = kTexFormatARGB32;
    if (!IsReadPixelsFormat(format, device.GetRenderer()))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Unsupported texture format for ReadPixels - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf");
        return;
    }
    ImageReference view;
    if (!GetPixelsRaw(view, imageIndex, 0))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Unable to retrieve image reference");
        return;
    }
    ClipRectOriginToZero(x, y, width, height);
    // Limited after the source clip, which may already have shrunk the rectangle. The first check
    // ensures at least one column and row remain here: reading 100 wide to x = 200 of a 256-wide
    // texture is cut to 56.
    width = std::min(width, m_Width - destinationX);
    height = std::min(height, m_Height - destinationY);
    device.ReadPixels(view, x, y, width, height, destinationX, destinationY);
    if (flip)
    {
        // Only the rectangle just read is flipped; the rest of the image keeps its rows.
        ImageReference rectangle = view.ClipImage(destinationX, destinationY, width, height);
        rectangle.FlipImageY();
    }
    if (rebuildMipMaps && ((m_CreationFlags & kMipmapMask) != 0 || HasMipMap()))
        RebuildMipMap();
}

// Reads or writes the texture in one fixed sequence of fields, so their order and names are part
// of the stored format. Writing takes the values from the CPU block, not the members. Reading
// collects them in locals, replaces the old texture state, and makes a new block only after the
// header and byte count have been checked against each other.
template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    // Done before m_TexData is used below, so the values and pixels come from a block that belongs
    // to this texture alone.
    UnshareTextureData();
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    int32_t width = m_TexData != nullptr ? m_TexData->width : 0;
    int32_t height = m_TexData != nullptr ? m_TexData->height : 0;
    int32_t imageSize = m_TexData != nullptr ? int32_t(m_TexData->imageSize) : 0;
    int32_t format = m_TexData != nullptr ? m_TexData->format : 0;
    // A texture without a block is written with zero sizes but one level, matching the minimum of
    // 1 that reading enforces.
    int32_t mipCount = m_TexData != nullptr ? m_TexData->mipCount : 1;
    int32_t imageCount = m_TexData != nullptr ? m_TexData->imageCount : 0;
    transfer.Transfer(width, "m_Width");
    transfer.Transfer(height, "m_Height");
    transfer.Transfer(imageSize, "m_CompleteImageSize");
    transfer.Transfer(format, "m_TextureFormat");
    transfer.Transfer(mipCount, "m_MipCount");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
        {
            bool mipMap = false;
            transfer.Transfer(mipMap, "m_MipMap");
            // Version 1 stored only whether there were mips, so the count is worked out from the
            // width, height and format read just before.
            mipCount = mipMap ? CalculateFullMipCount(GetGPUSize(width, true, format), GetGPUSize(height, true, format)) : 1;
        }
    }
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_StreamingMipmaps, "m_StreamingMipmaps");
    transfer.Align();
    transfer.Transfer(m_StreamingMipmapsPriority, "m_StreamingMipmapsPriority");
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount");
    transfer.Transfer(m_TextureDimension, "m_TextureDimension");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    uint32_t byteCount = uint32_t(m_TexData != nullptr ? m_TexData->imageSize * uint64_t(std::max(m_TexData->imageCount, 0)) : 0);
    // A texture that is not readable and streams its pixels from its stream data stores none.
    if constexpr (!TransferFunction::IsReading())
    {
        if (!m_StreamData.path.empty() && !m_IsReadable)
            byteCount = 0;
    }
    transfer.TransferTypeless(&byteCount, "image data", 1);
    if constexpr (TransferFunction::IsReading())
    {
        m_Width = width;
        m_Height = height;
        m_Format = format;
        m_ImageCount = imageCount;
        m_MipCount = std::max(mipCount, 1);
        m_CompleteImageSize = uint64_t(std::max(imageSize, 0));
        if (IsCrunchedTextureFormat(format))
            m_CreationFlags |= kCrunched;
        m_GPUWidth = GetGPUSize(width, m_MipCount > 1, format);
        m_GPUHeight = GetGPUSize(height, m_MipCount > 1, format);
        // The old block and device textures belong to the previous contents and must go before the
        // new block is assigned, or its pointer would overwrite a reference still held.
        DropTextureData();
        UnloadFromGPU(true);

        // Plain and block data must be exactly what the size, format, mips and images need.
        const uint64_t expectedImageSize = CalculateMipChainSize(width, height, format, m_MipCount);
        const bool sizeKnown = !IsCrunchedTextureFormat(format) && IsValidTextureFormat(format);
        // Crunched and unknown formats have no predictable size and pass. No bytes at all is
        // accepted for a non-readable texture, whose pixels may be in the stream data. Otherwise
        // both numbers must match: 4x4 RGBA32 with 3 levels needs 84 bytes per image, so 6 images
        // need 504.
        const bool consistent = !sizeKnown
            || (byteCount == 0 && !m_IsReadable)
            || (uint64_t(std::max(imageSize, 0)) == expectedImageSize && uint64_t(byteCount) == expectedImageSize * uint64_t(std::max(imageCount, 0)));
        // The sizes must be ones the texture could have been made with, its mips no more than
        // the size has (uploads shift by the level).
        const bool storable = IsSizeInRange(width, height) && m_MipCount <= CalculateFullMipCount(width, height)
            && (!sizeKnown || FitsStoredByteCount(expectedImageSize, imageCount, format));
        if (!storable)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Texture2D '%s' has out of range width / height or image data (%dx%d, format %d, %d mips, %d images)",
                GetName(), width, height, format, m_MipCount, imageCount);
            // The bytes are still consumed, with no destination, so that the stream info after
            // them is read from the right place. The sizes are zeroed so that later code sees a
            // degenerate texture instead of unusable dimensions.
            transfer.TransferTypelessData(byteCount, nullptr);
            m_Width = m_Height = m_GPUWidth = m_GPUHeight = 0;
            m_CompleteImageSize = 0;
        }
        else if (!consistent)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
                "Texture2D '%s' image data of %u bytes does not match its size %dx%d, format %d, %d mips and %d images", GetName(), byteCount, width, height,
                format, m_MipCount, imageCount);
            // Here the sizes themselves are acceptable and are kept, but no block is made, so the
            // texture has no pixels to access.
            transfer.TransferTypelessData(byteCount, nullptr);
        }
        else
        {
            // Only bytes the stream holds, or a readable texture's pixels, justify the block: a
            // non-readable texture stored without bytes (streamed data) gets an empty one.
            const bool allocate = byteCount != 0 || m_IsReadable;
            // Where the size cannot be computed, the stored bytes are split evenly between the
            // images. The test on the image count avoids a division by zero.
            m_TexData = NewObjectWithLabel<SharedTextureData>(kMemTexture, kMemTexture, width, height, format,
                sizeKnown ? expectedImageSize : (imageCount > 0 ? byteCount / uint32_t(imageCount) : 0), imageCount, m_MipCount, allocate, false);
            // The block is filled only if it can hold everything the stream announces; otherwise
            // the bytes are skipped.
            transfer.TransferTypelessData(byteCount, allocate && m_TexData->pixels.size() >= byteCount ? m_TexData->pixels.data() : nullptr);
        }
        // A rejected texture has a GPU size of 0, and the minimum of 1 keeps the division finite.
        SetTexelSize(1.0f / std::max(m_GPUWidth, 1), 1.0f / std::max(m_GPUHeight, 1));
        SetPowerOfTwoFlag();
        if (transfer.ConvertEndianess() && m_TexData != nullptr)
        {
            // Byte order matters only for pixels stored as multi-byte units. A unit of 0 means the
            // bytes are left as read, and the loop does not run.
            const int32_t unit = (format == 2 || format == 7 || format == 13) ? 2 : format == 6 ? 4 : 0;
            uint8_t* bytes = m_TexData->pixels.data();
            for (uint32_t i = 0; unit != 0 && i + unit <= byteCount; i += unit)
                std::reverse(bytes + i, bytes + i + unit);
        }
    }
    else
    {
        // For a streamed, non-readable texture the byte count was set to 0 above, so no pixels are
        // written even if a block is present.
        transfer.TransferTypelessData(byteCount, m_TexData != nullptr ? m_TexData->pixels.data() : nullptr);
    }
    transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

namespace
{
// The manager is fetched at class setup and shut down at class cleanup, so its lifetime brackets
// that of the textures that register with it.
void InitializeTexture2DClass()
{
    GetTextureStreamingManager();
}

void CleanupTexture2DClass()
{
    GetTextureStreamingManager().Shutdown();
}
}

void RegisterTexture2DType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = InitializeTexture2DClass;
    callbacks.cleanup = CleanupTexture2DClass;
    RegisterObjectClass<Texture2D>({ "Texture2D", "", "Core", 28, kConcreteClass }, callbacks, kNoVisitClassAttributes);
}
