/*
 * Checks the texture copies by recording them on a test device, running the frame and reading the
 * destination's bytes back. The fixture registers textures whose images each start with a known
 * byte, so a result shows which slice and level it came from. Each test issues its copy, counts
 * the recorded blit calls, then calls RunFrame before it looks at pixels. The cases cover mip
 * limits, the PVRTC refusal, raw copies through a view, drawn copies and ids without a texture.
 */
#include "Runtime/GfxDevice/metal/Frame/MetalTextureCopy.h"

#include <vector>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Rendering/MetalBuiltinShaderStages.h"

namespace
{
// Has to match the text printed by CopyTextureCore, because the test searches the captured console
// for it.
const char* const kPVRTCMessage = "Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n";

// Copies between textures registered under ids of a device made for each test.
class MetalTextureCopyTest : public GfxDeviceMetalTest
{
protected:
    // Makes a texture, fills it and registers it under a new id, which is remembered for TearDown.
    TextureID Register(GfxDeviceMetal& device, const MTLTextureDescriptor& descriptor, uint8_t fill)
    {
        std::shared_ptr<MTLTexture> texture = m_MTLDevice.NewTexture(descriptor);
        // Each image is filled with fill + slice * 16 + level, which tells images apart for up to
        // 16 levels. With fill 0x40, level 1 of slice 0 holds 0x41; with fill 0x50, level 0 of
        // slice 2 holds 0x70.
        for (uint64_t slice = 0; slice < texture->SliceCount(); ++slice)
            for (uint64_t level = 0; level < texture->MipmapLevelCount(); ++level)
                std::memset(texture->ImageBytes(level, slice, 0), fill + int(slice * 16 + level), texture->ImageSize(level));
        const TextureID id = device.CreateTextureIDAndRegister();
        TexturesMetal::RegisterTexture(id, texture);
        m_Ids.push_back(id);
        return id;
    }

    void TearDown() override
    {
        // TexturesMetal is reached through static calls and not through a fixture member, so the
        // test's entries are removed here, before the base fixture's own teardown.
        for (TextureID id : m_Ids)
            TexturesMetal::DeleteTexture(id);
        GfxDeviceMetalTest::TearDown();
    }

    // Gives the registered texture itself, not a view of it. The id must have an entry with a
    // texture, as there is no null check.
    static MTLTexture& TextureOf(TextureID id) { return *TexturesMetal::GetEntry(id)->texture; }

    // The first byte of an image, after the frame has run.
    static uint8_t FirstByte(TextureID id, uint64_t level, uint64_t slice) { return TextureOf(id).ImageBytes(level, slice, 0)[0]; }

    // Adds up the calls of each blit encoder in the current command buffer, one for each image
    // copied. Read it before RunFrame submits that buffer.
    size_t BlitCopyCount() const
    {
        size_t copies = 0;
        for (const MTLRecordedCommand& command : Encoder().CommandBuffer()->Commands())
            if (command.kind == MTLRecordedCommand::kEncoder && std::string(command.encoder->Kind()) == "blit")
                copies += command.encoder->Calls().size();
        return copies;
    }

    void RunFrame()
    {
        // Waits for completion, because the copies are merely recorded until then and the bytes
        // read afterwards would still be the old ones.
        Encoder().SubmitCommandBuffer(kMetalSubmitWaitCompleted);
    }

    static MTLTextureDescriptor Descriptor(uint32_t format, uint64_t size, uint32_t type = MTLTextureType2D, uint64_t slices = 1, uint64_t levels = 1)
    {
        MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(format, size, size);
        descriptor.textureType = type;
        descriptor.arrayLength = slices;
        descriptor.mipmapLevelCount = levels;
        // The pixel format view usage is what Metal asks for before a texture may be viewed in
        // another format, as Find does for raw copies.
        descriptor.usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget | MTLTextureUsagePixelFormatView;
        return descriptor;
    }

