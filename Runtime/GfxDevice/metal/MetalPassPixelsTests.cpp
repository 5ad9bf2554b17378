// The Metal stand-in's passes against the OpenGL ES device on Mesa: the same cleared frame, single
// and multisampled with its resolve, gives the same bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"

namespace
{
class MetalPassPixelsTest : public GfxDeviceGLESFixture
{
protected:
    // The RGBA8 pixel (x, y) of a 4 x 4 stand-in target cleared to the colour, as 0xRRGGBBAA.
    static uint32_t MetalClearedPixel(const ColorRGBAf& colour, uint64_t samples, int32_t x, int32_t y)
    {
        MTLDevice device;
        std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
        MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 4, 4);
        if (samples > 1)
        {
            descriptor.textureType = MTLTextureType2DMultisample;
            descriptor.sampleCount = samples;
        }
        std::shared_ptr<MTLTexture> target = device.NewTexture(descriptor);
        std::shared_ptr<MTLTexture> resolve = samples > 1 ? device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 4, 4)) : target;
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = target;
        pass.colorAttachments[0].loadAction = MTLLoadActionClear;
        pass.colorAttachments[0].storeAction = samples > 1 ? MTLStoreActionMultisampleResolve : MTLStoreActionStore;
        pass.colorAttachments[0].resolveTexture = samples > 1 ? resolve : nullptr;
        const float* channels = &colour.r;
        for (int channel = 0; channel < 4; ++channel)
            pass.colorAttachments[0].clearColor[channel] = channels[channel];
        std::shared_ptr<MTLCommandBuffer> commandBuffer = queue->CommandBuffer();
        std::shared_ptr<MTLRenderCommandEncoder> encoder = commandBuffer->RenderCommandEncoder(pass);
        EXPECT_NE(encoder, nullptr);
        if (encoder == nullptr)
            return 0;
        encoder->EndEncoding();
        commandBuffer->Commit();
        commandBuffer->WaitUntilCompleted();
        uint8_t rgba[4] = {};
        resolve->GetBytes(rgba, 4, 0, MTLRegion::Make2D(uint64_t(x), uint64_t(y), 1, 1), 0, 0);
        return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
    }
};

TEST_F(MetalPassPixelsTest, ClearedAndResolvedFramesMatchTheOpenGLESDevice)
{
    const ColorRGBAf colour(0.25f, 0.5f, 0.75f, 1.0f);
    RenderSurfaceBase* resolved = Color(4);
    for (int32_t samples : {1, 4})
    {
        RenderSurfaceBase* target = samples == 1 ? resolved : Color(4, samples);
        Target(target, nullptr);
        m_Device->Clear(kGfxClearColor, colour, 1.0f, 0);
        if (samples > 1)
        {
            m_Device->ResolveColorSurface(target, resolved);
            Target(resolved, nullptr);
        }
        for (int32_t position : {0, 3})
            EXPECT_EQ(MetalClearedPixel(colour, uint64_t(samples), position, position), Pixel(position, position)) << samples << " samples";
    }
}
}
