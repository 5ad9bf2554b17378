#include "Platform/Metal/CAMetalLayer.h"

#include "Platform/Metal/MTLDevice.h"

void CAMetalDrawable::MarkPresented()
{
    if (m_Presented)
        return;
    m_Presented = true;
    ++m_Layer->m_Presented;
}

std::shared_ptr<CAMetalDrawable> CAMetalLayer::NextDrawable()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    if (!m_DrawablesAvailable || device == nullptr || drawableWidth == 0 || drawableHeight == 0)
        return nullptr;
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(pixelFormat, drawableWidth, drawableHeight);
    descriptor.usage = framebufferOnly ? uint64_t(MTLTextureUsageRenderTarget) : uint64_t(MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead);
    std::shared_ptr<MTLTexture> texture = device->NewTexture(descriptor);
    if (texture == nullptr)
        return nullptr;
    ++m_HandedOut;
    return std::make_shared<CAMetalDrawable>(this, std::move(texture));
}
