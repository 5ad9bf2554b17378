#include "Runtime/Graphics/Textures/TextureUpload.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Images/TextureDecompression.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// One ARGB32 texel stands in for a texture the device cannot hold at any level.
const uint8_t kPlaceholderTexel[4] = {0xFF, 0x80, 0x80, 0xFF};
}

int32_t CalculateSkippedMipLevels(int32_t width, int32_t height, int32_t mipCount, int32_t limit, bool padded)
{
    const int32_t start = std::min(limit, mipCount - 1);
    for (int32_t level = start; level > 0; --level)
    {
        if (std::max(1, width >> level) >= 8 && std::max(1, height >> level) >= 8)
            return padded ? level - 1 : level;
    }
    return 0;
}

bool UploadTexture2DData(const Texture2DUploadRequest& request)
{
    GfxDevice& device = request.device != nullptr ? *request.device : GetGfxDevice();
    const uint8_t* pixels = request.pixels;
    uint64_t size = request.size;
    TextureFormat format = request.format;
    uint32_t uploadFlags = request.uploadFlags;
    uint8_t* unpacked = nullptr;
    if (IsCrunchedTextureFormat(format) || (uploadFlags & kUploadCrunched) != 0)
    {
        if (pixels == nullptr)
            return false;
        unpacked = DecompressCrunchTexture(pixels, size, format, request.mipCount, request.width, request.height, 1, kMemTempAlloc);
        if (unpacked == nullptr)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "Failed to decompress Crunch texture data (size %dx%d format %d mips %d)", request.width, request.height,
                request.format, request.mipCount);
            return false;
        }
        pixels = unpacked;
        // The unpacked memory goes right after this call, so the device must copy it.
        uploadFlags &= ~uint32_t(kUploadKeepsSource);
    }

    int32_t width = request.width;
    int32_t height = request.height;
    int32_t mipCount = std::max(request.mipCount, 1);
    int32_t skipped = CalculateSkippedMipLevels(width, height, mipCount, request.masterTextureLimit, request.padded);
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    while (skipped < mipCount - 1 && (std::max(1, width >> skipped) > maxSize || std::max(1, height >> skipped) > maxSize))
        ++skipped;
    const uint64_t skippedBytes = CalculateMipMapOffset(width, height, format, skipped);
    width = std::max(1, width >> skipped);
    height = std::max(1, height >> skipped);
    mipCount -= skipped;
    if (pixels != nullptr && skippedBytes <= size)
        pixels += skippedBytes;
    size = skippedBytes <= size ? size - skippedBytes : 0;
    if (width > maxSize || height > maxSize)
    {
        pixels = kPlaceholderTexel;
        size = sizeof(kPlaceholderTexel);
        width = height = mipCount = 1;
        format = kTexFormatARGB32;
    }

    const int32_t graphicsFormat = GetGraphicsFormatForTextureFormat(format, request.colorSpace != 0);
    device.UploadTexture2D(request.texture, 2, pixels, size_t(size), width, height, graphicsFormat, mipCount, uploadFlags, request.usageMode);
    if (unpacked != nullptr)
        FreeWithLabel(unpacked, kMemTempAlloc);
    return true;
}

bool SkipTextureMips(int32_t requestedSkip, TextureFormat format, int32_t mipCount, uint64_t* byteOffset, int32_t* width, int32_t* height,
    int32_t* skippedOut, int32_t extraSkip)
{
    int32_t skip = requestedSkip;
    while (skip >= 1)
    {
        if ((*width >> skip) >= 8 && (*height >> skip) >= 8)
        {
            skip -= extraSkip;
            break;
        }
        --skip;
    }
    const auto skipOneLevel = [&] {
        *byteOffset += CalculateImageSize(*width, *height, format);
        *width = std::max(1, *width / 2);
        *height = std::max(1, *height / 2);
    };
    const int32_t skipped = std::max(0, std::min(mipCount - 1, skip));
    for (int32_t level = 0; level < skipped; ++level)
        skipOneLevel();
    *skippedOut = skipped;
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    while (*skippedOut < mipCount - 1 && (*width > maxSize || *height > maxSize))
    {
        skipOneLevel();
        ++*skippedOut;
    }
    return *width <= maxSize && *height <= maxSize;
}

TextureFormat GetDecompressionTargetFormat(TextureFormat format)
{
    const int32_t kGraphicsFormatRGBA16Float = 48;
    if (format == kTexFormatBC6H && GetGraphicsCaps().IsFormatSupported(kGraphicsFormatRGBA16Float, 0, 0))
        return kTexFormatRGBAHalf;
    return kTexFormatRGBA32;
}

bool IsCompressedFormatUnsupported(TextureFormat format, bool sRGB)
{
    const int32_t graphicsFormat = GetGraphicsFormatForTextureFormat(format, sRGB);
    return !GetGraphicsCaps().IsFormatSupported(graphicsFormat, 0, 0);
}

void PrintDecompressionWarning(TextureFormat format)
{
    const char* family = nullptr;
    if (format >= 10 && format <= 12)
        family = "DXT";
    else if (format >= 30 && format <= 33)
        family = "PVRTC";
    else if (format == 34 || format == 64)
        family = "ETC";
    else if (format >= 41 && format <= 44)
        family = "EAC";
    else if ((format >= 45 && format <= 47) || format == 65)
        family = "ETC2";
    else if (format >= 48 && format <= 59)
        family = "ASTC";
    else if (format == 24 || format == 25)
        family = "BC6H/BC7";
    else if (format == 26 || format == 27)
        family = "BC4/BC5";
    else if (format == 28 || format == 29)
        family = "Crunch";
    if (family != nullptr)
        PrintToConsole("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        PrintToConsole("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
}

bool DecompressUnsupportedTextureLevels(TextureFormat format, int32_t width, int32_t height, int32_t mipCount, const uint8_t* source, size_t sourceSize,
    dynamic_array<uint8_t>& decoded)
{
    PrintDecompressionWarning(format);
    if (width <= 0 || height <= 0)
        return false;
    decoded.resize_uninitialized(size_t(CalculateMipChainSize(width, height, kTexFormatRGBA32, mipCount)));
    uint64_t sourceOffset = 0;
    uint64_t decodedOffset = 0;
    // The output holds the levels the chain size counts, at most 32.
    for (int32_t mip = 0; mip < mipCount && mip < 32; ++mip)
    {
        const int32_t levelWidth = std::max(1, width >> mip);
        const int32_t levelHeight = std::max(1, height >> mip);
        const uint64_t levelBytes = CalculateImageSize(levelWidth, levelHeight, format);
        if (source == nullptr || sourceOffset + levelBytes > sourceSize)
            return false;
        // Decoded at the level's own size, a decoder reads exactly the blocks the level stores
        // (PVRTC's minimum block grid included) and writes only the level's texels.
        if (!DecompressNativeTextureFormat(format, kTexFormatRGBA32, levelWidth, levelHeight, source + sourceOffset, levelWidth, levelHeight,
                decoded.data() + decodedOffset))
            return false;
        sourceOffset += levelBytes;
        decodedOffset += uint64_t(levelWidth) * uint64_t(levelHeight) * 4;
    }
    return true;
}
