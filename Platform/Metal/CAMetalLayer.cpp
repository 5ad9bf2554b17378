/*
 * Hands out drawables backed by fresh textures and, when one is presented, copies its pixels to
 * the host as 8-bit RGBA. NextDrawable settles size, usage and visibility; MarkPresented counts
 * the frame and passes it on unless its texture was marked unseen.
 */
#include "Platform/Metal/CAMetalLayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLPixelCodec.h"
#include "Platform/iOS/Host/PresentedFrame.h"

namespace
{
// The drawable's pixels as the screen shows them, 8-bit RGBA from the top row: 8-bit formats as
// stored (sRGB ones are already encoded for the display), others clamped from linear.
void ShowOnHost(const MTLTexture& texture)
{
    const uint32_t format = texture.PixelFormat();
    const uint64_t bytesPerPixel = MTLPixelFormatBytesPerPixel(format);
    const uint8_t* pixels = texture.ImageBytes(0, 0, 0);
    if (pixels == nullptr || bytesPerPixel == 0)
        return;
    const bool bgra = format == MTLPixelFormatBGRA8Unorm || format == MTLPixelFormatBGRA8Unorm_sRGB;
    const bool rgba = format == MTLPixelFormatRGBA8Unorm || format == MTLPixelFormatRGBA8Unorm_sRGB;
    const uint64_t count = texture.Width() * texture.Height();
    std::vector<uint8_t> image(count * 4);
    for (uint64_t pixel = 0; pixel < count; ++pixel)
    {
        const uint8_t* in = pixels + pixel * bytesPerPixel;
        uint8_t* out = &image[pixel * 4];
        if (bgra || rgba)
        {
            // BGRA swaps the first and third bytes; RGBA passes through in order.
            const uint8_t shown[4] = {in[bgra ? 2 : 0], in[1], in[bgra ? 0 : 2], in[3]};
            std::copy(shown, shown + 4, out);
            continue;
        }
        // Alpha starts at 1, for a format whose decoding doesn't set it.
        double linear[4] = {0, 0, 0, 1};
        MTLDecodePixel(format, in, linear);
        for (int channel = 0; channel < 4; ++channel)
            out[channel] = uint8_t(std::clamp(linear[channel], 0.0, 1.0) * 255.0 + 0.5);
    }
    PresentHostFrame(int32_t(texture.Width()), int32_t(texture.Height()), std::move(image));
}
}

void CAMetalDrawable::MarkPresented()
{
    // Presenting twice would count and show the frame twice.
    if (m_Presented)
        return;
    m_Presented = true;
    ++m_Layer->m_Presented;
    if (m_Texture != nullptr && !m_Texture->IsUnseen())
        ShowOnHost(*m_Texture);
}

std::shared_ptr<CAMetalDrawable> CAMetalLayer::NextDrawable()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    // Both dimensions must be set; otherwise the bounds decide, so 390 points at scale 3 give 1170
    // pixels. Negative results become 0 before the unsigned cast and yield no drawable.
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
    texture->SetFramebufferOnly(framebufferOnly);
    // When the host shows no frames, this mark spares MarkPresented the pixel copy.
    texture->SetUnseen(!HostShowsPresentedFrames());
    ++m_HandedOut;
    // The drawable gets a pointer to this layer and updates its count when presented, so the layer
    // must still exist then.
    return std::make_shared<CAMetalDrawable>(this, std::move(texture));
}
