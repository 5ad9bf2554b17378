/*
 * Runs the OpenGL ES display surface functions on a live context and device, and checks the GL
 * names they ask for, the attachments and sample counts they leave, and the pixels that reach the
 * presented frame. The fixture's Start selects an API, creates the context and device and puts
 * counting wrappers into the GL table; Build then makes the buffers, and DrawAndPresent sends one
 * cleared frame through them. The wrappers share the file-wide s_Counts and s_RealGL, so tests
 * reset the counts before the step they measure. TearDown destroys the buffers before the device
 * and context they depend on, and Start calls it first when a test switches API.
 */
#include "Classes/Vorel/GlesHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Classes/AppController.h"
#include "Classes/AppControllerRendering.h"
#include "Classes/Testing/TestRenderingAPI.h"
#include "Classes/UI/VorelView.h"
#include "Classes/Vorel/DisplayManager.h"
#include "Classes/Vorel/GlesHelperGL.h"
#include "Platform/EAGL/CAEAGLLayer.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/System/DeviceLogCapture.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurface.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurfaceBridge.h"
#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Surfaces/RenderSurfaceGLES.h"
#include "Runtime/Graphics/RenderTextures/LowerResBlitTexture.h"
#include "Runtime/Testing/Rendering/GLTestObjects.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"

