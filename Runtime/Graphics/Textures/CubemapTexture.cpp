/*
 * Gives a texture six square faces held in one pixel buffer, and turns crunch-compressed cube data
 * into plain blocks for the device. InitTexture settles the size and leaves storage to Texture2D;
 * UploadTexture checks that storage and passes it to UploadCubemapData, which calls
 * DecompressCrunchTexture when the crunched flag is set. In plain data face n starts at n times
 * the face size, a layout that the upload and the unpacking share. Pixels must be in place before
 * the upload, because a cube that is not readable drops them afterwards.
 */
#include "Runtime/Graphics/Textures/CubemapTexture.h"

#include <algorithm>
#include <cstdint>

#include "Platform/TextureCodecs/CrunchDecompressor.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Utilities/BitUtility.h"

TypeRecord Cubemap::s_TypeRecord {};

void RegisterCubemapType()
{
    RegisterObjectClass<Cubemap>({ "Cubemap", "", "Core", 89, kConcreteClass }, {}, kNoVisitClassAttributes);
}

Cubemap::Cubemap(MemLabelId label) : Texture2D(label), m_SourceTextures(label)
{
    m_SourceTextures.resize_initialized(6, PPtr<Texture2D>());
}

bool Cubemap::InitTexture(int32_t width, int32_t height, TextureFormat format, int32_t flags, int32_t imageCount, int32_t mipCount,
    void* nativeTexture, int32_t nativeDimension)
{
    (void)imageCount;
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
    {
        // A chain of levels needs full support; a single level makes do with restricted support.
        const int32_t npot = GetGraphicsCaps().nonPowerOfTwoLevel[0];
        // With a support level of 1, a 48x48 cube passes with one level and fails with a chain; a
        // mipCount of -1 counts as a single level here.
        if (mipCount > 1 ? npot < 2 : npot < 1)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "NPOT Cubemaps are not supported");
            return false;
        }
    }
    if (width != height)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Cubemap faces must be square");
        return false;
    }
    // The count is fixed at 6 whatever the caller passed, and width serves for both sides since
    // they are equal by now.
    return Texture2D::InitTexture(width, width, format, flags, 6, mipCount, nativeTexture, nativeDimension);
}

void Cubemap::UploadTexture()
{
    // Without six square faces the device would read faces that are not there.
    if (GetGPUWidth() != GetGPUHeight() || m_TexData == nullptr || m_TexData->imageCount != 6)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6");
        return;
    }
    if (!IsGfxDevice())
        return;
    UnshareTextureData();
    const bool crunched = IsCrunchedData();
    const uint64_t faceSize = m_TexData->imageSize;
    // For crunched data imageSize covers the one compressed stream of all faces, so it is not
    // multiplied. Plain 4x4 RGBA32 with 3 levels has 64 + 16 + 4 = 84 bytes a face and 504 in
    // total.
    const uint64_t totalSize = crunched ? faceSize : faceSize * 6;
    if (crunched ? m_TexData->pixels.empty() : m_TexData->pixels.size() < totalSize)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "No texture data available to upload");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    SharedTextureData* data = m_TexData;
    // This extra reference keeps the pixels alive through the upload. Each path after it must give
    // it back once: Release on failure, the device's ReleaseSharedTextureData on success.
    data->Retain();
    const int32_t graphicsFormat = GetGraphicsFormat(data->format, GetActiveTextureColorSpace());
    if (!UploadCubemapData(m_TexID, data->pixels.data(), totalSize, faceSize, GetGPUWidth(), GetGPUHeight(), m_MipCount, graphicsFormat,
            crunched ? 5u : 1u, device))
    {
        data->Release();
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Decrunching failed.");
        return;
    }
    device.ReleaseSharedTextureData(data);
    TextureIdMapInsert(m_TexID, this);
    // Replaces whatever wrap modes were set, and has to come before ApplySettings so that they are
    // applied with the rest.
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = 1;
    ApplySettings();
    m_Uploaded = true;
    device.SetTextureName(m_TexID, GetName());
    if (!m_IsReadable)
        DropTextureData();
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    // Without pixel data m_Format still tells a block format, so such a cube gets the compressed
    // message rather than the one about faces.
    const TextureFormat format = m_TexData != nullptr ? m_TexData->format : m_Format;
    if (IsCompressedTextureFormat(format))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    if (m_TexData == nullptr || m_TexData->imageCount != 6)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Cubemap must have 6 faces");
        return;
    }
    Texture2D::RebuildMipMap();
}

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The base class comes first, and this order is part of the stored layout. Reading can replace
    // the constructor's six entries with another count, such as three.
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

bool UploadCubemapData(TextureID texture, const uint8_t* data, uint64_t dataSize, uint64_t faceSize, int32_t width, int32_t height, int32_t mipCount,
    int32_t graphicsFormat, uint32_t uploadFlags, GfxDevice& device)
{
    uint8_t* unpacked = nullptr;
    if ((uploadFlags & kUploadCrunched) != 0)
    {
        // No fallback format is offered, so a crunch format without a mapped texture format is
        // refused.
        TextureFormat format = -1;
        unpacked = DecompressCrunchTexture(data, dataSize, format, mipCount, width, height, 6, kMemTempAlloc);
        if (unpacked == nullptr)
            return false;
        data = unpacked;
        // dataSize was overwritten with the unpacked size of all six faces, so the caller's
        // faceSize no longer applies.
        faceSize = dataSize / 6;
        // The unpacked buffer is freed right after the device call, so the device must not be told
        // that its source stays.
        uploadFlags &= ~uint32_t(kUploadKeepsSource);
    }
    device.UploadTextureCube(texture, data, size_t(dataSize), int32_t(faceSize), width, graphicsFormat, mipCount, uploadFlags);
    FreeWithLabel(unpacked, kMemTempAlloc);
    return true;
}

