#include "Classes/Vorel/MetalHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/Metal/CAMetalLayer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurface.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurfaceBridge.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"

namespace
{
// A Metal display surface built as the display connection builds it, on a stand-in device, with
// a null graphics device taking the engine's targets and a queue for the engine's frames.
class MetalHelperTest : public testing::Test
{
protected:
    // Engine frames get a queue of their own, separate from the two queues Build gives the
    // surface, so a test can tell the engine's command buffers from the display's.
    // InitRenderingMTL must run before a test acquires a drawable, since it installs the source.
    void SetUp() override
    {
        m_PreviousAPI = GetShellRenderingAPI();
        SetShellRenderingAPI(kShellRenderingAPIMetal);
        InitializeGfxDevice(new GfxDeviceNull(false));
        m_EngineQueue = m_Device.NewCommandQueue();
        SetMetalFrameQueue(m_EngineQueue);
        InitRenderingMTL();
        ClearAssertionReports();
    }

    void TearDown() override
    {
        if (m_Surface != nullptr)
        {
            // The engine surfaces wrap the textures released next, so they go first, and all of it
            // happens before DestroyGfxDevice. A test that never builds a surface skips this
            // block.
            DestroyEngineSurfacesMTL(m_Surface.get());
            DestroyDepthBufferMTL(m_Surface.get());
            DestroyRenderingBuffersMTL(m_Surface.get());
        }
        SetMetalDrawableSource(nullptr);
        SetMetalFrameQueue(nullptr);
        ReleaseBlitTextureOfDevice();
        DestroyGfxDevice();
        SetShellRenderingAPI(m_PreviousAPI);
        ClearAssertionReports();
    }

    // Builds every buffer in the display connection's order for a system size and target size.
    VorelDisplaySurfaceMTL& Build(MTLDevice& device, uint32_t systemSize, uint32_t targetSize, int32_t samples, int32_t wideColor = 0,
        int32_t srgb = 0)
    {
        m_Surface = std::make_unique<VorelDisplaySurfaceMTL>();
        VorelDisplaySurfaceMTL& surface = *m_Surface;
        surface.api = kShellRenderingAPIMetal;
        surface.layer = std::make_shared<CAMetalLayer>();
        surface.layer->drawableWidth = surface.layer->drawableHeight = systemSize;
        surface.device = &device;
        surface.commandQueue = device.NewCommandQueue();
        surface.drawableCommandQueue = device.NewCommandQueue();
        surface.systemWidth = surface.systemHeight = systemSize;
        surface.targetWidth = surface.targetHeight = targetSize;
        surface.msaaSamples = samples;
        surface.wideColor = wideColor;
        surface.srgb = srgb;
        surface.framebufferOnly = 1;
        // Creation order counts: the first call sets colorFormat, the second uses it, and the last
        // wraps whatever textures the others made. Equal system and target sizes give an on-screen
        // surface.
        CreateSystemBuffersMTL(&surface);
        CreateRenderingBuffersMTL(&surface);
        CreateDepthBufferMTL(&surface);
        CreateEngineSurfacesMTL(&surface);
        return surface;
    }

    static RenderSurfaceMetal& Metal(RenderSurfaceBase* surface) { return *static_cast<RenderSurfaceMetal*>(surface); }