namespace
{
// What the display surface's GL work made and dropped.
struct GLCounts
{
    // Counts names asked for, not objects alive: nothing is subtracted on deletion, so replacing a
    // buffer shows up as one more.
    int32_t framebuffers = 0;
    int32_t renderbuffers = 0;
    int32_t textures = 0;
    std::vector<std::vector<uint32_t>> invalidated;  // target, then the attachments
};
// File-wide because the GL table holds plain function pointers, which cannot carry a fixture
// pointer with them.
GLCounts s_Counts;
GlesHelperGL s_RealGL;

void CountedGenFramebuffers(int32_t count, uint32_t* names)
{
    // Adds count rather than one, since a single call may ask for several names.
    s_Counts.framebuffers += count;
    s_RealGL.genFramebuffers(count, names);
}
void CountedGenRenderbuffers(int32_t count, uint32_t* names)
{
    s_Counts.renderbuffers += count;
    s_RealGL.genRenderbuffers(count, names);
}
void CountedGenTextures(int32_t count, uint32_t* names)
{
    s_Counts.textures += count;
    s_RealGL.genTextures(count, names);
}
// Flattens a call into one row, so discarding depth and stencil of GL_FRAMEBUFFER gives three
// values that a test can compare with a nested list. Only the invalidateFramebuffer entry is
// wrapped; discards made through discardFramebufferEXT leave no row.
void RecordedInvalidate(uint32_t target, int32_t count, const uint32_t* attachments)
{
    std::vector<uint32_t> call = {target};
    call.insert(call.end(), attachments, attachments + count);
    s_Counts.invalidated.push_back(call);
    s_RealGL.invalidateFramebuffer(target, count, attachments);
}

// A display surface over a real layer: the OpenGL ES 3 context chosen at launch, the display's
// own context in its sharegroup serving as the engine's context (as for the main display), the
// OpenGL ES device on it, and the surface's GL entry points counted.
class GlesHelperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved here and not in Start, so that a second Start within a test cannot replace the
        // value TearDown has to restore.
        m_PreviousAPI = GetShellRenderingAPI();
        Start(kShellRenderingAPIOpenGLES3);
    }

    void Start(int32_t api)
    {
        // A surface left from an earlier Start means its wrappers are still in the GL table.
        // TearDown takes them out before the table is copied again below.
        if (m_Surface != nullptr)
            TearDown();
        ResetAppController();
        // The filter and the one API it is to let through are both in place before
        // SelectRenderingAPI makes the choice; the assertion after it confirms the result.
        ShellEngineCalls calls = DefaultShellEngineCalls();
        calls.filterRenderingAPIs = AllowOnlyTestRenderingAPI;
        SetShellEngineCalls(calls);
        AllowedTestRenderingAPI() = api;
        SelectRenderingAPI();
        ASSERT_EQ(VorelSelectedRenderingAPI(), api);
        SetShellRenderingAPI(api);

        m_Surface = std::make_unique<VorelDisplaySurfaceGLES>();
        m_Surface->api = api;
        m_Surface->graphicsReady = 1;
        m_Surface->layer = std::make_shared<CAEAGLLayer>();
        m_Surface->context = CreateSharedGLContext(VorelGetMainEAGLContext(), api);
        ASSERT_NE(m_Surface->context, nullptr);
        SetMainGLESContext(m_Surface->context);
        GfxDevice* device = CreateGfxDeviceGLES(api == kShellRenderingAPIOpenGLES3 ? kGfxRendererOpenGLES3x : kGfxRendererOpenGLES20);
        ASSERT_NE(device, nullptr);
        InitializeGfxDevice(device);
        // Needs the device that was just initialized, and has to precede any Build, because the
        // flags it sets decide which buffers are made.
        InitRenderingGLES();

        // The copy is taken before the four entries are replaced. Each wrapper forwards through
        // it, so a copy taken afterwards would make a wrapper call itself without end.
        s_RealGL = GetGlesHelperGL();
        s_Counts = GLCounts();
        GlesHelperGL& gl = GetGlesHelperGL();
        gl.genFramebuffers = CountedGenFramebuffers;
        gl.genRenderbuffers = CountedGenRenderbuffers;
        gl.genTextures = CountedGenTextures;
        gl.invalidateFramebuffer = RecordedInvalidate;
        // Starts the presented frame count at zero and drops assertion reports raised during
        // setup, so tests can check both as absolute values.
        ResetPresentedHostFrame();
        ClearAssertionReports();
    }

    void TearDown() override
    {
        // Start can stop at a failed assertion before the context exists, and then there are no GL
        // objects to destroy.
        if (m_Surface != nullptr && m_Surface->context != nullptr)
        {
            DestroySystemBuffersGLES(m_Surface.get());
            DestroyRenderingBuffersGLES(m_Surface.get());
            DestroyDepthBufferGLES(m_Surface.get());
            DestroyEngineSurfacesGLES(m_Surface.get());
        }
        GetGlesHelperGL() = s_RealGL;
        // Goes before DestroyGfxDevice, while the device the texture belongs to still exists.
        ReleaseBlitTextureOfDevice();
        DestroyGfxDevice();
        // Leaves the pointer null, which is how Start tells that nothing needs tearing down.
        m_Surface.reset();
        SetMainGLESContext(nullptr);
        EAGLContext::SetCurrentContext(nullptr);
        SetShellRenderingAPI(m_PreviousAPI);
        ResetAppController();
        ResetPresentedHostFrame();
        ClearAssertionReports();
    }

    // Sizes the layer to the on-screen size and builds every buffer in the display connection's
    // order.
    VorelDisplaySurfaceGLES& Build(uint32_t systemSize, uint32_t targetSize, int32_t samples, int32_t disableDepth = 0)
    {
        VorelDisplaySurfaceGLES& surface = *m_Surface;
        // Layer bounds are in points. A systemSize of 8 gives 4 by 4 points, which at the scale of
        // 2 is 8 by 8 pixels, matching the system size recorded in the surface.
        surface.layer->bounds = CGRectMake(0.0, 0.0, systemSize / 2.0, systemSize / 2.0);
        surface.layer->contentsScale = 2.0;
        surface.systemWidth = surface.systemHeight = systemSize;
        // A target size equal to the system size draws without an offscreen target; a different
        // one, such as 4 against 8, brings in the target framebuffer and the blit.
        surface.targetWidth = surface.targetHeight = targetSize;
        surface.msaaSamples = samples;
        surface.disableDepthAndStencil = disableDepth;
        CreateSystemBuffersGLES(&surface);
        CreateRenderingBuffersGLES(&surface);
        // Depth is attached to the framebuffer the engine draws into, be it the system, target or
        // multisampled one, so those come first. The engine surfaces come last because they refer
        // to the GL names made by the three calls before.
        CreateDepthBufferGLES(&surface);
        CreateEngineSurfacesGLES(&surface);
        return surface;
    }

    // The engine clears what it draws into, then the frame is prepared and presented.
    void DrawAndPresent(float red, float green, float blue)
    {
        VorelDisplaySurfaceGLES& surface = *m_Surface;
        // The surface's colour buffer is the system, offscreen or multisampled one, depending on
        // what Build made, so the same clear exercises each path.
        SetBackbufferSurfaces(surface.colorBuffer, surface.depthBuffer);
        GfxDevice& device = GetGfxDevice();
        // Drawing covers the target, which may be smaller than the screen; scaling up is left to
        // PreparePresentGLES.
        device.SetViewport(RectInt(0, 0, int32_t(surface.targetWidth), int32_t(surface.targetHeight)));
        device.Clear(kGfxClearAll, ColorRGBAf(red, green, blue, 1.0f), 1.0f, 0);
        PreparePresentGLES(&surface);
        PresentGLES(&surface);
    }

    // Prepares and presents the frame drawn; answers the allocations this thread made meanwhile.
    uint64_t PresentCountingAllocations()
    {
        // The result is the difference between two reads of a running counter, so drawing has to
        // be finished before the call or its allocations would be counted too.
        const uint64_t before = GetThreadAllocationRequestCount();
        PreparePresentGLES(m_Surface.get());
        PresentGLES(m_Surface.get());
        return GetThreadAllocationRequestCount() - before;
    }

    // Gives tests the GL names behind an engine surface. The cast is not checked at run time, so
    // pass only surfaces made by CreateEngineSurfacesGLES.
    static RenderSurfaceGLES& GLES(RenderSurfaceBase* surface) { return *static_cast<RenderSurfaceGLES*>(surface); }

    std::unique_ptr<VorelDisplaySurfaceGLES> m_Surface;
    int32_t m_PreviousAPI = 0;
};

