#include "Platform/Metal/MTLDevice.h"

#include <algorithm>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Host/HostConfiguration.h"

namespace
{
MTLDeviceConfiguration ConfigurationWithSampleCounts(uint32_t supportedSampleCounts, bool hasSampleCountQuery)
{
    MTLDeviceConfiguration configuration;
    configuration.supportedSampleCounts = supportedSampleCounts;
    configuration.hasSampleCountQuery = hasSampleCountQuery;
    return configuration;
}
}

MTLDevice::MTLDevice(const MTLDeviceConfiguration& configuration)
    : m_Configuration(configuration)
{
}

MTLDevice::MTLDevice(uint32_t supportedSampleCounts, bool hasSampleCountQuery)
    : MTLDevice(ConfigurationWithSampleCounts(supportedSampleCounts, hasSampleCountQuery))
{
}

void MTLDevice::Configure(const MTLDeviceConfiguration& configuration)
{
    m_Configuration = configuration;
    m_AddedSampleCountQuery = nullptr;
}

bool MTLDevice::SupportsFeatureSet(uint64_t featureSet) const
{
    return featureSet < 64 && (m_Configuration.featureSets & (1ull << featureSet)) != 0;
}

bool MTLDevice::RespondsToSelector(const std::string& selector) const
{
    if (selector == "supportsTextureSampleCount:")
        return RespondsToSupportsTextureSampleCount();
    return m_Configuration.missingSelectors.count(selector) == 0;
}

std::shared_ptr<MTLCommandQueue> MTLDevice::NewCommandQueue()
{
    return std::make_shared<MTLCommandQueue>(this);
}

bool MTLDevice::SupportsTextureSampleCount(uint64_t sampleCount) const
{
    if (m_AddedSampleCountQuery != nullptr)
        return m_AddedSampleCountQuery(sampleCount);
    return m_Configuration.hasSampleCountQuery && sampleCount < 32 && (m_Configuration.supportedSampleCounts & (1u << sampleCount)) != 0;
}

std::shared_ptr<MTLTexture> MTLDevice::NewTexture(const MTLTextureDescriptor& descriptor)
{
    if (GetMTLPixelFormatLayout(descriptor.pixelFormat).blockBytes == 0)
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
    const uint32_t type = descriptor.textureType;
    const bool arrayType = type == MTLTextureType2DArray || type == MTLTextureTypeCubeArray;
    const bool cubeType = type == MTLTextureTypeCube || type == MTLTextureTypeCubeArray;
    if ((descriptor.arrayLength > 1 && !arrayType) || (descriptor.depth > 1 && type != MTLTextureType3D) || (cubeType && descriptor.width != descriptor.height))
    {
        NSLog("MTLDevice: texture type %u cannot be %llux%llux%llu with array length %llu", type, static_cast<unsigned long long>(descriptor.width),
            static_cast<unsigned long long>(descriptor.height), static_cast<unsigned long long>(descriptor.depth),
            static_cast<unsigned long long>(descriptor.arrayLength));
        return nullptr;
    }
    uint64_t largestEdge = std::max(descriptor.width, descriptor.height);
    if (type == MTLTextureType3D)
        largestEdge = std::max(largestEdge, descriptor.depth);
    uint64_t fullChain = 1;
    while ((largestEdge >> fullChain) != 0)
        ++fullChain;
    if (descriptor.mipmapLevelCount == 0 || descriptor.mipmapLevelCount > fullChain)
    {
        NSLog("MTLDevice: mipmap level count %llu is invalid for a texture of %llu levels", static_cast<unsigned long long>(descriptor.mipmapLevelCount),
            static_cast<unsigned long long>(fullChain));
        return nullptr;
    }
    const uint32_t sampleCounts = m_Configuration.supportedSampleCounts;
    const bool multisampleType = descriptor.textureType == MTLTextureType2DMultisample;
    const bool sampleCountFits = multisampleType ? descriptor.sampleCount > 1 && descriptor.sampleCount < 32 && (sampleCounts & (1u << descriptor.sampleCount)) != 0 : descriptor.sampleCount == 1;
    if (!sampleCountFits)
    {
        NSLog("MTLDevice: sample count %llu is not supported for texture type %u", static_cast<unsigned long long>(descriptor.sampleCount),
            descriptor.textureType);
        return nullptr;
    }
    return std::make_shared<MTLTexture>(descriptor, m_Census);
}

std::shared_ptr<MTLSamplerState> MTLDevice::NewSamplerState(const MTLSamplerDescriptor& descriptor)
{
    if (descriptor.maxAnisotropy < 1 || descriptor.maxAnisotropy > 16)
    {
        NSLog("MTLDevice: sampler anisotropy %llu is outside 1 to 16", static_cast<unsigned long long>(descriptor.maxAnisotropy));
        return nullptr;
    }
    return std::make_shared<MTLSamplerState>(descriptor, m_Census);
}

std::shared_ptr<MTLBuffer> MTLDevice::NewBuffer(uint64_t length, uint64_t options)
{
    if (length == 0 || length > m_Configuration.maxBufferLength)
    {
        Refuse("MTLDevice: buffer length " + std::to_string(length) + " is not supported");
        return nullptr;
    }
    return std::make_shared<MTLBuffer>(m_Census, length, options);
}

std::shared_ptr<MTLRenderPipelineState> MTLDevice::NewRenderPipelineState(const std::string& functionName)
{
    if (functionName.empty())
    {
        Refuse("MTLDevice: render pipeline without a vertex function");
        return nullptr;
    }
    return std::make_shared<MTLRenderPipelineState>(m_Census);
}

std::shared_ptr<MTLComputePipelineState> MTLDevice::NewComputePipelineState(const std::string& functionName)
{
    if (functionName.empty())
    {
        Refuse("MTLDevice: compute pipeline without a function");
        return nullptr;
    }
    return std::make_shared<MTLComputePipelineState>(m_Census, m_Configuration.maxThreadsPerThreadgroup);
}

void MTLDevice::ReportValidationError(const std::string& message)
{
    NSLog("MTL validation: %s", message.c_str());
    std::lock_guard<std::mutex> hold(m_ErrorLock);
    m_ValidationErrors.push_back(message);
}

std::vector<std::string> MTLDevice::ValidationErrors() const
{
    std::lock_guard<std::mutex> hold(m_ErrorLock);
    return m_ValidationErrors;
}

void MTLDevice::ClearValidationErrors()
{
    std::lock_guard<std::mutex> hold(m_ErrorLock);
    m_ValidationErrors.clear();
}

std::string MTLDevice::LastError() const
{
    std::lock_guard<std::mutex> hold(m_ErrorLock);
    return m_LastError;
}

void MTLDevice::Refuse(std::string message)
{
    NSLog("%s", message.c_str());
    std::lock_guard<std::mutex> hold(m_ErrorLock);
    m_LastError = std::move(message);
}

bool MTLProtocolHasRequiredInstanceMethod(const MTLDevice& device, const std::string& protocol, const std::string& selector)
{
    return device.Configuration().missingProtocolMethods.count(protocol + " " + selector) == 0;
}

extern "C" MTLDevice* MTLCreateSystemDefaultDevice()
{
    static MTLDevice s_SystemDevice;
    return GetHostConfiguration().metalAvailable ? &s_SystemDevice : nullptr;
}