namespace
{
struct CrunchFormatMapping
{
    TextureFormat format;  // kTexFormatNone keeps the caller's format
    int32_t bytesPerBlock;
};

// Looks the crunch format up by index: 2 gives DXT5 with 16-byte blocks, 3 gives 16-byte blocks in
// the caller's format. Indexes from 13 up get 0 bytes per block, which DecompressCrunchTexture
// rejects.
CrunchFormatMapping MapCrunchFormat(uint32_t crunchFormat)
{
    static const CrunchFormatMapping kMappings[13] = {
        {kTexFormatDXT1, 8}, {kTexFormatDXT3, 16}, {kTexFormatDXT5, 16}, {kTexFormatNone, 16}, {kTexFormatNone, 16}, {kTexFormatNone, 16},
        {kTexFormatNone, 16}, {kTexFormatNone, 16}, {kTexFormatNone, 16}, {kTexFormatNone, 8}, {kTexFormatETCRGB, 8}, {kTexFormatNone, 8},
        {kTexFormatETC2RGBA, 16},
    };
    return crunchFormat < 13 ? kMappings[crunchFormat] : CrunchFormatMapping{kTexFormatNone, 0};
}

void LogCrunchError(const char* message)
{
    LogFormatted(kLogModeError, 0, __LINE__, "%s", message);
}
}

uint8_t* DecompressCrunchTexture(const uint8_t* data, uint64_t& size, TextureFormat& format, int32_t mipCount,
    int32_t width, int32_t height, int32_t faceCount, MemLabelId label)
{
    const uint32_t dataSize = uint32_t(std::min<uint64_t>(size, UINT32_MAX));
    crnd_texture_info info;
    crnd_unpack_context context = data != nullptr ? crnd_unpack_begin(data, dataSize) : nullptr;
    if (context == nullptr || !crnd_get_texture_info(data, dataSize, &info))
    {
        if (context != nullptr)
            crnd_unpack_end(context);
        LogCrunchError("Failed getting crunch texture info.");
        return nullptr;
    }
    if (info.m_userdata0 != 1)
    {
        crnd_unpack_end(context);
        LogCrunchError("The texture could not be loaded because it has been encoded with an older version of Crunch. Rebuild asset bundles built before engine release 1.0.");
        return nullptr;
    }
    const CrunchFormatMapping mapping = MapCrunchFormat(info.m_format);
    const TextureFormat outputFormat = mapping.format != kTexFormatNone ? mapping.format : format;
    // A crunch format that names no blocks (or leaves a caller without a format) cannot be laid out.
    if (!IsValidTextureFormat(outputFormat) || mapping.bytesPerBlock == 0)
    {
        crnd_unpack_end(context);
        LogCrunchError("Failed getting crunch texture info.");
        return nullptr;
    }
    // Faces lie a full chain apart even when fewer levels are unpacked: 8x8 DXT5 gives 64 + 16 +
    // 16 + 16 = 112 bytes, whatever mipCount is.
    const uint64_t stride = CalculateFullMipChainSize(width, height, outputFormat);
    const uint64_t outputSize = stride * uint64_t(std::max(faceCount, 0));
    uint8_t* output = static_cast<uint8_t*>(AllocateWithLabel(outputSize, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
    // The destinations array below has six slots, so a larger count would write past it.
    if (output == nullptr || faceCount <= 0 || faceCount > 6)
    {
        FreeWithLabel(output, label);
        crnd_unpack_end(context);
        return nullptr;
    }
    void* destinations[6];
    uint64_t levelOffset = 0;
    for (int32_t level = 0; level < mipCount; ++level)
    {
        for (int32_t face = 0; face < faceCount; ++face)
            destinations[face] = output + face * stride + levelOffset;
        // The pitch covers one row of 4x4 blocks, rounded up: width 8 gives 2 blocks, and widths
        // 4, 2 and 1 all give 1.
        const uint32_t rowPitch = uint32_t((width + 3) / 4 * mapping.bytesPerBlock);
        if (!crnd_unpack_level(context, destinations, UINT32_MAX, rowPitch, uint32_t(level)))
        {
            LogCrunchError("Failed unpacking crunch mip level.");
            FreeWithLabel(output, label);
            crnd_unpack_end(context);
            return nullptr;
        }
        // Add this level's size before halving, so the next level starts where this one ends.
        levelOffset += CalculateImageSize(width, height, outputFormat);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    if (!crnd_unpack_end(context))
    {
        LogCrunchError("Failed crunch end.");
        FreeWithLabel(output, label);
        return nullptr;
    }
    // Written only on success, so a failed call leaves the caller's size and format as they were.
    size = outputSize;
    format = outputFormat;
    return output;
}
