/*
 * Checks the blitter in two ways: by the calls recorded on the frame's encoders, read before
 * RunFrame, and by the pixels found in the destination after it. The fixture supplies uniformly
 * coloured textures, and the process-wide blitter carries its prepared destination from one blit
 * to the next within a test. The last test does without the fixture and builds its own devices, to
 * see what the blitter keeps when a device is replaced.
 */
#include "Runtime/GfxDevice/metal/Frame/MetalBlitter.h"

#include <new>
#include <vector>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Rendering/MetalBuiltinShaderStages.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

namespace
{
// Blits on a device whose draws are rasterised.
class MetalBlitterTest : public GfxDeviceMetalTest
{
protected:
    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        EnableMetalSoftwareDraws(m_MTLDevice);
    }

    std::shared_ptr<MTLTexture> Texture(uint32_t format, uint64_t width, uint64_t height, const uint8_t (&rgba)[4])
    {
        MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(format, width, height);
        // Both usages, because the helper makes sources, which are sampled, as well as
        // destinations, which are rendered to.
        descriptor.usage = MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead;
        std::shared_ptr<MTLTexture> texture = m_MTLDevice.NewTexture(descriptor);
        const uint64_t pixelBytes = MTLPixelFormatBytesPerPixel(format);
        // Fills four-byte formats only; another format keeps the contents it was created with. The
        // bytes go in as given, without swapping channels for BGRA.
        for (uint64_t pixel = 0; pixelBytes == 4 && pixel < width * height; ++pixel)
            std::memcpy(texture->ImageBytes(0, 0, 0) + pixel * 4, rgba, 4);
        return texture;
    }

    // Commits the frame and waits for its passes.
    void RunFrame()
    {
        Encoder().SubmitCommandBuffer(kMetalSubmitWaitCompleted);
    }

    // The calls of one method that the open frame's last render encoder (the blit's) recorded.
    std::vector<MTLEncodedCall> BlitCalls(const char* method)
    {
        // The last render encoder is wanted because passes encoded earlier in the frame may
        // precede the blit's. With none recorded the result is empty.
        const MTLCommandEncoder* last = nullptr;
        for (const MTLRecordedCommand& command : Encoder().CommandBuffer()->Commands())
            if (command.kind == MTLRecordedCommand::kEncoder && std::string(command.encoder->Kind()) == "render")
                last = command.encoder.get();
        std::vector<MTLEncodedCall> found;
        for (size_t index = 0; last != nullptr && index < last->Calls().size(); ++index)
            if (last->Calls()[index].method == method)
                found.push_back(last->Calls()[index]);
        return found;
    }

    static std::vector<uint8_t> PixelAt(const MTLTexture& texture, uint64_t x, uint64_t y)
    {
        // Rows are tightly packed: pixel (50, 24) of a 100-wide texture starts at byte (24 * 100 +
        // 50) * 4 = 9800.
        const uint8_t* pixel = texture.ImageBytes(0, 0, 0) + (y * texture.Width() + x) * 4;
        return std::vector<uint8_t>(pixel, pixel + 4);
    }
};

const uint8_t kOrange[4] = {250, 120, 10, 255};
// Differs from both orange and opaque black, alpha included, so a destination pixel the blit
// missed fails either comparison.
const uint8_t kGrey[4] = {90, 90, 90, 90};

TEST_F(MetalBlitterTest, PreparingDestinationsOfOnePixelFormatBuildsOneFinalBlitPipeline)
{
    Create();
    MetalBlitter& blitter = MetalBlitter::Get();
    // A baseline, so that pipelines built before the first Prepare do not enter the counts below.
    const uint64_t compiles = m_MTLDevice.RenderPipelineCompileCount();
    ASSERT_TRUE(blitter.Prepare(Texture(MTLPixelFormatRGBA8Unorm, 4, 4, kGrey)));
    const std::shared_ptr<MTLRenderPipelineState> first = blitter.GetPipelineState();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Label(), "Final Blit");
    // Only the size differs here, and the pipeline does not depend on it, so the same object must
    // come back.
    EXPECT_TRUE(blitter.Prepare(Texture(MTLPixelFormatRGBA8Unorm, 8, 8, kGrey)));
    EXPECT_EQ(blitter.GetPipelineState(), first);
    EXPECT_EQ(m_MTLDevice.RenderPipelineCompileCount(), compiles + 1);
    // Also four bytes a pixel, but another format, which calls for a second pipeline.
    EXPECT_TRUE(blitter.Prepare(Texture(MTLPixelFormatBGRA8Unorm, 8, 8, kGrey)));
    EXPECT_EQ(blitter.GetPipelineState()->Descriptor().colorAttachments[0].pixelFormat, uint32_t(MTLPixelFormatBGRA8Unorm));
    EXPECT_EQ(m_MTLDevice.RenderPipelineCompileCount(), compiles + 2);
}

