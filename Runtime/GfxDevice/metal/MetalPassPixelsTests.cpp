// The Metal stand-in's passes against the OpenGL ES device on Mesa: the same cleared frame, single
// and multisampled with its resolve, gives the same bytes; a bilinear final blit the same pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/metal/MetalBlitter.h"
#include "Runtime/GfxDevice/metal/MetalFrame.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/GfxDevice/opengles/Programs/GLBlitProgram.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Testing/Rendering/MetalBuiltinShaderStages.h"

namespace
{
// Adds a Metal side to the OpenGL ES fixture. The expected pixels come from the fixture's own
// device through Pixel, and the Metal ones are packed in the same byte order so that the two
// compare as plain integers.
class MetalPassPixelsTest : public GfxDeviceGLESFixture
{
protected:
    // The RGBA8 pixel (x, y) of a 4 x 4 stand-in target cleared to the colour, as 0xRRGGBBAA.
    static uint32_t MetalClearedPixel(const ColorRGBAf& colour, uint64_t samples, int32_t x, int32_t y)
    {
        // Each call makes its own device, queue and textures, so no state carries over between
        // sample counts.
        MTLDevice device;
        std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
        MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 4, 4);
        if (samples > 1)
        {
            descriptor.textureType = MTLTextureType2DMultisample;
            descriptor.sampleCount = samples;
        }
        std::shared_ptr<MTLTexture> target = device.NewTexture(descriptor);
        // With one sample the target stands in for its own resolve texture, which lets the read at
        // the end serve both cases. With more, a separate single-sampled texture receives the
        // resolve.
        std::shared_ptr<MTLTexture> resolve = samples > 1 ? device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 4, 4)) : target;
        MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = target;
        pass.colorAttachments[0].loadAction = MTLLoadActionClear;
        pass.colorAttachments[0].storeAction = samples > 1 ? MTLStoreActionMultisampleResolve : MTLStoreActionStore;
        pass.colorAttachments[0].resolveTexture = samples > 1 ? resolve : nullptr;
        // Walks the colour as four consecutive floats starting at r, so it relies on r, g, b and a
        // lying next to each other in that order.
        const float* channels = &colour.r;
        for (int channel = 0; channel < 4; ++channel)
            pass.colorAttachments[0].clearColor[channel] = channels[channel];
        std::shared_ptr<MTLCommandBuffer> commandBuffer = queue->CommandBuffer();
        // Nothing is drawn in this pass: the load action clears the target, and the store action
        // keeps or resolves the result.
        std::shared_ptr<MTLRenderCommandEncoder> encoder = commandBuffer->RenderCommandEncoder(pass);
        EXPECT_NE(encoder, nullptr);
        // 0 cannot pass for a correct result here, as the test clears with alpha 1 and so expects
        // 0xFF in the low byte.
        if (encoder == nullptr)
            return 0;
        encoder->EndEncoding();
        commandBuffer->Commit();
        // The pixels can be read only once the GPU work is done; a commit alone does not wait for
        // it.
        commandBuffer->WaitUntilCompleted();
        uint8_t rgba[4] = {};
        resolve->GetBytes(rgba, 4, 0, MTLRegion::Make2D(uint64_t(x), uint64_t(y), 1, 1), 0, 0);
        // Red goes in the top byte and alpha in the lowest: a red of 0.25 is stored as 64 and
        // shows up as 0x40 at the front.
        return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
    }
};

TEST_F(MetalPassPixelsTest, ClearedAndResolvedFramesMatchTheOpenGLESDevice)
{
    const ColorRGBAf colour(0.25f, 0.5f, 0.75f, 1.0f);
    RenderSurfaceBase* resolved = Color(4);
    for (int32_t samples : {1, 4})
    {
        // The single-sampled round clears the resolved surface directly; the other clears a
        // 4-sample surface and resolves it into the same one, so both rounds end with the result
        // there.
        RenderSurfaceBase* target = samples == 1 ? resolved : Color(4, samples);
        Target(target, nullptr);
        m_Device->Clear(kGfxClearColor, colour, 1.0f, 0);
        if (samples > 1)
        {
            m_Device->ResolveColorSurface(target, resolved);
            // Makes the resolved surface the target again before Pixel reads from it.
            Target(resolved, nullptr);
        }
        // Two opposite corners are compared. The image is one flat colour, so it does not matter
        // that the APIs count rows from different ends.
        for (int32_t position : {0, 3})
            EXPECT_EQ(MetalClearedPixel(colour, uint64_t(samples), position, position), Pixel(position, position)) << samples << " samples";
    }
}

