/*
 * Describes how a texture is sampled and wraps that record in an object. A caller fills the
 * descriptor, and the state copies it on construction and offers it read-only, so changing the
 * record afterwards does not affect a sampler already made.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Metal/MTLObject.h"

enum MTLSamplerMinMagFilter : uint32_t
{
    MTLSamplerMinMagFilterNearest = 0,
    MTLSamplerMinMagFilterLinear = 1,
};

enum MTLSamplerMipFilter : uint32_t
{
    // NotMipmapped samples the base level alone, whatever the other filters say.
    MTLSamplerMipFilterNotMipmapped = 0,
    MTLSamplerMipFilterNearest = 1,
    MTLSamplerMipFilterLinear = 2,
};

enum MTLSamplerAddressMode : uint32_t
{
    MTLSamplerAddressModeClampToEdge = 0,
    MTLSamplerAddressModeMirrorClampToEdge = 1,
    MTLSamplerAddressModeRepeat = 2,
    MTLSamplerAddressModeMirrorRepeat = 3,
};

// What a sampler state is made from; a plain record.
struct MTLSamplerDescriptor
{
    uint32_t minFilter = MTLSamplerMinMagFilterNearest;
    uint32_t magFilter = MTLSamplerMinMagFilterNearest;
    uint32_t mipFilter = MTLSamplerMipFilterNotMipmapped;
    // 1 means no anisotropic filtering.
    uint64_t maxAnisotropy = 1;
    uint32_t sAddressMode = MTLSamplerAddressModeClampToEdge;
    uint32_t tAddressMode = MTLSamplerAddressModeClampToEdge;
    uint32_t rAddressMode = MTLSamplerAddressModeClampToEdge;
    std::string label;
};

// An immutable sampler made by a device; it keeps the descriptor it was made from.
class MTLSamplerState : public MTLObject
{
public:
    MTLSamplerState(const MTLSamplerDescriptor& descriptor, std::shared_ptr<std::atomic<int64_t>> census)
        : MTLObject(std::move(census))
        , m_Descriptor(descriptor)
    {
        // The label goes to the base object too, which is where other objects keep theirs.
        SetLabel(descriptor.label);
    }

    // The reference is valid as long as this state lives.
    const MTLSamplerDescriptor& Descriptor() const { return m_Descriptor; }

private:
    MTLSamplerDescriptor m_Descriptor;
};