const uint32_t kClearedRGBA = 0xFFBF8040u;  // (0.25, 0.5, 0.75, 1) as bytes R 0x40, G 0x80, B 0xBF, A 0xFF

// Packs four bytes into one value with red lowest, by shifts, so the result does not depend on the
// machine's byte order. An 8 by 8 frame has 256 bytes and gives 64 values.
std::vector<uint32_t> FramePixels(const HostFrameImage& frame)
{
    std::vector<uint32_t> pixels(frame.rgba.size() / 4);
    for (size_t index = 0; index < pixels.size(); ++index)
    {
        const uint8_t* rgba = &frame.rgba[index * 4];
        pixels[index] = uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
    }
    return pixels;
}

TEST_F(GlesHelperTest, OpenGLES3SetsEveryFlagWithoutAsking)
{
    EXPECT_TRUE(GLESSupportsDiscard());
    EXPECT_TRUE(GLESSupportsMSAA());
    EXPECT_TRUE(GLESSupportsPackedDepthStencil());
}

TEST_F(GlesHelperTest, OpenGLES2WithoutTheMultisampleExtensionBuildsNoMultisampledBuffer)
{
    // SetUp has already started OpenGL ES 3, so this tears that down and begins again.
    Start(kShellRenderingAPIOpenGLES2);
    // The expected values are asked of the driver, so these three checks hold whether or not it
    // offers the extensions.
    EXPECT_EQ(GLESSupportsMSAA(), HasGLESExtension("GL_APPLE_framebuffer_multisample"));
    EXPECT_EQ(GLESSupportsPackedDepthStencil(), HasGLESExtension("GL_OES_packed_depth_stencil"));
    EXPECT_EQ(GLESSupportsDiscard(), HasGLESExtension("GL_EXT_discard_framebuffer"));
    if (GLESSupportsMSAA())
        GTEST_SKIP() << "the driver offers the OpenGL ES 2 multisample extension";
    // Four samples are requested, but without the extension both colour and depth must stay
    // single-sampled; a framebuffer whose attachments differ in sample count would be incomplete.
    VorelDisplaySurfaceGLES& surface = Build(8, 8, 4);
    EXPECT_EQ(surface.msaaFB, 0u);
    EXPECT_EQ(GLTestObjects::RenderbufferSamples(surface.depthRB), 0);
    ScopedScreenManager screen(8, 8);
    DrawAndPresent(0.25f, 0.5f, 0.75f);
    EXPECT_EQ(FramePixels(GetPresentedHostFrame()), std::vector<uint32_t>(64, kClearedRGBA));
}