TEST_F(MetalBlitterTest, KeepAspectBlitClearsToOpaqueBlackAndDrawsIntoACentredViewport)
{
    GfxDeviceMetal& device = Create();
    std::shared_ptr<MTLTexture> source = Texture(MTLPixelFormatRGBA8Unorm, 100, 50, kOrange);
    std::shared_ptr<MTLTexture> destination = Texture(MTLPixelFormatRGBA8Unorm, 100, 100, kGrey);
    MetalBlitter& blitter = MetalBlitter::Get();
    ASSERT_TRUE(blitter.Prepare(destination));
    blitter.Blit(&device, source, 0, 0, 0, 0, true);
    const std::vector<MTLEncodedCall> viewports = BlitCalls("setViewport:");
    ASSERT_FALSE(viewports.empty());
    // x, y, width, height, near and far: the source fits at full width, leaving (100 - 50) / 2 =
    // 25 rows above and below.
    EXPECT_EQ(viewports.back().arguments, (std::vector<uint64_t>{0, 25, 100, 50, 0, 1}));
    EXPECT_EQ(BlitCalls("drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:").size(), 1u);
    EXPECT_FALSE(Encoder().PassOpen());
    // The quad went through the device's bindings, so its next draw knows what slot 0 holds.
    ASSERT_EQ(BlitCalls("setVertexBuffer:offset:atIndex:").size(), 1u);
    EXPECT_NE(device.GetBufferBindings().BufferAt(1, 0), nullptr);
    RunFrame();
    const std::vector<uint8_t> black = {0, 0, 0, 255}, orange(kOrange, kOrange + 4);
    // Rows 24 and 75 are the bar rows next to the picture, where a rectangle one row off would
    // show.
    for (uint64_t y : {0, 24, 75, 99})
        EXPECT_EQ(PixelAt(*destination, 50, y), black) << y;
    // Rows 25 and 74 are the picture's first and last, and columns 0 and 99 show that it spans the
    // full width.
    for (uint64_t y : {25, 50, 74})
        for (uint64_t x : {0, 99})
            EXPECT_EQ(PixelAt(*destination, x, y), orange) << x << "," << y;

    // Same shapes fill the whole destination: no viewport, and no clear either.
    std::shared_ptr<MTLTexture> square = Texture(MTLPixelFormatRGBA8Unorm, 100, 100, kOrange);
    // RunFrame committed the frame, so another has to begin before more is encoded. The blitter
    // still holds the destination prepared above.
    BeginMetalFrame(&ShellColor(), &ShellDepth());
    blitter.Blit(&device, square, 0, 0, 0, 0, true);
    EXPECT_TRUE(BlitCalls("setViewport:").empty());
    RunFrame();
    // Row 5 was part of the black bar after the first blit, so orange here comes from the second.
    EXPECT_EQ(PixelAt(*destination, 50, 5), orange);
}

