#include "Platform/Metal/MTLTexture.h"

#include <cstring>

uint32_t MTLPixelFormatBytesPerPixel(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
        case MTLPixelFormatR8Unorm:
        case MTLPixelFormatStencil8:
            return 1;
        case MTLPixelFormatRGBA8Unorm:
        case MTLPixelFormatRGBA8Unorm_sRGB:
        case MTLPixelFormatBGRA8Unorm:
        case MTLPixelFormatBGRA8Unorm_sRGB:
        case MTLPixelFormatDepth32Float:
        case MTLPixelFormatBGR10_XR:
        case MTLPixelFormatBGR10_XR_sRGB:
            return 4;
        case MTLPixelFormatRGBA16Float:
            return 8;
        case MTLPixelFormatRGBA32Float:
            return 16;
        default:
            return 0;
    }
}

MTLTextureDescriptor MTLTextureDescriptor::Texture2D(uint32_t pixelFormat, uint64_t width, uint64_t height)
{
    MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = pixelFormat;
    descriptor.width = width;
    descriptor.height = height;
    return descriptor;
}

MTLTexture::MTLTexture(const MTLTextureDescriptor& descriptor, std::shared_ptr<std::atomic<int64_t>> census)
    : MTLObject(std::move(census))
    , m_Descriptor(descriptor)
{
    const uint64_t slices = descriptor.depth * descriptor.arrayLength * (descriptor.textureType == MTLTextureTypeCube ? 6 : 1);
    m_Bytes.resize(MTLPixelFormatBytesPerPixel(descriptor.pixelFormat) * descriptor.width * descriptor.height * slices * descriptor.sampleCount);
}

void MTLTexture::ReplaceRegion(uint64_t x, uint64_t y, uint64_t width, uint64_t height, const void* bytes, uint64_t bytesPerRow)
{
    if (x + width > Width() || y + height > Height())
        return;
    const uint64_t pixelBytes = MTLPixelFormatBytesPerPixel(PixelFormat());
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    for (uint64_t row = 0; row < height; ++row)
        memcpy(&m_Bytes[((y + row) * Width() + x) * pixelBytes], source + row * bytesPerRow, width * pixelBytes);
}

void MTLTexture::GetBytes(void* bytes, uint64_t bytesPerRow, uint64_t x, uint64_t y, uint64_t width, uint64_t height) const
{
    if (x + width > Width() || y + height > Height())
        return;
    const uint64_t pixelBytes = MTLPixelFormatBytesPerPixel(PixelFormat());
    uint8_t* destination = static_cast<uint8_t*>(bytes);
    for (uint64_t row = 0; row < height; ++row)
        memcpy(destination + row * bytesPerRow, &m_Bytes[((y + row) * Width() + x) * pixelBytes], width * pixelBytes);
}