    // Declared before the surface so that it is destroyed after it: the surface keeps a raw
    // pointer to its device.
    MTLDevice m_Device;
    std::shared_ptr<MTLCommandQueue> m_EngineQueue;
    std::unique_ptr<VorelDisplaySurfaceMTL> m_Surface;
    int32_t m_PreviousAPI = 0;
};

TEST_F(MetalHelperTest, ColourFormatFollowsWideColourAndSRGB)
{
    // Formats written as numbers check the Metal values themselves, not just the names. With wide
    // colour, sRGB turns 554 into 555; without it, 80 into 81.
    const struct { int32_t wideColor; int32_t srgb; uint32_t format; } cases[] = {
        {1, 1, 555}, {1, 0, 554}, {0, 1, 81}, {0, 0, 80},
    };
    for (const auto& c : cases)
    {
        VorelDisplaySurfaceMTL& surface = Build(m_Device, 8, 8, 1, c.wideColor, c.srgb);
        EXPECT_EQ(surface.colorFormat, c.format);
        EXPECT_EQ(surface.layer->pixelFormat, c.format);
        for (const std::shared_ptr<MTLTexture>& proxy : surface.drawableProxyRT)
        {
            ASSERT_NE(proxy, nullptr);
            EXPECT_EQ(proxy->PixelFormat(), c.format);
            EXPECT_EQ(proxy->Usage(), 5u);
        }
        EXPECT_FALSE(surface.layer->presentsWithTransaction);
        EXPECT_TRUE(surface.layer->drawsAsynchronously);
        EXPECT_TRUE(surface.layer->framebufferOnly);
        EXPECT_EQ(surface.layer->device, &m_Device);
        EXPECT_EQ(surface.proxyFrame[2], -1);
        // The next pass replaces the surface, so its engine surfaces are destroyed here. After the
        // last pass TearDown calls the same function again, on pointers already null.
        DestroyEngineSurfacesMTL(&surface);
    }
}

TEST_F(MetalHelperTest, UnsupportedSampleCountFallsBackToFourWithASingleSampleResolve)
{
    // Bit n of the mask stands for n samples, so this device offers 1 and 4. The 8 requested in
    // Build is missing and falls back to 4.
    MTLDevice oneAndFour((1u << 1) | (1u << 4));
    VorelDisplaySurfaceMTL& surface = Build(oneAndFour, 8, 8, 8);
    ASSERT_NE(surface.targetAAColorRT, nullptr);
    EXPECT_EQ(surface.targetAAColorRT->SampleCount(), 4u);
    EXPECT_EQ(surface.targetAAColorRT->TextureType(), MTLTextureType2DMultisample);
    EXPECT_EQ(surface.targetAAColorRT->Label(), "targetAAColorRT");
    // The sizes match, so no offscreen target is made; this texture can only be the resolve
    // texture created beside the multisampled one.
    ASSERT_NE(surface.targetColorRT, nullptr);
    EXPECT_EQ(surface.targetColorRT->SampleCount(), 1u);
    EXPECT_EQ(surface.targetColorRT->TextureType(), MTLTextureType2D);
    EXPECT_EQ(surface.depthRB->SampleCount(), 4u);
    EXPECT_EQ(surface.stencilRB->PixelFormat(), MTLPixelFormatStencil8);

    RenderSurfaceMetal& color = Metal(surface.colorBuffer);
    EXPECT_EQ(color.texture, surface.targetAAColorRT);
    EXPECT_EQ(color.secondTexture, surface.targetColorRT);
    EXPECT_EQ(color.drawable, nullptr);
    EXPECT_EQ(color.samples, 4);
}

TEST_F(MetalHelperTest, OlderDevicesGetASampleCountQueryForOneAndFour)
{
    // The mask has 1, 2, 4 and 8, but false hides the query. Once the shim is added, its answer
    // counts and not the mask, so 2 and 8 are refused.
    MTLDevice older((1u << 1) | (1u << 2) | (1u << 4) | (1u << 8), false);
    VorelAddMetalShims(&older);
    ASSERT_TRUE(older.RespondsToSupportsTextureSampleCount());
    for (uint64_t count = 0; count < 9; ++count)
        EXPECT_EQ(older.SupportsTextureSampleCount(count), count == 1 || count == 4) << count;
}

TEST_F(MetalHelperTest, OnScreenFrameDrawsIntoTheProxyUntilTheFirstScreenPassAcquiresTheDrawable)
{
    VorelDisplaySurfaceMTL& surface = Build(m_Device, 8, 8, 1);
    EXPECT_EQ(surface.targetColorRT, nullptr);
    StartFrameRenderingMTL(&surface);
    BeginMetalFrame(surface.colorBuffer, surface.depthBuffer);
    RenderSurfaceMetal& color = Metal(surface.colorBuffer);
    EXPECT_EQ(color.texture, surface.drawableProxyRT[0]);
    EXPECT_EQ(color.drawable, &surface);

    ASSERT_TRUE(AcquireDisplayDrawable(color));
    ASSERT_NE(surface.drawable, nullptr);
    EXPECT_EQ(color.texture, surface.drawable->Texture());
    EXPECT_EQ(surface.systemColorRB, surface.drawable->Texture());
    EXPECT_EQ(color.drawable, nullptr);
    // The first call cleared the surface's display pointer, so this one succeeds without asking
    // the layer again and the count stays at 1.
    ASSERT_TRUE(AcquireDisplayDrawable(color));
    EXPECT_EQ(surface.layer->DrawablesHandedOut(), 1u);

    // No targetColorRT means no blit, so the present is the only command recorded for this frame.
    PreparePresentMTL(&surface);
    PresentMTL(&surface);
    std::shared_ptr<MTLCommandBuffer> frame = VorelCurrentMTLCommandBuffer();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Commands().size(), 1u);
    EXPECT_EQ(frame->Commands()[0].kind, MTLRecordedCommand::kPresentDrawable);
    SubmitMetalCommandBuffer();
    EndFrameRenderingMTL(&surface);
    EXPECT_EQ(surface.layer->DrawablesPresented(), 1u);
    EXPECT_EQ(surface.drawable, nullptr);
    EXPECT_EQ(surface.systemColorRB, nullptr);
    EXPECT_TRUE(GetAssertionReports().empty());
}