// Texels of a 2 x 2 RGBA8 texture, row by row.
const uint8_t kBlitTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

// The 8 x 8 image the Metal device's final blit draws of the texels, rasterised by the stand-in.
std::vector<uint8_t> MetalBlitImage()
{
    MTLDevice device;
    EnableMetalSoftwareDraws(device);
    std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
    // The device and queue are installed globally before the blitter is used, and taken out again
    // below because the device is a local that ends with this function.
    SetMetalDevice(&device);
    SetMetalFrameQueue(queue);
    std::shared_ptr<MTLTexture> source = device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 2, 2));
    // The last argument is the row pitch: 2 texels of 4 bytes make 8.
    source->ReplaceRegion(0, 0, 2, 2, kBlitTexels, 8);
    MTLTextureDescriptor target = MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 8, 8);
    target.usage = MTLTextureUsageRenderTarget;
    std::shared_ptr<MTLTexture> destination = device.NewTexture(target);
    MetalBlitter& blitter = MetalBlitter::Get();
    EXPECT_TRUE(blitter.Prepare(destination));
    blitter.Blit(nullptr, source, 0, 0, 0, 0, false);
    // Commits the frame's open command buffer; the wait that follows is needed before the
    // destination's bytes can be read.
    SubmitMetalCommandBuffer();
    device.GPU().WaitUntilIdle();
    // Reset while the device still exists and is still installed, so the blitter keeps nothing
    // made from it for a later test.
    blitter.Reset();
    SetMetalFrameQueue(nullptr);
    SetMetalDevice(nullptr);
    const uint8_t* bytes = destination->ImageBytes(0, 0, 0);
    // Copies the 256 bytes out, since the texture that holds them goes away on return.
    return std::vector<uint8_t>(bytes, bytes + 8 * 8 * 4);
}

TEST_F(MetalPassPixelsTest, BilinearFinalBlitMatchesTheOpenGLESBlitWithinOneStep)
{
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(texture, 2, kBlitTexels, sizeof(kBlitTexels), 2, 2, kTexFormatRGBA32, 1, 0, 0);
    GfxTextureSamplingParams clampedBilinear;
    clampedBilinear.filter = 1;
    // Clamping matters at the border: the centre of the first of 8 pixels falls at 0.125 of a
    // texel, before the first texel centre at 0.5, so a repeating texture would mix in the
    // opposite edge.
    clampedBilinear.wrapU = clampedBilinear.wrapV = 1;
    m_Device->SetTextureParams(texture, clampedBilinear);
    const GLTextureRecord* record = GetGLTextureRecord(texture);
    // An assertion that ends the test, because the record is dereferenced for the blit below.
    ASSERT_NE(record, nullptr);
    Target(Color(8), nullptr);
    ClearColor(0.5f, 0.5f, 0.5f);  // binds the target
    GLApiLayer& layer = m_Device->GetApi();
    GLBlitProgram blit = {};
    ASSERT_TRUE(EnsureBlitProgram(layer, blit, true, false));
    BlitTexture(layer, blit, record->name, GL_TEXTURE_2D, nullptr);

    // Texture row 0 lands on the first row each API reads back: the top of a Metal target, the
    // bottom of an OpenGL ES one.
    const std::vector<uint8_t> metal = MetalBlitImage();
    // Counts differences and reports them once, instead of up to 256 separate failures.
    int32_t mismatches = 0;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            const uint32_t gl = Pixel(x, y);
            for (int32_t channel = 0; channel < 4; ++channel)
            {
                // Takes the channels from the top byte down: channel 0 shifts by 24 for red,
                // channel 3 by 0 for alpha.
                const int32_t expected = int32_t((gl >> (24 - 8 * channel)) & 0xFF);
                // Pixel (3, 2) starts at byte (2 * 8 + 3) * 4 = 76 of the Metal image. One step of
                // difference is allowed because the two rasterisers may round a filtered value
                // differently.
                if (std::abs(int32_t(metal[(y * 8 + x) * 4 + channel]) - expected) > 1)
                    ++mismatches;
            }
        }
    EXPECT_EQ(mismatches, 0);
    DestroyBlitProgram(layer, blit);
    m_Device->DeleteTexture(texture);
}
}