TEST_F(GlesHelperTest, OnScreenSurfaceDrawsStraightIntoTheSystemFramebuffer)
{
    VorelDisplaySurfaceGLES& surface = Build(8, 8, 1);
    EXPECT_EQ(s_Counts.framebuffers, 1);
    // One renderbuffer for the layer's colour and one for depth.
    EXPECT_EQ(s_Counts.renderbuffers, 2);
    EXPECT_EQ(s_Counts.textures, 0);
    EXPECT_EQ(surface.targetFB, 0u);
    EXPECT_EQ(surface.msaaFB, 0u);
    EXPECT_EQ(GLES(surface.colorBuffer).colorRenderbuffer, surface.systemColorRB);
    // No separate system surface is made, since colorBuffer already stands for the system
    // renderbuffer.
    EXPECT_EQ(surface.systemColorBuffer, nullptr);
    EXPECT_EQ(surface.resolvedColorBuffer, nullptr);
    EXPECT_EQ(surface.depthFormat, uint32_t(GL_DEPTH24_STENCIL8));
    // The format packs depth and stencil together, so one renderbuffer fills both attachment
    // points.
    EXPECT_EQ(GLTestObjects::Attachment(surface.systemFB, GL_DEPTH_ATTACHMENT), surface.depthRB);
    EXPECT_EQ(GLTestObjects::Attachment(surface.systemFB, GL_STENCIL_ATTACHMENT), surface.depthRB);
    EXPECT_TRUE(surface.layer->opaque);

    ScopedScreenManager screen(8, 8);
    // Drops anything recorded during Build, leaving only the frame's own discards.
    s_Counts.invalidated.clear();
    DrawAndPresent(0.25f, 0.5f, 0.75f);
    // Exactly one discard, of depth and stencil. Colour must not be in it, because the present
    // still has to show it.
    EXPECT_EQ(s_Counts.invalidated, (std::vector<std::vector<uint32_t>>{{GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}}));
    // A width of zero shows that the blit texture was never given a size, so the frame took no
    // scaling pass.
    EXPECT_EQ(GetScreenManager()->GetLowerResBlitTexture()->GetWidth(), 0);
    ASSERT_EQ(PresentedHostFrameCount(), 1u);
    EXPECT_EQ(GetPresentedHostFrame().width, 8);
    EXPECT_EQ(FramePixels(GetPresentedHostFrame()), std::vector<uint32_t>(64, kClearedRGBA));
}

TEST_F(GlesHelperTest, DisabledDepthLeavesAPlaceholderOfTheTargetSize)
{
    // Target and screen differ on purpose: the width check can then tell 4 from 8, and there is an
    // offscreen framebuffer whose depth attachment can be examined.
    VorelDisplaySurfaceGLES& surface = Build(8, 4, 1, 1);
    EXPECT_EQ(surface.depthRB, 0u);
    ASSERT_NE(surface.depthBuffer, nullptr);
    EXPECT_EQ(surface.depthBuffer->flags, 64u);
    EXPECT_EQ(surface.depthBuffer->width, 4);
    EXPECT_EQ(GLTestObjects::Attachment(surface.targetFB, GL_DEPTH_ATTACHMENT), 0u);
}

TEST_F(GlesHelperTest, MultisampledOnScreenSurfaceResolvesIntoTheSystemFramebuffer)
{
    VorelDisplaySurfaceGLES& surface = Build(8, 8, 4);
    ASSERT_NE(surface.msaaFB, 0u);
    // With target and screen both 8 wide, the resolve can go straight to the system framebuffer
    // and no offscreen target is needed.
    EXPECT_EQ(surface.targetFB, 0u);
    EXPECT_EQ(GLTestObjects::RenderbufferSamples(surface.msaaColorRB), 4);
    // Depth has to carry the same sample count as the colour buffer it is attached beside.
    EXPECT_EQ(GLTestObjects::RenderbufferSamples(surface.depthRB), 4);
    EXPECT_EQ(GLES(surface.colorBuffer).colorRenderbuffer, surface.msaaColorRB);
    EXPECT_EQ(surface.resolvedColorBuffer, nullptr);

    ScopedScreenManager screen(8, 8);
    DrawAndPresent(0.25f, 0.5f, 0.75f);
    EXPECT_EQ(GetScreenManager()->GetLowerResBlitTexture()->GetWidth(), 0);
    EXPECT_EQ(FramePixels(GetPresentedHostFrame()), std::vector<uint32_t>(64, kClearedRGBA));
}