TEST_F(MetalHelperTest, WithoutADrawableNothingIsPresented)
{
    VorelDisplaySurfaceMTL& surface = Build(m_Device, 8, 8, 1);
    // With the layer empty, the acquire fails and the surface stays on its proxy. PresentMTL then
    // finds no drawable, leaving the command buffer empty and the layer's count at 0.
    surface.layer->SetDrawablesAvailable(false);
    StartFrameRenderingMTL(&surface);
    BeginMetalFrame(surface.colorBuffer, surface.depthBuffer);
    EXPECT_FALSE(AcquireDisplayDrawable(Metal(surface.colorBuffer)));
    EXPECT_EQ(Metal(surface.colorBuffer).texture, surface.drawableProxyRT[0]);
    PreparePresentMTL(&surface);
    PresentMTL(&surface);
    EXPECT_TRUE(VorelCurrentMTLCommandBuffer()->Commands().empty());
    SubmitMetalCommandBuffer();
    EndFrameRenderingMTL(&surface);
    EXPECT_EQ(surface.layer->DrawablesPresented(), 0u);
}

TEST_F(MetalHelperTest, MultisampledOnScreenFrameBlitsItsResolveTextureToTheDrawable)
{
    VorelDisplaySurfaceMTL& surface = Build(m_Device, 8, 8, 4);
    ASSERT_NE(surface.targetColorRT, nullptr);
    ScopedScreenManager screen(8, 8);
    StartFrameRenderingMTL(&surface);
    BeginMetalFrame(surface.colorBuffer, surface.depthBuffer);
    PreparePresentMTL(&surface);
    // No test step acquired the drawable: the blit did, because it draws to the system colour
    // buffer.
    ASSERT_NE(surface.drawable, nullptr);
    PresentMTL(&surface);
    const std::vector<MTLRecordedCommand>& commands = VorelCurrentMTLCommandBuffer()->Commands();
    // The blit pass is recorded ahead of the present in the same command buffer, so the drawable
    // is filled before it is shown. The pass reads the resolve texture, not the multisampled one.
    ASSERT_EQ(commands.size(), 2u);
    ASSERT_EQ(commands[0].kind, MTLRecordedCommand::kEncoder);
    const MTLRenderCommandEncoder& blit = static_cast<const MTLRenderCommandEncoder&>(*commands[0].encoder);
    ASSERT_NE(blit.State().pipeline, nullptr);
    EXPECT_EQ(blit.State().pipeline->Label(), "Final Blit");
    EXPECT_EQ(blit.State().textures[1][0], surface.targetColorRT);
    EXPECT_EQ(blit.PassDescriptor().colorAttachments[0].texture, surface.drawable->Texture());
    EXPECT_EQ(commands[1].kind, MTLRecordedCommand::kPresentDrawable);
    EXPECT_EQ(surface.layer->DrawablesHandedOut(), 1u);
    SubmitMetalCommandBuffer();
    EndFrameRenderingMTL(&surface);
}