    std::vector<TextureID> m_Ids;
};

TEST_F(MetalTextureCopyTest, CopiesOfOneFormatRunOnTheBlitEncoderLevelByLevel)
{
    GfxDeviceMetal& device = Create();
    // Three levels against two in the destination: Find takes the smaller count, so two blit calls
    // are expected and the bytes 0x40 and 0x41 arrive in levels 0 and 1.
    const TextureID source = Register(device, Descriptor(MTLPixelFormatRGBA8Unorm, 8, MTLTextureType2D, 1, 3), 0x40);
    const TextureID destination = Register(device, Descriptor(MTLPixelFormatRGBA8Unorm, 8, MTLTextureType2D, 1, 2), 0);
    device.CopyTexture(source, destination);
    EXPECT_EQ(BlitCopyCount(), 2u) << "the smaller mip count";
    RunFrame();
    EXPECT_EQ(FirstByte(destination, 0, 0), 0x40);
    EXPECT_EQ(FirstByte(destination, 1, 0), 0x41);
    EXPECT_TRUE(m_MTLDevice.ValidationErrors().empty());
}

TEST_F(MetalTextureCopyTest, PVRTCTexturesCopyOnlyWholeLevels)
{
    GfxDeviceMetal& device = Create();
    struct Case
    {
        const char* name;
        bool region;
        bool copied;
    };
    // Both textures are 8 x 8. The 4 x 4 region starts at the origin and is still refused, because
    // 4 is less than the level's width of 8.
    const Case cases[] = {{"whole texture", false, true}, {"4 x 4 region", true, false}};
    for (const Case& c : cases)
    {
        const TextureID source = Register(device, Descriptor(MTLPixelFormatPVRTC_RGBA_4BPP, 8), 0x21);
        const TextureID destination = Register(device, Descriptor(MTLPixelFormatPVRTC_RGBA_4BPP, 8), 0);
        ConsoleCapture console;
        if (c.region)
            device.CopyTextureRegion(source, 0, 0, 1, 0, 0, 4, 4, destination, 0, 0, 1, 0, 0);
        else
            device.CopyTexture(source, destination);
        EXPECT_EQ(console.Contains(kPVRTCMessage), !c.copied) << c.name;
        EXPECT_EQ(BlitCopyCount(), c.copied ? 1u : 0u) << c.name;
        RunFrame();
        EXPECT_EQ(FirstByte(destination, 0, 0), c.copied ? 0x21 : 0) << c.name;
        // RunFrame has submitted the command buffer, so a new frame is begun for the next case and
        // its blit count starts again from zero.
        BeginMetalFrame(&ShellColor(), &ShellDepth());
    }
}

TEST_F(MetalTextureCopyTest, CopyBetweenFormatsTheBlitEncoderCannotDrawIntoGoesThroughADestinationViewInTheSourceFormat)
{
    GfxDeviceMetal& device = Create();
    // Eight bytes a pixel both, the destination's format is not one a draw can write.
    const TextureID source = Register(device, Descriptor(MTLPixelFormatRG32Float, 4, MTLTextureType2DArray, 3), 0x50);
    const TextureID destination = Register(device, Descriptor(MTLPixelFormatRGBA16Uint, 4, MTLTextureType2DArray, 2), 0x01);
    // Copies source slice 2 into destination slice 1. The source byte is 0x50 + 2 * 16 = 0x70,
    // while destination slice 0 must keep its 0x01.
    device.CopyTextureElement(source, 2, 0, 1, destination, 1, 0, 1);
    EXPECT_EQ(BlitCopyCount(), 1u);
    RunFrame();
    EXPECT_EQ(FirstByte(destination, 0, 1), 0x50 + 32);
    EXPECT_EQ(FirstByte(destination, 0, 0), 0x01) << "only the element asked for";
    EXPECT_EQ(TextureOf(destination).PixelFormat(), uint32_t(MTLPixelFormatRGBA16Uint));

    // Looks the pair up again to inspect the view. The source has 3 slices and the destination 2,
    // so the view has 2 and its parent is the registered texture, whose own format stays as it
    // was.
    const TextureCopyPair pair = TextureCopyPair::Find(source, destination, false);
    ASSERT_NE(pair.destination, nullptr);
    EXPECT_EQ(pair.destination->PixelFormat(), uint32_t(MTLPixelFormatRG32Float));
    EXPECT_EQ(pair.destination->TextureType(), uint32_t(MTLTextureType2DArray));
    EXPECT_EQ(pair.destination->SliceCount(), 2u);
    EXPECT_EQ(pair.destination->ParentTexture().get(), &TextureOf(destination));
    EXPECT_TRUE(pair.blitEncoderCopy);
    EXPECT_TRUE(m_MTLDevice.ValidationErrors().empty());
}

TEST_F(MetalTextureCopyTest, WholeCopyIntoAnotherDrawableFormatIsDrawnAndUnknownIdsCopyNothing)
{
    EnableMetalSoftwareDraws(m_MTLDevice);
    GfxDeviceMetal& device = Create();
    const TextureID source = Register(device, Descriptor(MTLPixelFormatRGBA8Unorm, 4), 0x80);
    const TextureID destination = Register(device, Descriptor(MTLPixelFormatRGBA16Float, 4), 0);
    // The formats differ, the copy is whole and RGBA16Float can be drawn into, so Find chooses the
    // drawn path and no blit call is expected.
    const TextureCopyPair pair = TextureCopyPair::Find(source, destination, false);
    EXPECT_FALSE(pair.blitEncoderCopy);
    device.CopyTexture(source, destination);
    EXPECT_EQ(BlitCopyCount(), 0u);
    RunFrame();
    uint16_t red;
    std::memcpy(&red, TextureOf(destination).ImageBytes(0, 0, 0), 2);
    // 128 / 255 is about 0.50196. Half floats from 0.5 up to 1 are 1/2048 apart and 0.5 is 0x3800,
    // so the 0.00196 above it is 4 steps, giving 0x3804.
    EXPECT_EQ(red, 0x3804) << "128 / 255 as a half";

    BeginMetalFrame(&ShellColor(), &ShellDepth());
    const size_t commands = Encoder().CommandBuffer()->Commands().size();
    ConsoleCapture console;
    // The first id is out of range and the second is registered but has no texture. Both copies
    // return before CopyTextureCore, so the number of commands stays the same.
    device.CopyTexture(TextureID{0x100000}, destination);
    device.CopyTexture(source, device.CreateTextureIDAndRegister());
    EXPECT_EQ(Encoder().CommandBuffer()->Commands().size(), commands);
    EXPECT_TRUE(console.Contains("Resource ID out of range"));
}
}
