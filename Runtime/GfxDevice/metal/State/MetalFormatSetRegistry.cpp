/*
 * Gives each distinct combination of attachment formats a small number, and reads such a
 * combination off a render pass descriptor.
 */
#include "Runtime/GfxDevice/metal/State/MetalFormatSetRegistry.h"

#include <algorithm>

#include "Platform/Metal/MTLRenderPass.h"
#include "Platform/Metal/MTLTexture.h"

// An id is the set's index in m_Sets, so entries must not be removed or reordered.
uint16_t MetalFormatSetRegistry::GetId(const MetalAttachmentFormatSet& set)
{
    auto found = m_Ids.find(set);
    if (found != m_Ids.end())
        return found->second;
    const uint16_t id = uint16_t(m_Sets.size());
    m_Sets.push_back(set);
    m_Ids.emplace(set, id);
    return id;
}

MetalAttachmentFormatSet MetalFormatSetRegistry::FormatsOf(const MTLRenderPassDescriptor& pass, int32_t colorCount)
{
    MetalAttachmentFormatSet set;
    uint64_t samples = 0;
    const auto take = [&samples](const std::shared_ptr<MTLTexture>& texture) -> uint16_t {
        if (texture == nullptr)
            return 0;
        // The first texture found, colour before depth and stencil, decides the sample count for
        // the whole set.
        if (samples == 0)
            samples = texture->SampleCount();
        return uint16_t(texture->PixelFormat());
    };
    set.colorCount = uint8_t(std::clamp(colorCount, 0, int32_t(MTLRenderPassDescriptor::kMaxColorAttachments)));
    for (int i = 0; i < set.colorCount; ++i)
        set.colorFormats[i] = take(pass.colorAttachments[i].texture);
    set.depthFormat = take(pass.depthAttachment.texture);
    set.stencilFormat = take(pass.stencilAttachment.texture);
    // A pass without textures counts as single-sampled.
    set.sampleCount = uint8_t(samples != 0 ? samples : 1);
    return set;
}
