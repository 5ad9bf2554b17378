/*
 * Checks the plug-in table as a plug-in would use it: fetched from the registry by id and called
 * through its function pointers. The fixture looks the table up before a device exists, and each
 * test that needs a device then creates one and compares the answers with the device's own state.
 * An autorelease pool spans each test, because most getters hand out autoreleased references. The
 * display test also installs a drawable source, which is global and is therefore removed again in
 * the teardown.
 */
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"

#include <cstring>

#include "Platform/Metal/AutoreleasePool.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"

namespace
{
class MetalPluginInterfaceTest : public GfxDeviceMetalTest
{
protected:
    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        // The pool must be open before the first getter runs, so that autoreleased references have
        // somewhere to go.
        m_Pool = AutoreleasePoolPush();
        m_Metal = static_cast<const MetalPluginInterface*>(
            GetPluginInterfaces()->GetInterfaceSplit(kMetalPluginInterfaceV2High, kMetalPluginInterfaceV2Low));
        // No device has been created yet, so this also shows that registration does not depend on
        // one.
        ASSERT_NE(m_Metal, nullptr);
    }
    void TearDown() override
    {
        // Order matters: the drawable source goes first so that later tests do not see it, and the
        // pool is popped before the base teardown so that its references are dropped while the
        // fixture's device is still there.
        SetMetalDrawableSource(nullptr);
        AutoreleasePoolPop(m_Pool);
        GfxDeviceMetalTest::TearDown();
    }

    // The drawable source is a lambda without captures, so the texture it returns has to live in
    // static storage. Returning a reference lets the test both set and clear it.
    static std::shared_ptr<MTLTexture>& DrawableTexture()
    {
        static std::shared_ptr<MTLTexture> s_Texture;
        return s_Texture;
    }

    size_t m_Pool = 0;
    const MetalPluginInterface* m_Metal = nullptr;
};

TEST_F(MetalPluginInterfaceTest, BothVersionsShareTheTenFunctionsRegisteredAtStartUp)
{
    const void* v1 = GetPluginInterfaces()->GetInterfaceSplit(kMetalPluginInterfaceV1High, kMetalPluginInterfaceV1Low);
    ASSERT_NE(v1, nullptr);
    // Comparing bytes is valid because the table holds nothing but function pointers; the size
    // assertion below fails if a field is added or removed.
    EXPECT_EQ(std::memcmp(v1, m_Metal, sizeof(MetalPluginInterface)), 0);
    static_assert(sizeof(MetalPluginInterface) == 10 * sizeof(void*));

    // Registering again keeps the tables the registry already holds.
    RegisterMetalPluginInterface();
    // The second registration refills the same static tables, so a pointer that a plug-in fetched
    // earlier stays good.
    EXPECT_EQ(GetPluginInterfaces()->GetInterfaceSplit(kMetalPluginInterfaceV1High, kMetalPluginInterfaceV1Low), v1);
}

TEST_F(MetalPluginInterfaceTest, DeviceEncoderAndPassDescriptorFollowTheRunningDevice)
{
    // The graphics interface reports Metal once the device has started.
    const GraphicsPluginInterface* graphics = static_cast<const GraphicsPluginInterface*>(
        GetPluginInterfaces()->GetInterfaceSplit(kGraphicsPluginInterfaceHigh, kGraphicsPluginInterfaceLow));
    ASSERT_NE(graphics, nullptr);
    GfxDeviceMetal& device = Create();
    EXPECT_EQ(graphics->GetRenderer(), kGfxRendererMetal);

    EXPECT_EQ(m_Metal->GetMetalBundle(), &MTLBundle::MetalFramework());
    EXPECT_EQ(m_Metal->GetMetalDevice(), &m_MTLDevice);
    EXPECT_EQ(m_Metal->GetCurrentCommandBuffer(), Encoder().CommandBuffer());
    EXPECT_NE(m_Metal->GetCurrentCommandBuffer(), nullptr);

    // Outside a pass there is neither encoder nor descriptor.
    EXPECT_EQ(m_Metal->GetCurrentRenderEncoder(), nullptr);
    // Both answers depend on the encoder, so they turn null together.
    EXPECT_EQ(m_Metal->CopyCurrentRenderPassDescriptor(), nullptr);

    // Opens a pass without drawing anything, which is enough to give the getters an encoder.
    device.EnsureRenderPass();
    std::shared_ptr<MTLRenderCommandEncoder> encoder = m_Metal->GetCurrentRenderEncoder();
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(encoder, Encoder().RenderEncoder());
    std::shared_ptr<MTLRenderPassDescriptor> copy = m_Metal->CopyCurrentRenderPassDescriptor();
    ASSERT_NE(copy, nullptr);
    // The address must differ while the attachment values match: the plug-in gets its own
    // descriptor with the same content.
    EXPECT_NE(copy.get(), &encoder->PassDescriptor());
    EXPECT_EQ(copy->colorAttachments[0].texture, encoder->PassDescriptor().colorAttachments[0].texture);
    EXPECT_EQ(copy->colorAttachments[0].loadAction, encoder->PassDescriptor().colorAttachments[0].loadAction);

    m_Metal->EndCurrentRenderPass();
    EXPECT_EQ(m_Metal->GetCurrentRenderEncoder(), nullptr);
    // Checked on the encoder state as well, to show that the pass really ended and the getter did
    // not merely stop reporting it.
    EXPECT_FALSE(Encoder().PassOpen());
}