TEST_F(MetalHelperTest, ExtraDisplayPresentsOnItsOwnCommandBufferOnlyWithADrawable)
{
    VorelDisplaySurfaceMTL& surface = Build(m_Device, 8, 8, 1);
    StartFrameRenderingMTL(&surface);
    // No drawable was acquired, so the end of the frame has nothing to commit; the queue's count
    // of 0 shows that no buffer was even created.
    PresentExtraDisplayMTL(&surface);
    EXPECT_EQ(surface.presentCB, nullptr);
    EndFrameRenderingMTL(&surface);
    EXPECT_EQ(surface.drawableCommandQueue->CommandBufferCount(), 0u);

    StartFrameRenderingMTL(&surface);
    ASSERT_NE(VorelNextDrawable(&surface), nullptr);
    PresentExtraDisplayMTL(&surface);
    ASSERT_NE(surface.presentCB, nullptr);
    std::shared_ptr<MTLCommandBuffer> present = surface.presentCB;
    EndFrameRenderingMTL(&surface);
    EXPECT_EQ(surface.presentCB, nullptr);
    std::vector<MTLRecordedCommand::Kind> kinds;
    for (const MTLRecordedCommand& command : present->Commands())
        kinds.push_back(command.kind);
    // The present has to be recorded before the commit, because a committed command buffer takes
    // no more commands. No engine frame was begun, so the open-buffer check stays quiet.
    EXPECT_EQ(kinds, (std::vector<MTLRecordedCommand::Kind>{MTLRecordedCommand::kPresentDrawable, MTLRecordedCommand::kEnqueue,
                         MTLRecordedCommand::kCommit}));
    EXPECT_EQ(surface.layer->DrawablesPresented(), 1u);
    EXPECT_TRUE(GetAssertionReports().empty());
}

TEST_F(MetalHelperTest, ExtraDisplayPresentWhileTheEngineStillRecordsIsReported)
{
    VorelDisplaySurfaceMTL& surface = Build(m_Device, 8, 8, 1);
    StartFrameRenderingMTL(&surface);
    // Opens an engine command buffer and leaves it open, the state EndFrameRenderingMTL reports
    // when it commits a present.
    BeginMetalFrame(surface.colorBuffer, surface.depthBuffer);
    ASSERT_NE(VorelNextDrawable(&surface), nullptr);
    PresentExtraDisplayMTL(&surface);
    EndFrameRenderingMTL(&surface);
    ASSERT_EQ(GetAssertionReports().size(), 1u);
    EXPECT_EQ(GetAssertionReports()[0].message, "VorelCurrentMTLCommandBuffer() == nil");
    // Closes the engine frame left open above, before TearDown takes the queue away.
    SubmitMetalCommandBuffer();
}

TEST_F(MetalHelperTest, DepthAndStencilTexturesAreMadeEvenWithDepthDisabled)
{
    // Built by hand with only what CreateDepthBufferMTL needs, and kept in m_Surface so TearDown
    // releases it. disableDepthAndStencil has no effect on that function.
    m_Surface = std::make_unique<VorelDisplaySurfaceMTL>();
    VorelDisplaySurfaceMTL& surface = *m_Surface;
    surface.device = &m_Device;
    surface.targetWidth = surface.targetHeight = 4;
    surface.disableDepthAndStencil = 1;
    CreateDepthBufferMTL(&surface);
    ASSERT_NE(surface.depthRB, nullptr);
    ASSERT_NE(surface.stencilRB, nullptr);
    EXPECT_EQ(surface.depthRB->PixelFormat(), MTLPixelFormatDepth32Float);
    EXPECT_EQ(surface.depthRB->Usage(), 5u);
}

// Runs without the fixture: a null surface returns before any device or layer is touched.
TEST(MetalHelper, NextDrawableWithoutASurfaceIsNone)
{
    EXPECT_EQ(VorelNextDrawable(nullptr), nullptr);
}
}

