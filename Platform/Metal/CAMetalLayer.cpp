#include "Platform/Metal/CAMetalLayer.h"

#include <algorithm>
#include <cmath>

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
    const bool sizeSet = drawableWidth != 0 && drawableHeight != 0;
    const uint64_t width = sizeSet ? drawableWidth : uint64_t(std::max(0.0, std::round(bounds.size.width * contentsScale)));
    const uint64_t height = sizeSet ? drawableHeight : uint64_t(std::max(0.0, std::round(bounds.size.height * contentsScale)));
    if (!m_DrawablesAvailable || device == nullptr || width == 0 || height == 0)
        return nullptr;
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(pixelFormat, width, height);
    descriptor.usage = framebufferOnly ? uint64_t(MTLTextureUsageRenderTarget) : uint64_t(MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead);
    std::shared_ptr<MTLTexture> texture = device->NewTexture(descriptor);
    if (texture == nullptr)
        return nullptr;
    ++m_HandedOut;
    return std::make_shared<CAMetalDrawable>(this, std::move(texture));
}
