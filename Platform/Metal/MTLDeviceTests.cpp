#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "Platform/Metal/CAMetalLayer.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/System/DeviceLogCapture.h"

namespace
{
TEST(MTLDevice, SystemDefaultDeviceExistsOnlyWhileTheHostSwitchIsOn)
{
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), nullptr);
    GetHostConfiguration().metalAvailable = true;
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), device);
    ResetHostConfiguration();
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), nullptr);
}

TEST(MTLDevice, RunningProgramExportsTheDeviceFunctionByName)
{
    void* program = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(dlsym(program, "MTLCreateSystemDefaultDevice"), reinterpret_cast<void*>(&MTLCreateSystemDefaultDevice));
    dlclose(program);
}

MTLTextureDescriptor Multisampled(uint64_t samples)
{
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 4, 4);
    descriptor.textureType = MTLTextureType2DMultisample;
    descriptor.sampleCount = samples;
    return descriptor;
}

TEST(MTLDevice, DescriptorsTheDeviceRefusesAreLoggedAndGiveNoTexture)
{
    struct Case
    {
        const char* name;
        MTLTextureDescriptor descriptor;
        const char* message;
    };
    MTLTextureDescriptor zeroWidth = MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 0, 4);
    MTLTextureDescriptor singleSampleWithCount = MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 4, 4);
    singleSampleWithCount.sampleCount = 4;
    const Case cases[] = {
        {"format 0", MTLTextureDescriptor::Texture2D(MTLPixelFormatInvalid, 4, 4), "pixel format 0 is invalid"},
        {"zero width", zeroWidth, "size 0x4x1 is empty"},
        {"8 samples on a 1-2-4 device", Multisampled(8), "sample count 8 is not supported"},
        {"multisample type with one sample", Multisampled(1), "sample count 1 is not supported"},
        {"2D type with 4 samples", singleSampleWithCount, "sample count 4 is not supported"},
    };
    MTLDevice device;
    for (const Case& c : cases)
    {
        DeviceLogCapture log;
        EXPECT_EQ(device.NewTexture(c.descriptor), nullptr) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name;
    }
    EXPECT_NE(device.NewTexture(Multisampled(4)), nullptr);
}

TEST(MTLDevice, TexturesHoldRealBytes)
{
    MTLDevice device;
    std::shared_ptr<MTLTexture> texture = device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 3, 2));
    ASSERT_NE(texture, nullptr);
    const std::vector<uint8_t> row = {1, 2, 3, 4, 5, 6, 7, 8};
    texture->ReplaceRegion(1, 1, 2, 1, row.data(), row.size());
    std::vector<uint8_t> all(3 * 2 * 4, 0xFF);
    texture->GetBytes(all.data(), 12, 0, 0, 3, 2);
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(all, expected);
}

bool OnlyOneAndFour(uint64_t count)
{
    return count == 1 || count == 4;
}

TEST(MTLDevice, SampleCountQueryCanBeAbsentAndAddedLater)
{
    MTLDevice withQuery((1u << 1) | (1u << 4));
    EXPECT_TRUE(withQuery.RespondsToSupportsTextureSampleCount());
    EXPECT_TRUE(withQuery.SupportsTextureSampleCount(4));
    EXPECT_FALSE(withQuery.SupportsTextureSampleCount(8));

    MTLDevice older((1u << 1) | (1u << 2) | (1u << 4), false);
    EXPECT_FALSE(older.RespondsToSupportsTextureSampleCount());
    EXPECT_FALSE(older.SupportsTextureSampleCount(4));
    older.AddSupportsTextureSampleCount(OnlyOneAndFour);
    EXPECT_TRUE(older.RespondsToSupportsTextureSampleCount());
    EXPECT_TRUE(older.SupportsTextureSampleCount(4));
    EXPECT_FALSE(older.SupportsTextureSampleCount(2));
}

TEST(MTLCommandBuffer, RecordsInOrderAndPresentsItsDrawablesAtCommit)
{
    MTLDevice device;
    CAMetalLayer layer;
    layer.device = &device;
    layer.drawableWidth = 8;
    layer.drawableHeight = 4;
    std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
    std::shared_ptr<MTLCommandBuffer> buffer = queue->CommandBuffer();
    EXPECT_EQ(queue->LastCommandBuffer(), buffer);
    EXPECT_EQ(queue->CommandBufferCount(), 1u);

    std::shared_ptr<CAMetalDrawable> drawable = layer.NextDrawable();
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(drawable->Texture()->Width(), 8u);
    EXPECT_EQ(drawable->Texture()->PixelFormat(), MTLPixelFormatBGRA8Unorm);
    buffer->RecordRenderPass("pass", drawable->Texture());
    buffer->PresentDrawable(drawable);
    EXPECT_FALSE(drawable->IsPresented());
    buffer->Enqueue();
    buffer->Commit();
    buffer->Commit();

    std::vector<MTLRecordedCommand::Kind> kinds;
    for (const MTLRecordedCommand& command : buffer->Commands())
        kinds.push_back(command.kind);
    const std::vector<MTLRecordedCommand::Kind> expected = {MTLRecordedCommand::kRenderPass, MTLRecordedCommand::kPresentDrawable,
        MTLRecordedCommand::kEnqueue, MTLRecordedCommand::kCommit};
    EXPECT_EQ(kinds, expected);
    EXPECT_TRUE(drawable->IsPresented());
    EXPECT_EQ(layer.DrawablesPresented(), 1u);
}

TEST(CAMetalLayer, DrawablesTakeTheLayerSizeAndAreWithheldOnDemand)
{
    MTLDevice device;
    CAMetalLayer layer;
    layer.device = &device;
    EXPECT_EQ(layer.NextDrawable(), nullptr);
    layer.bounds = CGRectMake(0.0, 0.0, 3.0, 2.0);
    layer.contentsScale = 2.0;
    std::shared_ptr<CAMetalDrawable> fromBounds = layer.NextDrawable();
    ASSERT_NE(fromBounds, nullptr);
    EXPECT_EQ(fromBounds->Texture()->Width(), 6u);
    EXPECT_EQ(fromBounds->Texture()->Height(), 4u);
    layer.drawableWidth = layer.drawableHeight = 2;
    layer.SetDrawablesAvailable(false);
    EXPECT_EQ(layer.NextDrawable(), nullptr);
    layer.SetDrawablesAvailable(true);
    {
        std::lock_guard<std::recursive_mutex> hold(layer.Lock());
        EXPECT_NE(layer.NextDrawable(), nullptr);
    }
    EXPECT_EQ(layer.DrawablesHandedOut(), 2u);
}
}
