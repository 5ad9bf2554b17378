#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"

class GfxDevice;

// Upload flags of a 2D upload.
enum TextureUploadFlags : uint32_t
{
    kUploadKeepsSource = 0x1,   // the pixels stay valid until the device releases them
    kUploadReadable = 0x2,
    kUploadCrunched = 0x4,
    kUploadCreationFlag20 = 0x8,
};

// What Texture2D hands the last step to the device.
struct Texture2DUploadRequest
{
    TextureID texture;
    const uint8_t* pixels = nullptr;
    uint64_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipCount = 1;
    TextureFormat format = kTexFormatNone;
    int32_t forcedFallbackFormat = 0;
    uint32_t uploadFlags = 0;
    int32_t usageMode = 0;           // m_LightmapFormat
    int32_t colorSpace = 0;
    int32_t masterTextureLimit = 0;
    GfxDevice* device = nullptr;
    bool padded = false;             // the source is a padded copy larger than the data
    bool downscaleFallback = false;
};

// Unpacks crunched data, skips top mip levels for the global limit and the device's size limit
// (the placeholder texel when even the smallest level is too large), picks the graphics format
// and calls the device's 2D upload. False, with nothing uploaded, when crunched data cannot be
// unpacked.
bool UploadTexture2DData(const Texture2DUploadRequest& request);

// Levels the device's mip-limit rule skips from the top: from min(limit, mipCount - 1) down, the
// first level of at least 8 x 8 (one less for padded sources), 0 when there is none.
int32_t CalculateSkippedMipLevels(int32_t width, int32_t height, int32_t mipCount, int32_t limit, bool padded);

// Drops top mip levels before an upload: the caller's quality skip (never below an 8 x 8 top level,
// lowered by extraSkip for a texture large enough), then whatever more the device's largest
// texture size demands. width and height hold the top level's size on entry and the new top
// level's on return; byteOffset grows by the skipped levels' bytes; skippedOut gets their count.
// False when even the smallest remaining level is larger than the device takes.
bool SkipTextureMips(int32_t requestedSkip, TextureFormat format, int32_t mipCount, uint64_t* byteOffset, int32_t* width, int32_t* height,
    int32_t* skippedOut, int32_t extraSkip);
// The plain format a block format is decoded to when the device cannot sample it: BC6H (24)
// keeps its range as RGBAHalf (17) where RGBA16 float (graphics format 48) can be sampled,
// everything else becomes RGBA32 (4).
TextureFormat GetDecompressionTargetFormat(TextureFormat format);

// True when the device cannot sample the block format in that colour space.
bool IsCompressedFormatUnsupported(TextureFormat format, bool sRGB);
// The console warning of a back end that decodes an unsupported block format in software.
void PrintDecompressionWarning(TextureFormat format);

// A back end's software fallback for a block format the device cannot sample: prints the
// family warning and decodes every level into RGBA32 (levels one after another in `decoded`).
// False, with nothing decoded, for formats without a software decoder.
bool DecompressUnsupportedTextureLevels(TextureFormat format, int32_t width, int32_t height, int32_t mipCount, const uint8_t* source, size_t sourceSize,
    dynamic_array<uint8_t>& decoded);
