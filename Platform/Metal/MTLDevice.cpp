#include "Platform/Metal/MTLDevice.h"

#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Host/HostConfiguration.h"

MTLDevice::MTLDevice(uint32_t supportedSampleCounts, bool hasSampleCountQuery)
    : m_SupportedSampleCounts(supportedSampleCounts)
    , m_HasSampleCountQuery(hasSampleCountQuery)
{
}

std::shared_ptr<MTLCommandQueue> MTLDevice::NewCommandQueue()
{
    return std::make_shared<MTLCommandQueue>(this);
}

bool MTLDevice::SupportsTextureSampleCount(uint64_t sampleCount) const
{
    if (m_AddedSampleCountQuery != nullptr)
        return m_AddedSampleCountQuery(sampleCount);
    return m_HasSampleCountQuery && sampleCount < 32 && (m_SupportedSampleCounts & (1u << sampleCount)) != 0;
}

std::shared_ptr<MTLTexture> MTLDevice::NewTexture(const MTLTextureDescriptor& descriptor)
{
    if (MTLPixelFormatBytesPerPixel(descriptor.pixelFormat) == 0)
    {
        NSLog("MTLDevice: texture pixel format %u is invalid", descriptor.pixelFormat);
        return nullptr;
    }
    if (descriptor.width == 0 || descriptor.height == 0 || descriptor.depth == 0 || descriptor.arrayLength == 0)
    {
        NSLog("MTLDevice: texture size %llux%llux%llu is empty", static_cast<unsigned long long>(descriptor.width),
            static_cast<unsigned long long>(descriptor.height), static_cast<unsigned long long>(descriptor.depth));
        return nullptr;
    }
    const bool multisampleType = descriptor.textureType == MTLTextureType2DMultisample;
    const bool sampleCountFits = multisampleType ? descriptor.sampleCount > 1 && descriptor.sampleCount < 32 && (m_SupportedSampleCounts & (1u << descriptor.sampleCount)) != 0 : descriptor.sampleCount == 1;
    if (!sampleCountFits)
    {
        NSLog("MTLDevice: sample count %llu is not supported for texture type %u", static_cast<unsigned long long>(descriptor.sampleCount),
            descriptor.textureType);
        return nullptr;
    }
    return std::make_shared<MTLTexture>(descriptor);
}

extern "C" MTLDevice* MTLCreateSystemDefaultDevice()
{
    static MTLDevice s_SystemDevice;
    return GetHostConfiguration().metalAvailable ? &s_SystemDevice : nullptr;
}