TEST_F(GlesHelperTest, MultisampledSmallerTargetResolvesIntoTheTargetThenBlitsToTheSystemBuffer)
{
    VorelDisplaySurfaceGLES& surface = Build(8, 4, 4);
    ASSERT_NE(surface.msaaFB, 0u);
    ASSERT_NE(surface.targetFB, 0u);
    // The target's colour is a texture rather than a renderbuffer, so the blit can sample it.
    EXPECT_EQ(s_Counts.textures, 1);
    ASSERT_NE(surface.resolvedColorBuffer, nullptr);
    EXPECT_NE(surface.systemColorBuffer, nullptr);
    EXPECT_NE(surface.systemDepthBuffer, nullptr);
    // Depth belongs to the multisampled framebuffer, where the drawing happens, and not to the
    // target that receives the resolve.
    EXPECT_EQ(GLTestObjects::Attachment(surface.msaaFB, GL_DEPTH_ATTACHMENT), surface.depthRB);

    ScopedScreenManager screen(8, 8);
    DrawAndPresent(0.25f, 0.5f, 0.75f);
    // The blit texture takes the target's width of 4, not the screen's 8, which shows that this
    // path did go through the blit.
    EXPECT_EQ(GetScreenManager()->GetLowerResBlitTexture()->GetWidth(), 4);
    {
        // Reading pixels back needs the surface's context current. Checking the 16 target pixels
        // separately from the 64 presented ones tells a failed resolve from a failed blit.
        GLContextScope scope(surface.context);
        EXPECT_EQ(GLTestObjects::Pixels(surface.targetFB, 4, 4), std::vector<uint32_t>(16, kClearedRGBA));
    }
    EXPECT_EQ(FramePixels(GetPresentedHostFrame()), std::vector<uint32_t>(64, kClearedRGBA));
    EXPECT_TRUE(GetAssertionReports().empty());
}

TEST_F(GlesHelperTest, IncompleteFramebufferIsLoggedWithItsStatusAndSize)
{
    DeviceLogCapture capture;
    VorelDisplaySurfaceGLES& surface = *m_Surface;
    // The size is set on the surface only; the layer never gets the bounds that Build would give
    // it, so the colour renderbuffer has no storage. That yields
    // GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT (0x8CD6), while the logged 8x8 comes from these fields.
    surface.systemWidth = surface.systemHeight = 8;
    CreateSystemBuffersGLES(&surface);
    const std::string log = capture.Text();
    EXPECT_NE(log.find("system framebuffer is incomplete (status 0x8CD6, 8x8)"), std::string::npos) << log;
}

TEST_F(GlesHelperTest, RebuildingEngineSurfacesMakesNoGLObjectAndKeepsTheSurfaces)
{
    VorelDisplaySurfaceGLES& surface = Build(8, 4, 1);
    RenderSurfaceBase* color = surface.colorBuffer;
    const TextureID texture = color->textureID;
    // Reset after Build, so the sum below covers the second creation alone.
    s_Counts = GLCounts();
    CreateEngineSurfacesGLES(&surface);
    EXPECT_EQ(s_Counts.framebuffers + s_Counts.renderbuffers + s_Counts.textures, 0);
    // The surface is updated in place: both the pointer and its texture id have to survive a
    // rebuild.
    EXPECT_EQ(surface.colorBuffer, color);
    EXPECT_EQ(color->textureID, texture);
}

TEST_F(GlesHelperTest, DisplayConnectionRebuildsOnlyWhatTheNewParametersNeed)
{
    VorelRenderingView::InitializeForAPI(kShellRenderingAPIOpenGLES3);
    // Four points at a scale factor of 2 make the 8 pixels expected of the system size.
    std::shared_ptr<VorelRenderingView> view = std::make_shared<VorelRenderingView>(CGRectMake(0.0, 0.0, 4.0, 4.0));
    view->SetContentScaleFactor(2.0);
    DisplayConnection connection(&UIScreen::Main());
    connection.CreateWithWindowAndView(nullptr, view);
    RenderingSurfaceParams params = {0, -1, -1, 0, 0, 0, 0, 0};
    connection.RecreateSurface(params);
    // Fetched once and used after each later RecreateSurface, so the test also relies on the
    // connection keeping the same surface object.
    VorelDisplaySurfaceGLES* surface = connection.SurfaceGLES();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->systemWidth, 8u);
    EXPECT_EQ(surface->targetWidth, 8u);
    EXPECT_EQ(surface->targetFB, 0u);

    s_Counts = GLCounts();
    // Changing srgb alone must reach the surface without a new framebuffer, renderbuffer or
    // texture.
    params.srgb = 1;
    connection.RecreateSurface(params);
    EXPECT_EQ(s_Counts.framebuffers + s_Counts.renderbuffers + s_Counts.textures, 0);
    EXPECT_EQ(surface->srgb, 1);

    params.renderW = 4;
    // A render height of 0 falls back to the system height, so the target becomes 4 by 8.
    params.renderH = 0;
    connection.RecreateSurface(params);
    EXPECT_EQ(surface->targetWidth, 4u);
    EXPECT_EQ(surface->targetHeight, 8u);
    // The counts still run from the reset before the srgb change. The new target takes one texture
    // and one framebuffer, and the single renderbuffer is depth at the new size; remaking the
    // system buffers would have raised the last two counts.
    EXPECT_EQ(s_Counts.textures, 1);
    EXPECT_EQ(s_Counts.framebuffers, 1);
    EXPECT_EQ(s_Counts.renderbuffers, 1);
    EXPECT_NE(surface->targetFB, 0u);
}