TEST_F(MetalBlitterTest, SourceLevelOrSliceIsDrawnThroughAViewOrSkippedWithoutViews)
{
    GfxDeviceMetal& device = Create();
    MTLTextureDescriptor arrayDescriptor = MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 8, 8);
    arrayDescriptor.textureType = MTLTextureType2DArray;
    arrayDescriptor.arrayLength = 2;
    arrayDescriptor.mipmapLevelCount = 2;
    std::shared_ptr<MTLTexture> source = m_MTLDevice.NewTexture(arrayDescriptor);
    // Level 1 of an 8 x 8 texture is 4 x 4, hence 16 pixels. Only this level of slice 1 is
    // painted, so sampling any other would not give orange.
    for (uint64_t pixel = 0; pixel < 16; ++pixel)
        std::memcpy(source->ImageBytes(1, 1, 0) + pixel * 4, kOrange, 4);
    std::shared_ptr<MTLTexture> destination = Texture(MTLPixelFormatRGBA8Unorm, 4, 4, kGrey);
    MetalBlitter& blitter = MetalBlitter::Get();
    ASSERT_TRUE(blitter.Prepare(destination));

    ScopedCaps caps;
    // The case without views comes first: its blit returns before opening a pass, and after a
    // successful blit BlitCalls would find that one's texture call instead of none.
    for (bool views : {false, true})
    {
        GetGraphicsCaps().metal[kMetalCapsTextureViews] = views;
        ConsoleCapture console;
        blitter.Blit(&device, source, 1, 1, 0, 0, false);
        EXPECT_EQ(console.Contains("Metal: device doesn't support creating texture view with specific slice and level, skipping blit\n"), !views);
        const std::vector<MTLEncodedCall> textures = BlitCalls("setFragmentTexture:atIndex:");
        ASSERT_EQ(textures.size(), views ? 1u : 0u);
    }
    RunFrame();
    EXPECT_EQ(PixelAt(*destination, 3, 3), std::vector<uint8_t>(kOrange, kOrange + 4));
}

TEST_F(MetalBlitterTest, BlitWithoutAPipelineDrawsNothing)
{
    GfxDeviceMetal& device = Create();
    ConsoleCapture console;
    // PVRTC is a compressed format that Metal cannot render to, so no pipeline can be built for
    // it.
    MTLTextureDescriptor compressed = MTLTextureDescriptor::Texture2D(MTLPixelFormatPVRTC_RGBA_4BPP, 8, 8);
    std::shared_ptr<MTLTexture> destination = m_MTLDevice.NewTexture(compressed);
    MetalBlitter& blitter = MetalBlitter::Get();
    // Prepare still succeeds, because the blit program itself compiled.
    EXPECT_TRUE(blitter.Prepare(destination));
    EXPECT_EQ(blitter.GetPipelineState(), nullptr);
    EXPECT_TRUE(console.Contains("Metal: Error creating pipeline state: "));
    blitter.Blit(&device, Texture(MTLPixelFormatRGBA8Unorm, 8, 8, kOrange), 0, 0, 0, 0, false);
    EXPECT_TRUE(console.Contains("no blit pipeline"));
    EXPECT_TRUE(BlitCalls("drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:").empty());
    // The pass was opened before the missing pipeline was noticed, and must be closed all the
    // same.
    EXPECT_FALSE(Encoder().PassOpen());
}

TEST(MetalBlitter, ADeviceMadeWhereAnEarlierOneWasGetsAProgramAndPipelineOfItsOwn)
{
    for (int round = 0; round < 2; ++round)
    {
        // Made in the same place each round, as a device replacing a destroyed one may be.
        alignas(MTLDevice) static unsigned char storage[sizeof(MTLDevice)];
        // Placement in static storage gives the second device the first one's address, so a
        // blitter comparing addresses would keep the old program.
        MTLDevice* device = new (storage) MTLDevice();
        SetMetalDevice(device);
        EXPECT_TRUE(MetalBlitter::Get().Prepare(device->NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 4, 4))));
        // Each device counts its own compiles, so a reused program would leave 0 in the second
        // round.
        EXPECT_EQ(device->LibraryCompileCount(), 1u) << round;
        EXPECT_EQ(device->RenderPipelineCompileCount(), 1u) << round;
        // Withdrawn before the destructor runs, so that the current device never points at a
        // destroyed object.
        SetMetalDevice(nullptr);
        device->~MTLDevice();
    }
    // The blitter outlives the test and still holds objects made on the destroyed device; they are
    // dropped before another test can meet them.
    MetalBlitter::Get().Reset();
}
}
