#include "Platform/Metal/MTLSoftwareStages.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLPixelCodec.h"
#include "Platform/Metal/MTLTexture.h"

namespace
{
struct StageRegistry
{
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const MTLSoftwareVertexFunction>> vertex;
    std::map<std::string, std::shared_ptr<const MTLSoftwareFragmentStage>> fragment;
    std::map<std::string, std::shared_ptr<const MTLSoftwareKernel>> kernel;
};

StageRegistry& Registry()
{
    static StageRegistry s_Registry;
    return s_Registry;
}

// Texel coordinate of one axis under an address mode; -1 for a border texel.
int64_t AddressTexel(int64_t texel, int64_t size, uint32_t mode)
{
    switch (mode)
    {
        case MTLSamplerAddressModeRepeat:
            return ((texel % size) + size) % size;
        case MTLSamplerAddressModeMirrorRepeat:
        {
            const int64_t period = ((texel % (2 * size)) + 2 * size) % (2 * size);
            return period < size ? period : 2 * size - 1 - period;
        }
        case MTLSamplerAddressModeMirrorClampToEdge:
            return std::clamp(texel < 0 ? -texel - 1 : texel, int64_t(0), size - 1);
        default:
            return std::clamp(texel, int64_t(0), size - 1);
    }
}

bool ReadTexel(const MTLTexture& texture, int64_t x, int64_t y, const MTLSamplerDescriptor& sampler, double rgba[4])
{
    const int64_t width = int64_t(texture.Width()), height = int64_t(texture.Height());
    x = AddressTexel(x, width, sampler.sAddressMode);
    y = AddressTexel(y, height, sampler.tAddressMode);
    const uint8_t* image = texture.ImageBytes(0, 0, 0);
    const uint32_t pixelBytes = MTLPixelFormatBytesPerPixel(texture.PixelFormat());
    if (image == nullptr || pixelBytes == 0)
        return false;
    return MTLDecodePixel(texture.PixelFormat(), image + (uint64_t(y) * uint64_t(width) + uint64_t(x)) * pixelBytes * texture.SampleCount(), rgba);
}
}

const uint8_t* MTLSoftwareStageResources::Buffer(uint32_t index) const
{
    if (index >= kMTLSoftwareMaxBuffers || buffers[index] == nullptr)
        return nullptr;
    return buffers[index]->Contents() + bufferOffsets[index];
}

uint8_t* MTLSoftwareStageResources::WritableBuffer(uint32_t index) const
{
    return const_cast<uint8_t*>(Buffer(index));
}

uint64_t MTLSoftwareStageResources::BufferLength(uint32_t index) const
{
    if (index >= kMTLSoftwareMaxBuffers || buffers[index] == nullptr || bufferOffsets[index] > buffers[index]->Length())
        return 0;
    return buffers[index]->Length() - bufferOffsets[index];
}

void MTLSoftwareStageResources::Sample(uint32_t textureIndex, const MTLSamplerDescriptor& sampler, float u, float v, float rgba[4]) const
{
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0.0f;
    const MTLTexture* texture = textureIndex < kMTLSoftwareMaxTextures ? textures[textureIndex].get() : nullptr;
    if (texture == nullptr)
        return;
    const double x = double(u) * double(texture->Width()), y = double(v) * double(texture->Height());
    double sum[4] = {};
    if (sampler.magFilter == MTLSamplerMinMagFilterLinear)
    {
        const double fx = x - 0.5, fy = y - 0.5;
        const int64_t x0 = int64_t(std::floor(fx)), y0 = int64_t(std::floor(fy));
        const double ax = fx - double(x0), ay = fy - double(y0);
        const double weights[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
        for (int corner = 0; corner < 4; ++corner)
        {
            double texel[4];
            if (!ReadTexel(*texture, x0 + (corner & 1), y0 + (corner >> 1), sampler, texel))
                return;
            for (int c = 0; c < 4; ++c)
                sum[c] += weights[corner] * texel[c];
        }
    }
    else if (!ReadTexel(*texture, int64_t(std::floor(x)), int64_t(std::floor(y)), sampler, sum))
    {
        return;
    }
    for (int c = 0; c < 4; ++c)
        rgba[c] = float(sum[c]);
}

void MTLSoftwareStageResources::Sample(uint32_t textureIndex, uint32_t samplerIndex, float u, float v, float rgba[4]) const
{
    static const MTLSamplerDescriptor s_Nearest;
    const MTLSamplerState* sampler = samplerIndex < kMTLSoftwareMaxSamplers ? samplers[samplerIndex].get() : nullptr;
    Sample(textureIndex, sampler != nullptr ? sampler->Descriptor() : s_Nearest, u, v, rgba);
}

namespace MTLSoftwareStages
{
void RegisterVertex(const std::string& name, uint32_t varyingCount, MTLSoftwareVertexStage stage)
{
    auto function = std::make_shared<MTLSoftwareVertexFunction>();
    function->stage = std::move(stage);
    function->varyingCount = std::min<uint32_t>(varyingCount, kMTLSoftwareMaxVaryings);
    std::lock_guard<std::mutex> hold(Registry().lock);
    Registry().vertex[name] = std::move(function);
}

void RegisterFragment(const std::string& name, MTLSoftwareFragmentStage stage)
{
    auto function = std::make_shared<const MTLSoftwareFragmentStage>(std::move(stage));
    std::lock_guard<std::mutex> hold(Registry().lock);
    Registry().fragment[name] = std::move(function);
}

void RegisterKernel(const std::string& name, MTLSoftwareKernel kernel)
{
    auto function = std::make_shared<const MTLSoftwareKernel>(std::move(kernel));
    std::lock_guard<std::mutex> hold(Registry().lock);
    Registry().kernel[name] = std::move(function);
}

void Unregister(const std::string& name)
{
    std::lock_guard<std::mutex> hold(Registry().lock);
    Registry().vertex.erase(name);
    Registry().fragment.erase(name);
    Registry().kernel.erase(name);
}

std::shared_ptr<const MTLSoftwareVertexFunction> FindVertex(const std::string& name)
{
    std::lock_guard<std::mutex> hold(Registry().lock);
    auto found = Registry().vertex.find(name);
    return found != Registry().vertex.end() ? found->second : nullptr;
}

std::shared_ptr<const MTLSoftwareFragmentStage> FindFragment(const std::string& name)
{
    std::lock_guard<std::mutex> hold(Registry().lock);
    auto found = Registry().fragment.find(name);
    return found != Registry().fragment.end() ? found->second : nullptr;
}

std::shared_ptr<const MTLSoftwareKernel> FindKernel(const std::string& name)
{
    std::lock_guard<std::mutex> hold(Registry().lock);
    auto found = Registry().kernel.find(name);
    return found != Registry().kernel.end() ? found->second : nullptr;
}
}