TEST_F(GlesHelperTest, PresentKeepsItsBuffersWhileTheSurfaceSizeHolds)
{
    struct Frame
    {
        uint32_t size;
        float red;
        bool mayAllocate;  // the first frame at a size
    };
    // The sizes hold, grow from 8 to 16 and shrink to 4, and red differs from one frame to the
    // next, so a frame left over from the previous present would fail the pixel check.
    const Frame frames[] = {
        { 8, 0.25f, true }, { 8, 0.5f, false }, { 8, 0.75f, false },
        { 16, 1.0f, true }, { 16, 0.0f, false }, { 4, 0.5f, true }, { 4, 0.25f, false },
    };
    // The recording of discards keeps a list; this test counts what the present allocates.
    GetGlesHelperGL().invalidateFramebuffer = s_RealGL.invalidateFramebuffer;
    // As large as the biggest frame in the list.
    ScopedScreenManager screen(16, 16);
    // No frame has size 0, so the first one always builds.
    uint32_t built = 0;
    uint64_t presented = 0;
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(testing::Message() << frame.size << " red " << frame.red);
        if (frame.size != built)
        {
            // Rebuilt as the display connection does when the view's size changes.
            Build(frame.size, frame.size, 1);
            built = frame.size;
        }
        VorelDisplaySurfaceGLES& surface = *m_Surface;
        // The drawing is written out here instead of using DrawAndPresent, so that the clear's
        // allocations stay outside the measured part.
        SetBackbufferSurfaces(surface.colorBuffer, surface.depthBuffer);
        GetGfxDevice().SetViewport(RectInt(0, 0, int32_t(frame.size), int32_t(frame.size)));
        GetGfxDevice().Clear(kGfxClearAll, ColorRGBAf(frame.red, 0.5f, 0.75f, 1.0f), 1.0f, 0);
        const uint64_t allocations = PresentCountingAllocations();
        if (!frame.mayAllocate)
        {
            EXPECT_EQ(allocations, 0u);
        }
        // Every pass presents exactly once, counted from the reset in Start.
        ASSERT_EQ(PresentedHostFrameCount(), ++presented);
        const HostFrameImage& image = GetPresentedHostFrame();
        ASSERT_EQ(image.width, int32_t(frame.size));
        ASSERT_EQ(image.height, int32_t(frame.size));
        // The constant supplies alpha 1, blue 0.75 and green 0.5, and red fills the low byte: 0.25
        // gives 0x40, 1.0 gives 0xFF and 0.0 leaves 0x00.
        const uint32_t rgba = uint32_t(std::lround(frame.red * 255.0f)) | 0xFFBF8000u;
        EXPECT_EQ(FramePixels(image), std::vector<uint32_t>(frame.size * frame.size, rgba));
    }

    // A layer without pixels gets no storage: its presents show nothing, allocate nothing and
    // leave the last frame as it was.
    m_Surface->layer->bounds = CGRectMake(0.0, 0.0, 0.0, 0.0);
    // Only the system buffers are remade; the depth buffer and engine surfaces stay as the last 4
    // by 4 build left them.
    CreateSystemBuffersGLES(m_Surface.get());
    EXPECT_EQ(PresentCountingAllocations(), 0u);
    DeviceLogCapture capture;
    // A second present with the capture running, so the message must come from this call and not
    // from the buffer creation above.
    PresentGLES(m_Surface.get());
    EXPECT_TRUE(capture.Contains("has no layer storage")) << capture.Text();
    EXPECT_EQ(PresentedHostFrameCount(), presented);
    EXPECT_EQ(GetPresentedHostFrame().width, 4);
    // These are the pixels of the last listed frame, 4 by 4 with red 0.25, still in place after
    // both empty presents.
    EXPECT_EQ(FramePixels(GetPresentedHostFrame()), std::vector<uint32_t>(16, 0xFFBF8040u));
}
}