TEST_F(MetalPluginInterfaceTest, SurfaceTexturesByKind)
{
    GfxDeviceMetal& device = Create();
    RenderSurfaceBase* color = device.CreateRenderColorSurface(device.CreateTextureIDAndRegister(), 8, 4, 4, 1, 2, 0, 0);
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(device.CreateTextureIDAndRegister(), 8, 4, 1, 4, 2, 2, 0);
    RenderSurfaceMetal& colorMetal = *static_cast<RenderSurfaceMetal*>(color);
    RenderSurfaceMetal& depthMetal = *static_cast<RenderSurfaceMetal*>(depth);

    EXPECT_EQ(m_Metal->GetSurfaceRecord(color), color);
    EXPECT_EQ(m_Metal->GetSurfaceTexture(color), colorMetal.texture);
    EXPECT_EQ(m_Metal->GetSurfaceResolveTexture(color), colorMetal.secondTexture);
    // Rules out the case where the comparison above passes because both sides are null.
    EXPECT_NE(m_Metal->GetSurfaceResolveTexture(color), nullptr);
    // The colour surface does have a secondTexture, so null here proves that the surface kind is
    // checked.
    EXPECT_EQ(m_Metal->GetSurfaceStencilTexture(color), nullptr);

    EXPECT_EQ(m_Metal->GetSurfaceTexture(depth), depthMetal.texture);
    EXPECT_EQ(m_Metal->GetSurfaceResolveTexture(depth), nullptr);
    std::shared_ptr<MTLTexture> stencil = m_Metal->GetSurfaceStencilTexture(depth);
    ASSERT_NE(stencil, nullptr);
    // The format tells the stencil texture apart from the depth texture, which GetSurfaceTexture
    // returns.
    EXPECT_EQ(stencil->PixelFormat(), uint32_t(MTLPixelFormatStencil8));

    // A null surface must give null rather than be dereferenced.
    EXPECT_EQ(m_Metal->GetSurfaceTexture(nullptr), nullptr);
    EXPECT_EQ(m_Metal->GetSurfaceStencilTexture(nullptr), nullptr);

    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
}

TEST_F(MetalPluginInterfaceTest, TheDisplaySurfaceAnswersItsDrawablesTexture)
{
    Create();
    DrawableTexture() = m_MTLDevice.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 4, 4));
    SetMetalDrawableSource([](void*) { return DrawableTexture(); });
    // Only the address is used, as a non-null display link; the source above ignores its argument.
    static int s_Display;

    // Single-sampled: the drawable's texture replaces the colour texture, once.
    RenderSurfaceMetal single;
    single.colorSurface = true;
    single.drawable = &s_Display;
    EXPECT_EQ(m_Metal->GetSurfaceTexture(&single), DrawableTexture());
    // The link is cleared once the drawable is taken, so a second query would not take another
    // one.
    EXPECT_EQ(single.drawable, nullptr);

    // Multisampled: it becomes the resolve texture, and the colour texture stays.
    RenderSurfaceMetal multi;
    multi.colorSurface = true;
    multi.texture = m_MTLDevice.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 4, 4));
    multi.secondTexture = m_MTLDevice.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 4, 4));
    // Kept so that the colour texture can be compared after the call. This record differs from the
    // single-sampled one by the textures it starts with; the sample count is set on neither.
    const std::shared_ptr<MTLTexture> multisampled = multi.texture;
    multi.drawable = &s_Display;
    EXPECT_EQ(m_Metal->GetSurfaceResolveTexture(&multi), DrawableTexture());
    EXPECT_EQ(multi.texture, multisampled);
    EXPECT_EQ(multi.drawable, nullptr);

    // The static would otherwise keep the texture alive after the fixture's device is gone.
    DrawableTexture() = nullptr;
}
}
