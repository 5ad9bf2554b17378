#pragma once

#include <cstdint>
#include <memory>

#include "Platform/Metal/MTLTexture.h"

class MTLCommandQueue;

// The Metal device: makes command queues and textures. Here it stands for the system's one GPU;
// tests make devices of their own to vary what the device supports.
class MTLDevice
{
public:
    // Sample counts are bits (1 << count). A device without the sample-count query answers none
    // until a method is added for it (as the shell does on older systems).
    explicit MTLDevice(uint32_t supportedSampleCounts = (1u << 1) | (1u << 2) | (1u << 4), bool hasSampleCountQuery = true);

    MTLDevice(const MTLDevice&) = delete;
    MTLDevice& operator=(const MTLDevice&) = delete;

    const char* Name() const { return "Vorel Metal Device"; }

    std::shared_ptr<MTLCommandQueue> NewCommandQueue();
    // A zeroed texture, or null (logged) for a descriptor the device refuses: an unknown or
    // invalid pixel format, a zero size, or a sample count it does not support.
    std::shared_ptr<MTLTexture> NewTexture(const MTLTextureDescriptor& descriptor);

    typedef bool (*SampleCountQuery)(uint64_t sampleCount);
    bool RespondsToSupportsTextureSampleCount() const { return m_HasSampleCountQuery || m_AddedSampleCountQuery != nullptr; }
    // False on a device that does not respond to the query.
    bool SupportsTextureSampleCount(uint64_t sampleCount) const;
    // Stands in for adding the method to the device's class at run time.
    void AddSupportsTextureSampleCount(SampleCountQuery query) { m_AddedSampleCountQuery = query; }

private:
    uint32_t m_SupportedSampleCounts;
    bool m_HasSampleCountQuery;
    SampleCountQuery m_AddedSampleCountQuery = nullptr;
};

// The system default device, the same one on every call, or null while the host configuration's
// Metal switch is off (the default, so that the shell falls back to OpenGL ES as on a device
// without Metal). C linkage: the shell looks it up by name in the running program.
extern "C" MTLDevice* MTLCreateSystemDefaultDevice();
