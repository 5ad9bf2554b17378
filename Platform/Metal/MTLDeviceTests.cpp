/*
 * Exercises a Metal device whose textures keep bytes the tests can write and read back, together
 * with its command buffers and layer. The first two tests use the global
 * MTLCreateSystemDefaultDevice; the others build their own MTLDevice on the stack, so their
 * objects do not mix. Refusals show up as null or false. A drawable goes from the layer into a
 * command buffer and reaches the host frame at Commit. Host configuration and presented frame
 * outlive a test, so the tests that change them reset them.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "Platform/Metal/CAMetalLayer.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/System/DeviceLogCapture.h"

namespace
{
TEST(MTLDevice, SystemDefaultDeviceExistsOnlyWhileTheHostSwitchIsOn)
{
    // The switch must still be off here, so a test that turns it on has to reset it before it
    // ends.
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
    // A null path opens the running program itself, so dlsym finds the function only if it is
    // exported as a dynamic symbol; merely being linked in is not enough.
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
    // Keeps the plain 2D type with a count of 4. Multisampled(4) is accepted below, so the refusal
    // here comes from the pairing, not from the number.
    MTLTextureDescriptor singleSampleWithCount = MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 4, 4);
    singleSampleWithCount.sampleCount = 4;
    MTLTextureDescriptor flatArray = MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 4, 4);
    flatArray.arrayLength = 3;
    // Copied from flatArray, so the array length goes back to 1 and the depth is the one field at
    // fault.
    MTLTextureDescriptor flatDepth = flatArray;
    flatDepth.arrayLength = 1;
    flatDepth.depth = 2;
    MTLTextureDescriptor oblongCube = MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 8, 4);
    oblongCube.textureType = MTLTextureTypeCube;
    // An 8x4 texture has the levels 8x4, 4x2, 2x1 and 1x1, so 4 is the longest chain and 5 is one
    // too many.
    MTLTextureDescriptor tooManyLevels = MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 8, 4);
    tooManyLevels.mipmapLevelCount = 5;
    MTLTextureDescriptor noLevels = tooManyLevels;
    noLevels.mipmapLevelCount = 0;
    // Each message names the refused value, so a descriptor turned down for another reason fails
    // its case.
    const Case cases[] = {
        {"format 0", MTLTextureDescriptor::Texture2D(MTLPixelFormatInvalid, 4, 4), "pixel format 0 is invalid"},
        {"unknown format", MTLTextureDescriptor::Texture2D(7, 4, 4), "pixel format 7 is invalid"},
        {"2D type with an array length", flatArray, "texture type 2 cannot be 4x4x1 with array length 3"},
        {"2D type with a depth", flatDepth, "texture type 2 cannot be 4x4x2"},
        {"cube of unequal sides", oblongCube, "texture type 5 cannot be 8x4x1"},
        {"more levels than the chain", tooManyLevels, "mipmap level count 5 is invalid for a texture of 4 levels"},
        {"no level", noLevels, "mipmap level count 0 is invalid"},
        {"zero width", zeroWidth, "size 0x4x1 is empty"},
        {"8 samples on a 1-2-4 device", Multisampled(8), "sample count 8 is not supported"},
        {"multisample type with one sample", Multisampled(1), "sample count 1 is not supported"},
        {"2D type with 4 samples", singleSampleWithCount, "sample count 4 is not supported"},
    };
    MTLDevice device;
    for (const Case& c : cases)
    {
        // Declared inside the loop so that a message logged for an earlier case cannot satisfy
        // this one.
        DeviceLogCapture log;
        EXPECT_EQ(device.NewTexture(c.descriptor), nullptr) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name;
    }
    // Shows that the multisample type itself is not what was refused above for 1 and 8 samples.
    EXPECT_NE(device.NewTexture(Multisampled(4)), nullptr);
}

TEST(MTLDevice, TexturesHoldRealBytes)
{
    MTLDevice device;
    std::shared_ptr<MTLTexture> texture = device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 3, 2));
    ASSERT_NE(texture, nullptr);
    const std::vector<uint8_t> row = {1, 2, 3, 4, 5, 6, 7, 8};
    // Writes two pixels at x 1, y 1. With 4 bytes a pixel and 12 a row they start at byte 12 + 4 =
    // 16, which is why sixteen zeros come first in the expected bytes.
    texture->ReplaceRegion(1, 1, 2, 1, row.data(), row.size());
    // Filled with 0xFF so that the zeros read back must come from the texture, which shows that
    // new storage starts at zero.
    std::vector<uint8_t> all(3 * 2 * 4, 0xFF);
    texture->GetBytes(all.data(), 12, 0, 0, 3, 2);
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(all, expected);
}

TEST(MTLDevice, TexturesKeepEveryLevelAndSliceApart)
{
    MTLDevice device;
    // The levels are 4x2, 2x1 and 1x1: the height stops at 1 instead of halving to 0.
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(MTLPixelFormatR8Unorm, 4, 2);
    descriptor.textureType = MTLTextureType2DArray;
    descriptor.arrayLength = 2;
    descriptor.mipmapLevelCount = 3;
    std::shared_ptr<MTLTexture> texture = device.NewTexture(descriptor);
    ASSERT_NE(texture, nullptr);
    // Each image gets bytes that name its level and slice.
    for (uint64_t slice = 0; slice < 2; ++slice)
    {
        for (uint64_t level = 0; level < 3; ++level)
        {
            const uint64_t width = texture->LevelWidth(level);
            const uint64_t height = texture->LevelHeight(level);
            // Slice 0 gets 1, 2 and 3, slice 1 gets 17, 18 and 19. No value repeats and none is 0,
            // so a mixed-up or unwritten image shows.
            std::vector<uint8_t> image(width * height, uint8_t(16 * slice + level + 1));
            ASSERT_TRUE(texture->ReplaceRegion(MTLRegion::Make2D(0, 0, width, height), level, slice, image.data(), width, 0));
        }
    }
    EXPECT_EQ(texture->LevelWidth(2), 1u);
    EXPECT_EQ(texture->LevelHeight(2), 1u);
    // Reading starts once all six images are written, so a write that spilled into another image
    // is caught here.
    for (uint64_t slice = 0; slice < 2; ++slice)
    {
        for (uint64_t level = 0; level < 3; ++level)
        {
            uint8_t corner = 0;
            ASSERT_TRUE(texture->GetBytes(&corner, 1, 0, MTLRegion::Make2D(texture->LevelWidth(level) - 1, texture->LevelHeight(level) - 1, 1, 1), level, slice));
            EXPECT_EQ(corner, 16 * slice + level + 1) << "level " << level << " slice " << slice;
        }
    }
    // Past the last level or slice, or outside a level, nothing is copied.
    uint8_t untouched = 0xAB;
    // Levels run from 0 to 2, so 3 is the first one missing; in the next call slice 2 is the first
    // missing slice.
    EXPECT_FALSE(texture->GetBytes(&untouched, 1, 0, MTLRegion::Make2D(0, 0, 1, 1), 3, 0));
    EXPECT_FALSE(texture->GetBytes(&untouched, 1, 0, MTLRegion::Make2D(0, 0, 1, 1), 0, 2));
    // Level 1 is 2 pixels wide, so x 2 is just outside it, though it would fit level 0.
    EXPECT_FALSE(texture->GetBytes(&untouched, 1, 0, MTLRegion::Make2D(2, 0, 1, 1), 1, 0));
    EXPECT_EQ(untouched, 0xAB);
}

TEST(MTLDevice, CompressedTexturesCopyWholeBlocks)
{
    MTLDevice device;
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(MTLPixelFormatETC2_RGB8, 8, 8);
    descriptor.mipmapLevelCount = 4;
    std::shared_ptr<MTLTexture> texture = device.NewTexture(descriptor);
    ASSERT_NE(texture, nullptr);
    // 2 x 2 blocks of 8 bytes at the top, one block from the 4 x 4 level down.
    EXPECT_EQ(texture->ImageSize(0), 32u);
    EXPECT_EQ(texture->ImageSize(3), 8u);
    std::vector<uint8_t> blocks(32);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = uint8_t(i);
    // Rows are counted in blocks: 8 pixels are two blocks of 8 bytes, hence 16 bytes a row.
    ASSERT_TRUE(texture->ReplaceRegion(MTLRegion::Make2D(0, 0, 8, 8), 0, 0, blocks.data(), 16, 0));
    std::vector<uint8_t> lowerRight(8);
    // Pixel 4, 4 lies in the second block of the second block row, which starts at byte 16 + 8 =
    // 24, so the last 8 of the 32 bytes are expected.
    ASSERT_TRUE(texture->GetBytes(lowerRight.data(), 8, 0, MTLRegion::Make2D(4, 4, 4, 4), 0, 0));
    EXPECT_EQ(lowerRight, std::vector<uint8_t>(blocks.begin() + 24, blocks.end()));
    // A region off the block grid is refused; the 1 x 1 level takes its one block.
    EXPECT_FALSE(texture->ReplaceRegion(MTLRegion::Make2D(2, 0, 4, 4), 0, 0, blocks.data(), 8, 0));
    // The region is smaller than a 4x4 block but covers the whole level, which is what makes it
    // acceptable.
    EXPECT_TRUE(texture->ReplaceRegion(MTLRegion::Make2D(0, 0, 1, 1), 3, 0, blocks.data(), 8, 0));

    // PVRTC images hold at least 2 x 2 blocks, however small the level.
    MTLTextureDescriptor pvrtc = MTLTextureDescriptor::Texture2D(MTLPixelFormatPVRTC_RGBA_4BPP, 4, 4);
    pvrtc.mipmapLevelCount = 3;
    std::shared_ptr<MTLTexture> small = device.NewTexture(pvrtc);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->ImageSize(2), 32u);
    // The stride is 0 here, and blocks supplies exactly the 32 bytes that ImageSize reports for
    // this 1x1 level.
    EXPECT_TRUE(small->ReplaceRegion(MTLRegion::Make2D(0, 0, 1, 1), 2, 0, blocks.data(), 0, 0));
}

// Plugged in below as a device's sample count query. It refuses 2, which that device's mask
// contains, so the test can tell which of the two gives the answer.
bool OnlyOneAndFour(uint64_t count)
{
    return count == 1 || count == 4;
}

TEST(MTLDevice, TextureViewsShareTheirParentsBytesAndRefuseWhatDoesNotFit)
{
    MTLDevice device;
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 8, 8);
    descriptor.textureType = MTLTextureType2DArray;
    descriptor.arrayLength = 3;
    descriptor.mipmapLevelCount = 3;
    std::shared_ptr<MTLTexture> parent = device.NewTexture(descriptor);
    // Taken once the parent exists, so the rise by one counts the view alone.
    const int64_t live = device.LiveObjectCount();

    // Level 1 of slice 2 as a 2D BGRA texture: one 4 x 4 level, the parent's bytes.
    std::shared_ptr<MTLTexture> view = parent->NewTextureView(MTLPixelFormatBGRA8Unorm, MTLTextureType2D, 1, 1, 2, 1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(device.LiveObjectCount(), live + 1);
    EXPECT_EQ(view->Width(), 4u);
    EXPECT_EQ(view->MipmapLevelCount(), 1u);
    EXPECT_EQ(view->ParentTexture(), parent);
    const uint8_t pixel[4] = {1, 2, 3, 4};
    // Level 0, slice 0 of the view is level 1, slice 2 of the parent. The bytes must come back in
    // the order written although one format is BGRA and the other RGBA: a view reinterprets the
    // storage and converts nothing.
    ASSERT_TRUE(view->ReplaceRegion(MTLRegion::Make2D(3, 3, 1, 1), 0, 0, pixel, 4, 0));
    uint8_t read[4] = {};
    ASSERT_TRUE(parent->GetBytes(read, 4, 0, MTLRegion::Make2D(3, 3, 1, 1), 1, 2));
    EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(pixel, pixel + 4));
    // Without a range the view keeps the parent's three slices; the equal addresses show that the
    // storage is shared, not copied.
    std::shared_ptr<MTLTexture> whole = parent->NewTextureView(MTLPixelFormatRGBA8Unorm_sRGB);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->ArrayLength(), 3u);
    EXPECT_EQ(whole->ImageBytes(1, 2, 0), parent->ImageBytes(1, 2, 0));

    struct Case
    {
        const char* name;
        uint32_t format;
        uint32_t type;
        uint64_t firstLevel, levels, firstSlice, slices;
    };
    // The parent has levels 0 to 2 and slices 0 to 2, so levels 1 to 3 and slices 2 to 3 each run
    // one past the end. RG8 has 2 bytes a pixel against the parent's 4, so the pixels would not
    // line up.
    const Case refused[] = {
        {"other layout", MTLPixelFormatRG8Unorm, MTLTextureType2DArray, 0, 3, 0, 3},
        {"levels beyond", MTLPixelFormatRGBA8Unorm, MTLTextureType2DArray, 1, 3, 0, 3},
        {"slices beyond", MTLPixelFormatRGBA8Unorm, MTLTextureType2DArray, 0, 1, 2, 2},
        {"2D of two slices", MTLPixelFormatRGBA8Unorm, MTLTextureType2D, 0, 1, 0, 2},
        {"cube of three slices", MTLPixelFormatRGBA8Unorm, MTLTextureTypeCube, 0, 1, 0, 3},
        {"multisample of single-sample", MTLPixelFormatRGBA8Unorm, MTLTextureType2DMultisample, 0, 1, 0, 1},
        {"no levels", MTLPixelFormatRGBA8Unorm, MTLTextureType2DArray, 0, 0, 0, 1},
    };
    for (const Case& c : refused)
        EXPECT_EQ(parent->NewTextureView(c.format, c.type, c.firstLevel, c.levels, c.firstSlice, c.slices), nullptr) << c.name;
}

TEST(MTLDevice, SampleCountQueryCanBeAbsentAndAddedLater)
{
    // Bit n of the mask stands for n samples, so this device takes 1 and 4.
    MTLDevice withQuery((1u << 1) | (1u << 4));
    EXPECT_TRUE(withQuery.RespondsToSupportsTextureSampleCount());
    EXPECT_TRUE(withQuery.SupportsTextureSampleCount(4));
    EXPECT_FALSE(withQuery.SupportsTextureSampleCount(8));

    // The second argument leaves out the query itself. The answer for 4 is then false although bit
    // 4 is set, so false alone does not tell a missing query from an unsupported count.
    MTLDevice older((1u << 1) | (1u << 2) | (1u << 4), false);
    EXPECT_FALSE(older.RespondsToSupportsTextureSampleCount());
    EXPECT_FALSE(older.SupportsTextureSampleCount(4));
    older.AddSupportsTextureSampleCount(OnlyOneAndFour);
    EXPECT_TRUE(older.RespondsToSupportsTextureSampleCount());
    EXPECT_TRUE(older.SupportsTextureSampleCount(4));
    // The mask has bit 2 set, so false here means that the added function decides, not the mask.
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
    // PresentDrawable has only recorded the request so far; the drawable is presented when the
    // buffer is committed.
    EXPECT_FALSE(drawable->IsPresented());
    buffer->Enqueue();
    buffer->Commit();
    // A second commit must have no effect: the expected list holds one kCommit and the layer
    // counts one presentation.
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

TEST(CAMetalLayer, APresentedDrawableIsWhatTheHostShows)
{
    ResetPresentedHostFrame();
    MTLDevice device;
    CAMetalLayer layer;
    layer.device = &device;
    layer.drawableWidth = 2;
    layer.drawableHeight = 2;
    // Blue, green, red, alpha in memory, the top row first.
    const uint8_t bgra[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
    for (const uint32_t format : {uint32_t(MTLPixelFormatBGRA8Unorm), uint32_t(MTLPixelFormatBGRA8Unorm_sRGB)})
    {
        layer.pixelFormat = format;
        std::shared_ptr<CAMetalDrawable> drawable = layer.NextDrawable();
        ASSERT_NE(drawable, nullptr);
        std::copy(bgra, bgra + 16, drawable->Texture()->ImageBytes(0, 0, 0));
        std::shared_ptr<MTLCommandBuffer> buffer = device.NewCommandQueue()->CommandBuffer();
        buffer->PresentDrawable(drawable);
        // The second pass still sees the frame shown by the first, hence 1 before its own commit.
        EXPECT_EQ(PresentedHostFrameCount(), format == MTLPixelFormatBGRA8Unorm ? 0u : 1u) << "shown once the buffer runs";
        buffer->Commit();
        const HostFrameImage& frame = GetPresentedHostFrame();
        EXPECT_EQ(frame.width, 2);
        EXPECT_EQ(frame.height, 2);
        // Red and blue change places for the host: 10, 20, 30, 40 becomes 30, 20, 10, 40. The sRGB
        // pass expects the same numbers, so no transfer curve may be applied.
        EXPECT_EQ(frame.rgba, (std::vector<uint8_t>{0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 30, 20, 10, 40})) << format << ": stored bytes, not decoded";
    }
    EXPECT_EQ(PresentedHostFrameCount(), 2u);
    ResetPresentedHostFrame();
}

TEST(CAMetalLayer, DrawablesTakeTheLayerSizeAndAreWithheldOnDemand)
{
    MTLDevice device;
    CAMetalLayer layer;
    layer.device = &device;
    // Neither bounds nor a drawable size has been set yet, so there is no size to make a texture
    // from.
    EXPECT_EQ(layer.NextDrawable(), nullptr);
    layer.bounds = CGRectMake(0.0, 0.0, 3.0, 2.0);
    layer.contentsScale = 2.0;
    // With no drawable size set, the pixels come from bounds times scale: 3 x 2 = 6 wide and 2 x 2
    // = 4 high.
    std::shared_ptr<CAMetalDrawable> fromBounds = layer.NextDrawable();
    ASSERT_NE(fromBounds, nullptr);
    EXPECT_EQ(fromBounds->Texture()->Width(), 6u);
    EXPECT_EQ(fromBounds->Texture()->Height(), 4u);
    layer.drawableWidth = layer.drawableHeight = 2;
    layer.SetDrawablesAvailable(false);
    EXPECT_EQ(layer.NextDrawable(), nullptr);
    layer.SetDrawablesAvailable(true);
    {
        // The lock is recursive so that a thread holding it can still ask for a drawable; with a
        // plain mutex, a NextDrawable that locks as well would block here for ever.
        std::lock_guard<std::recursive_mutex> hold(layer.Lock());
        EXPECT_NE(layer.NextDrawable(), nullptr);
    }
    // Counts the drawable made from the bounds and the one taken under the lock; the two null
    // answers do not count.
    EXPECT_EQ(layer.DrawablesHandedOut(), 2u);
}
}
