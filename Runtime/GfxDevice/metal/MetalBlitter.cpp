/*
 * Records a pass that draws a texture onto a destination chosen beforehand. Prepare has to come
 * first, since BlitTextureId does nothing without a destination. The destination is shared state,
 * kept alive until the next Prepare replaces it.
 */
#include "Runtime/GfxDevice/metal/MetalBlitter.h"

#include "Platform/Metal/MTLCommandQueue.h"
#include "Runtime/GfxDevice/metal/MetalFrame.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

MetalBlitter& MetalBlitter::Get()
{
    static MetalBlitter s_Blitter;
    return s_Blitter;
}

bool MetalBlitter::Prepare(std::shared_ptr<MTLTexture> destination)
{
    m_Destination = std::move(destination);
    return m_Destination != nullptr;
}

void MetalBlitter::BlitTextureId(TextureID id, bool keepAspect)
{
    const MetalTextureEntry* entry = TexturesMetal::GetEntry(id);
    if (entry == nullptr || m_Destination == nullptr)
        return;
    std::shared_ptr<MTLCommandBuffer> commandBuffer = OpenMetalCommandBuffer();
    if (commandBuffer == nullptr)
        return;
    m_LastKeepAspect = keepAspect;
    // A resolve texture takes precedence over the entry's own texture.
    commandBuffer->RecordRenderPass("Final Blit", m_Destination, entry->resolvedTexture != nullptr ? entry->resolvedTexture : entry->texture);
}
