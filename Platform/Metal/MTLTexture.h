#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Metal/MTLObject.h"

// Pixel formats the stand-in knows (values of the platform's enumeration).
enum MTLPixelFormat : uint32_t
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatR8Unorm = 10,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatRGBA8Unorm_sRGB = 71,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatRGBA16Float = 115,
    MTLPixelFormatRGBA32Float = 125,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
    MTLPixelFormatBGR10_XR = 554,
    MTLPixelFormatBGR10_XR_sRGB = 555,
};
// Bytes of one pixel; 0 for a format the stand-in does not know.
uint32_t MTLPixelFormatBytesPerPixel(uint32_t pixelFormat);

enum MTLTextureType : uint32_t
{
    MTLTextureType2D = 2,
    MTLTextureType2DArray = 3,
    MTLTextureType2DMultisample = 4,
    MTLTextureTypeCube = 5,
    MTLTextureType3D = 7,
};

enum MTLTextureUsage : uint64_t
{
    MTLTextureUsageShaderRead = 1,
    MTLTextureUsageShaderWrite = 2,
    MTLTextureUsageRenderTarget = 4,
};

// What a texture is made from; a plain record, copied freely.
struct MTLTextureDescriptor
{
    uint32_t textureType = MTLTextureType2D;
    uint32_t pixelFormat = MTLPixelFormatRGBA8Unorm;
    uint64_t width = 1;
    uint64_t height = 1;
    uint64_t depth = 1;
    uint64_t mipmapLevelCount = 1;
    uint64_t sampleCount = 1;
    uint64_t arrayLength = 1;
    uint64_t usage = MTLTextureUsageShaderRead;
    uint32_t storageMode = 0;

    // A 2D descriptor of one level.
    static MTLTextureDescriptor Texture2D(uint32_t pixelFormat, uint64_t width, uint64_t height);
};

// A texture in memory: its descriptor and real bytes (every sample of every level and slice),
// zeroed when made. Regions copy in and out row by row.
class MTLTexture : public MTLObject
{
public:
    explicit MTLTexture(const MTLTextureDescriptor& descriptor, std::shared_ptr<std::atomic<int64_t>> census = nullptr);

    const MTLTextureDescriptor& Descriptor() const { return m_Descriptor; }
    uint32_t TextureType() const { return m_Descriptor.textureType; }
    uint32_t PixelFormat() const { return m_Descriptor.pixelFormat; }
    uint64_t Width() const { return m_Descriptor.width; }
    uint64_t Height() const { return m_Descriptor.height; }
    uint64_t SampleCount() const { return m_Descriptor.sampleCount; }
    uint64_t Usage() const { return m_Descriptor.usage; }

    // Level 0, slice 0, first sample. A region outside the texture copies nothing.
    void ReplaceRegion(uint64_t x, uint64_t y, uint64_t width, uint64_t height, const void* bytes, uint64_t bytesPerRow);
    void GetBytes(void* bytes, uint64_t bytesPerRow, uint64_t x, uint64_t y, uint64_t width, uint64_t height) const;

private:
    MTLTextureDescriptor m_Descriptor;
    std::vector<uint8_t> m_Bytes;  // level 0 of slice 0 first, one row after another
};