#include "Classes/AppController.h"
#include "Classes/AppControllerRendering.h"
#include "Classes/UI/AppControllerViewHandling.h"
#include "Classes/UI/VorelView.h"
#include "Classes/Vorel/DisplayManager.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace
{
// At file level because the engine callbacks below are lambdas without captures and cannot reach
// the fixture's members.
int s_MetalFrames = 0;
int32_t s_RequestedOrientation = 0;

// The launched shell with the host's Metal switch on, its graphics started on the Metal device
// as the player starts them; each engine frame renders into the back buffer (taking the
// drawable, as its first pass does) and presents.
class MetalPlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetAppController();
        ResetApplicationHost();
        ResetHostConfiguration();
        ResetUIKit();
        ResetPresentedHostFrame();
        ClearAssertionReports();
        s_MetalFrames = 0;
        s_RequestedOrientation = 1;  // portrait, as the engine asks first
        GetHostConfiguration().metalAvailable = true;
        ShellEngineCalls calls = DefaultShellEngineCalls();
        calls.prepareEngineData = [](const char*) {};
        // Offers Metal as the sole API by overwriting the first entry; a list with no room is left
        // alone and 0 returned.
        calls.filterRenderingAPIs = [](int32_t count, int32_t* apis) {
            if (count < 1)
                return 0;
            apis[0] = kShellRenderingAPIMetal;
            return 1;
        };
        // The API is chosen before the device is created, and the shell is told only once the
        // device exists.
        calls.startEngineGraphics = [] {
            SetShellRenderingAPI(kShellRenderingAPIMetal);
            InitializeGfxDevice(CreateGfxDeviceMetal());
            VorelNotifyGfxInited();
        };
        calls.finishEngineStartup = [] {};
        calls.notifyApplicationFocus = [](int) {};
        calls.pollFrameInput = [] {};
        calls.runDeferredUIActions = [] {};
        calls.runPlayerLoopFrame = [] {
            ++s_MetalFrames;
            if (GetGfxDeviceMetal() == nullptr)
                return;
            // Plays the part of the first screen pass: without a drawable on the surface there
            // would be nothing to present.
            AcquireDisplayDrawable(*GetMetalBackBufferColor());
            GetGfxDevice().PresentFrame();
        };
        calls.isEnginePaused = [] { return false; };
        calls.hasOrientationRequest = [] { return s_RequestedOrientation != 0; };
        calls.requestedOrientation = [] { return s_RequestedOrientation != 0 ? s_RequestedOrientation : 1; };
        calls.clearOrientationRequest = [] { s_RequestedOrientation = 0; };
        // 0x1e has bits 1 to 4 set, so orientations 1 through 4 are enabled while 0 and 5 are not.
        calls.isOrientationEnabled = [](int32_t orientation) { return (0x1eu & (1u << orientation)) != 0; };
        calls.updateDisplaySurface = UpdateDisplaySurface;
        SetShellEngineCalls(calls);
    }

    void TearDown() override
    {
        if (IsGfxDevice())
            DestroyGfxDevice();
        DisplayManager::Destroy();
        SetMetalFrameQueue(nullptr);
        SetMetalShellCalls(MetalShellCalls());
        SetMetalDrawableSource(nullptr);
        SetShellRenderingAPI(0);
        ResetAppController();
        ResetApplicationHost();
        ResetUIKit();
        ResetHostConfiguration();
        ResetPresentedHostFrame();
        ClearAssertionReports();
    }

    ScopedBlitTextureSize m_BlitSize;
};

TEST_F(MetalPlayerTest, ThePlayerStartsOnTheMetalDeviceAndPresentsItsFramesOnTheDrawable)
{
    SendLaunch(GetAppControllerDelegate());
    StartVorel();
    ASSERT_EQ(VorelSelectedRenderingAPI(), kShellRenderingAPIMetal);
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_EQ(&GetGfxDevice(), device);
    VorelDisplaySurfaceMTL* surface = DisplayManager::Instance().MainDisplay()->SurfaceMTL();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(GetMetalDevice(), surface->device);
    // Startup may already have presented frames, so the test compares against these counts, not
    // against zero.
    const uint64_t presentedAtStart = surface->layer->DrawablesPresented();
    const int framesAtStart = s_MetalFrames;

    Repaint();
    Repaint();
    EXPECT_EQ(s_MetalFrames, framesAtStart + 2);
    EXPECT_EQ(surface->layer->DrawablesPresented(), presentedAtStart + 2);
    // Every frame came from the main surface's queue, the next one already open.
    ASSERT_NE(VorelCurrentMTLCommandBuffer(), nullptr);
    EXPECT_EQ(surface->commandQueue->LastCommandBuffer(), VorelCurrentMTLCommandBuffer());
    // At most one frame may be unfinished: with frame index 6, a completed index of 5 passes and 4
    // fails.
    EXPECT_GE(MetalCompletedFrameIndex.load() + 1, MetalFrameIndex.load());
    for (const auto& report : GetAssertionReports())
        ADD_FAILURE() << report.message;
}
}
