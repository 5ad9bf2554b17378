/*
 * Exercises the display bridge in three settings: plain settings queries, Metal surfaces over a
 * device that records commands, and OpenGL ES surfaces whose pixels are read back from a real
 * context. Both fixtures swap process-wide state (the shell's rendering API, the graphics device,
 * the main context or frame queue) in SetUp and undo it in TearDown, so engine surfaces have to be
 * freed while the fixture's device still exists. Metal tests free theirs by hand at the end of the
 * body, while the OpenGL ES fixture frees whatever went through Keep. Metal results are judged
 * from the current command buffer, OpenGL ES results from framebuffer contents and texture
 * records.
 */
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurfaceBridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Metal/CAMetalLayer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurface.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeObjectTable.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Surfaces/RenderSurfaceGLES.h"
#include "Runtime/Graphics/RenderTextures/LowerResBlitTexture.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Rendering/GLTestObjects.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"

namespace
{
// Has the same 4 x 4 size as the Metal layer's drawables and the OpenGL ES screen buffer, so
// surfaces described by it agree with the storage behind them.
const DisplaySurfaceDescription kFourByFour = {4, 4, 1, 1, 1};

TEST(DisplaySurfaceBridge, QualityAntiAliasingIsClampedToFour)
{
    // With no quality settings installed the argument itself is the answer, and it is clamped too:
    // 9 gives 4 and -2 gives 0. These checks have to run before the manager below fills the slot.
    EXPECT_EQ(VorelQualityAntiAliasing(0), 0);
    EXPECT_EQ(VorelQualityAntiAliasing(9), 4);
    EXPECT_EQ(VorelQualityAntiAliasing(-2), 0);

    // From here on a manager exists, so the default of 3 passed in the loop must not come through;
    // none of the expected values is 3.
    ScopedManager<QualitySettings, kQualitySettingsSlot> quality;
    // The loop edits entry 0 in place, which relies on entry 0 being the current quality level.
    quality.Get().m_QualitySettings.push_back(QualitySetting());
    // 8 is cut to 4, 2 passes unchanged, and 0 and -1 both give 0, so the lower bound holds for
    // stored levels as well as for the default.
    const struct { int32_t level; int32_t expected; } cases[] = {{8, 4}, {2, 2}, {0, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        quality.Get().m_QualitySettings[0].antiAliasing = c.level;
        EXPECT_EQ(VorelQualityAntiAliasing(3), c.expected) << c.level;
    }
}

TEST(DisplaySurfaceBridge, ColorGamutsNeedAP3ScreenAndTheDeviceFlag)
{
    // Gamut 0 needs neither input. Gamut 3 is tried with each input missing once and then with
    // both present, and gamut 1 is refused even when both are on.
    const struct { int32_t gamut; bool p3Screen; bool deviceFlag; int32_t expected; } cases[] = {
        {0, false, false, 1},
        {3, false, true, 0},
        {3, true, false, 0},
        {3, true, true, 1},
        {1, true, true, 0},
    };
    for (const auto& c : cases)
    {
        // Both inputs are process-wide, so every row sets both of them and does not depend on what
        // the row before left behind.
        GetHostConfiguration().wideColorGamut = c.p3Screen;
        GetGraphicsCaps().metal[7] = c.deviceFlag;
        EXPECT_EQ(VorelIsColorGamutSupported(c.gamut), c.expected) << c.gamut << " " << c.p3Screen << " " << c.deviceFlag;
    }
    // The last row leaves both inputs true. They outlive this test, so they are reset for the
    // tests that follow.
    GetGraphicsCaps().metal[7] = false;
    ResetHostConfiguration();
}

// Metal display surfaces on the stand-in device, with a null graphics device taking the targets.
class DisplaySurfaceBridgeMetal : public testing::Test
{
protected:
    void SetUp() override
    {
        // The API is saved and set before any surface is made, because it decides which kind of
        // surface the bridge creates; with no API set, a placeholder request returns null.
        m_PreviousAPI = GetShellRenderingAPI();
        SetShellRenderingAPI(kShellRenderingAPIMetal);
        InitializeGfxDevice(new GfxDeviceNull(false));
        // The process's own screen manager, when there is one, outlives the test.
        m_OwnsScreenManager = GetScreenManager() == nullptr;
        // Has to follow the ownership check above: once this has run a manager exists either way,
        // and TearDown could no longer tell whose it is.
        InitializeScreenManager();
        m_Queue = m_Device.NewCommandQueue();
        SetMetalFrameQueue(m_Queue);
        // The layer holds a plain pointer to the fixture's device, so its drawables come from the
        // same device as the textures the tests make.
        m_Layer.device = &m_Device;
        m_Layer.drawableWidth = m_Layer.drawableHeight = 4;
        // The drawable source is a plain function with no access to the fixture, so it finds the
        // layer through this static. Statics survive from test to test, hence the counter is
        // zeroed here.
        s_Layer = &m_Layer;
        s_DrawablesTaken = 0;
        SetMetalDrawableSource(TakeDrawable);
    }

    void TearDown() override
    {
        // The drawable source and the queue are unhooked first, since both lead back to members
        // that die with the fixture.
        SetMetalDrawableSource(nullptr);
        SetMetalFrameQueue(nullptr);
        // The blit texture lives in the screen manager but belongs to the device, so it is
        // released before either of them can go away.
        ReleaseBlitTextureOfDevice();
        if (m_OwnsScreenManager)
            ReleaseScreenManager();
        DestroyGfxDevice();
        SetShellRenderingAPI(m_PreviousAPI);
    }

    // The argument is ignored because one layer serves every request. The result is null when the
    // layer has no drawable to give.
    static std::shared_ptr<MTLTexture> TakeDrawable(void*)
    {
        // Counted before the layer is asked, so the counter measures attempts: a request that
        // yields no drawable still adds one.
        ++s_DrawablesTaken;
        std::shared_ptr<CAMetalDrawable> drawable = s_Layer->NextDrawable();
        return drawable != nullptr ? drawable->Texture() : nullptr;
    }

    // The size is fixed at 4 x 4 whatever description the surface over it is given; just the
    // format varies.
    std::shared_ptr<MTLTexture> Texture(uint32_t format = MTLPixelFormatBGRA8Unorm)
    {
        return m_Device.NewTexture(MTLTextureDescriptor::Texture2D(format, 4, 4));
    }

    static inline CAMetalLayer* s_Layer = nullptr;
    static inline int32_t s_DrawablesTaken = 0;
    // Declared before the layer and the queue so that it is destroyed after them, members being
    // destroyed in reverse order.
    MTLDevice m_Device;
    CAMetalLayer m_Layer;
    std::shared_ptr<MTLCommandQueue> m_Queue;
    int32_t m_PreviousAPI = 0;
    bool m_OwnsScreenManager = false;
};

TEST_F(DisplaySurfaceBridgeMetal, SurfacesRegisterTheirTexturesUnderOneId)
{
    std::shared_ptr<MTLTexture> texture = Texture();
    std::shared_ptr<MTLTexture> resolve = Texture();
    VorelDisplaySurfaceMTL display = {};
    RenderSurfaceMetal* color = static_cast<RenderSurfaceMetal*>(CreateColorSurfaceMTL(nullptr, texture, resolve, kFourByFour, &display));
    ASSERT_NE(color, nullptr);
    // Copied out because the surface is freed before the last check, which still needs the id.
    const TextureID id = color->textureID;
    ASSERT_TRUE(id.IsValid());
    EXPECT_EQ(TexturesMetal::GetEntry(id)->texture, texture);
    EXPECT_EQ(color->texture, texture);
    EXPECT_EQ(color->secondTexture, resolve);
    EXPECT_EQ(color->drawable, &display);
    EXPECT_TRUE(color->backBuffer);

    std::shared_ptr<MTLTexture> replacement = Texture();
    // Passing the surface back updates it in place: the pointer and the id stay the same while the
    // entry under that id switches to the new texture. Code that holds the id therefore keeps
    // working when a display is rebuilt.
    EXPECT_EQ(CreateColorSurfaceMTL(color, replacement, nullptr, {8, 8, 1, 8, 1}, nullptr), color);
    EXPECT_EQ(color->textureID, id);
    EXPECT_EQ(TexturesMetal::GetEntry(id)->texture, replacement);
    // The description asked for 8 samples, and the surface records 4.
    EXPECT_EQ(color->samples, 4);
    // The size is taken from the description, not from the texture, which is still 4 x 4.
    EXPECT_EQ(color->width, 8);

    DestroyRenderSurface(color);
    EXPECT_EQ(GetNativeObjectTable().GetResource(id.m_ID), nullptr);
}

TEST_F(DisplaySurfaceBridgeMetal, PlaceholderOverATexturedSurfaceDropsTheTexture)
{
    std::shared_ptr<MTLTexture> depth = Texture(MTLPixelFormatDepth32Float);
    RenderSurfaceBase* surface = CreateDepthSurfaceMTL(nullptr, depth, Texture(MTLPixelFormatStencil8), kFourByFour);
    // Taken before the placeholder call, which clears the surface's own id; the old entry can be
    // looked up through this copy alone.
    const TextureID id = surface->textureID;
    ASSERT_NE(TexturesMetal::GetEntry(id), nullptr);

    // Width and height differ here so that swapping them would fail the size checks below.
    EXPECT_EQ(CreatePlaceholderRenderSurface(surface, false, {16, 8, 1, 1, 1}), surface);
    EXPECT_EQ(TexturesMetal::GetEntry(id), nullptr);
    EXPECT_FALSE(surface->textureID.IsValid());
    EXPECT_EQ(surface->width, 16);
    EXPECT_EQ(surface->height, 8);
    EXPECT_EQ(surface->flags, 64u);
    // The surface lets go of its reference even though the test's own pointer keeps the depth
    // texture alive.
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(surface)->texture, nullptr);
    DestroyRenderSurface(surface);

    // The same call without an existing surface takes the allocating path and has to end with the
    // same flags.
    RenderSurfaceBase* fresh = CreatePlaceholderRenderSurface(nullptr, true, kFourByFour);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->flags, 64u);
    EXPECT_TRUE(fresh->colorSurface);
    DestroyRenderSurface(fresh);

    // Left until the Metal surfaces are destroyed, as it changes the API for the rest of the test;
    // TearDown restores the earlier one.
    SetShellRenderingAPI(kShellRenderingAPINone);
    EXPECT_EQ(CreatePlaceholderRenderSurface(nullptr, true, kFourByFour), nullptr);
}

TEST_F(DisplaySurfaceBridgeMetal, BlitToADisplayLinkedTargetAcquiresTheDrawableAndDropsTheLink)
{
    std::shared_ptr<MTLTexture> target = Texture();
    std::shared_ptr<MTLTexture> proxy = Texture();
    VorelDisplaySurfaceMTL display = {};
    RenderSurfaceBase* source = CreateColorSurfaceMTL(nullptr, target, nullptr, kFourByFour, nullptr);
    // The screen starts out on the proxy texture but is linked to the display, so its first use
    // should swap the proxy for a drawable's texture.
    RenderSurfaceMetal* screen = static_cast<RenderSurfaceMetal*>(CreateColorSurfaceMTL(nullptr, proxy, nullptr, kFourByFour, &display));
    RenderSurfaceBase* depth = CreatePlaceholderRenderSurface(nullptr, false, kFourByFour);
    BeginMetalFrame(screen, depth);

    BlitToSystemBackbuffer(source, screen, depth);
    EXPECT_EQ(s_DrawablesTaken, 1);
    EXPECT_EQ(screen->drawable, nullptr);
    // An assertion that stops the test, because the pass check below compares against this texture
    // and would prove little if it were still the proxy.
    ASSERT_NE(screen->texture, proxy);
    std::shared_ptr<MTLCommandBuffer> commands = VorelCurrentMTLCommandBuffer();
    ASSERT_NE(commands, nullptr);
    ASSERT_EQ(commands->Commands().size(), 1u);
    // The kind is checked before the cast below, which is valid just for an encoder command.
    ASSERT_EQ(commands->Commands()[0].kind, MTLRecordedCommand::kEncoder);
    const MTLRenderCommandEncoder& blit = static_cast<const MTLRenderCommandEncoder&>(*commands->Commands()[0].encoder);
    ASSERT_NE(blit.State().pipeline, nullptr);
    EXPECT_EQ(blit.State().pipeline->Label(), "Final Blit");
    // The pass targets the texture acquired during this blit, which shows that the drawable was
    // taken before the pass was set up.
    EXPECT_EQ(blit.PassDescriptor().colorAttachments[0].texture, screen->texture);
    EXPECT_EQ(blit.State().textures[1][0], target);
    const LowerResBlitTexture* blitSource = GetScreenManager()->GetLowerResBlitTexture();
    EXPECT_EQ(blitSource->GetWidth(), 4);
    // The size is 1/4 = 0.25 for a source 4 texels high, and it is negative under Metal; the
    // OpenGL ES test below expects a positive value.
    EXPECT_FLOAT_EQ(blitSource->GetTexelHeight(), -0.25f);

    // With the link gone the second blit reuses the texture already acquired: the drawable count
    // stays at 1, while the blit adds an encoder of its own to the same command buffer.
    BlitToSystemBackbuffer(source, screen, depth);
    EXPECT_EQ(s_DrawablesTaken, 1);
    EXPECT_EQ(commands->Commands().size(), 2u);

    DestroyRenderSurface(source);
    DestroyRenderSurface(screen);
    DestroyRenderSurface(depth);
}

TEST_F(DisplaySurfaceBridgeMetal, BlitWithoutADrawableDrawsNothing)
{
    VorelDisplaySurfaceMTL display = {};
    RenderSurfaceBase* source = CreateColorSurfaceMTL(nullptr, Texture(), nullptr, kFourByFour, nullptr);
    // Linked to the display but given no texture, so without a drawable there is nothing to render
    // into.
    RenderSurfaceMetal* screen = static_cast<RenderSurfaceMetal*>(CreateColorSurfaceMTL(nullptr, nullptr, nullptr, kFourByFour, &display));
    m_Layer.SetDrawablesAvailable(false);
    BlitToSystemBackbuffer(source, screen, nullptr);
    // The source was asked once and returned null; the attempt still counts, and the link is
    // dropped on failure just as on success.
    EXPECT_EQ(s_DrawablesTaken, 1);
    EXPECT_EQ(screen->drawable, nullptr);
    std::shared_ptr<MTLCommandBuffer> commands = VorelCurrentMTLCommandBuffer();
    // Either outcome is accepted, no command buffer at all or an empty one, since both mean that
    // nothing was drawn.
    EXPECT_TRUE(commands == nullptr || commands->Commands().empty());
    DestroyRenderSurface(source);
    DestroyRenderSurface(screen);
}

TEST_F(DisplaySurfaceBridgeMetal, DisconnectSendsCamerasRenderingIntoTheScreenBackToTheBackBuffer)
{
    RenderSurfaceBase* color = CreateColorSurfaceMTL(nullptr, Texture(), nullptr, kFourByFour, nullptr);
    RenderSurfaceBase* depth = CreatePlaceholderRenderSurface(nullptr, false, kFourByFour);
    RenderSurfaceBase* otherColor = CreatePlaceholderRenderSurface(nullptr, true, kFourByFour);
    Camera* cameras[3] = {};
    for (Camera*& camera : cameras)
        camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // Camera 0 matches the lost screen by colour alone, camera 1 by depth alone, and camera 2 by
    // neither. One match has to be enough to reset both of a camera's buffers.
    cameras[0]->SetTargetBuffers(color, nullptr);
    cameras[1]->SetTargetBuffers(otherColor, depth);
    cameras[2]->SetTargetBuffers(otherColor, nullptr);

    ScreenDidDisconnect(color, depth);
    GfxDevice& device = GetGfxDevice();
    for (int32_t index = 0; index < 2; ++index)
    {
        EXPECT_EQ(cameras[index]->GetTargetColorBuffer(), device.GetBackBufferColorSurface()) << index;
        EXPECT_EQ(cameras[index]->GetTargetDepthBuffer(), device.GetBackBufferDepthSurface()) << index;
    }
    // An unrelated camera must keep its target, so a reset of all cameras would fail here.
    EXPECT_EQ(cameras[2]->GetTargetColorBuffer(), otherColor);

    // Cameras go before the surfaces because camera 2 still points at otherColor.
    for (Camera* camera : cameras)
        Object::DestroySingleObject(camera);
    DestroyRenderSurface(color);
    DestroyRenderSurface(depth);
    DestroyRenderSurface(otherColor);
}

// OpenGL ES display surfaces over GL objects made here, on a real context with the OpenGL ES
// device published as the current one.
class DisplaySurfaceBridgeGL : public testing::Test
{
protected:
    void SetUp() override
    {
        // Capture starts before the context and device are created, so their messages are caught
        // as well.
        m_Console = std::make_unique<ConsoleCapture>();
        m_Context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
        ASSERT_NE(m_Context, nullptr);
        // The context is published before the device is created, since creating the device already
        // needs a context to work with.
        SetMainGLESContext(m_Context);
        m_PreviousAPI = GetShellRenderingAPI();
        SetShellRenderingAPI(kShellRenderingAPIOpenGLES3);
        GfxDevice* device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(device, nullptr);
        InitializeGfxDevice(device);
        // The process's own screen manager, when there is one, outlives the test.
        m_OwnsScreenManager = GetScreenManager() == nullptr;
        InitializeScreenManager();
    }

    void TearDown() override
    {
        // Surfaces are destroyed while the device is alive, because destroying one also deletes
        // its texture on the device.
        for (RenderSurfaceBase* surface : m_Surfaces)
            DestroyRenderSurface(surface);
        ReleaseBlitTextureOfDevice();
        if (m_OwnsScreenManager)
            ReleaseScreenManager();
        DestroyGfxDevice();
        // The GL objects made by the test go after the engine's device has let go of them, but
        // before the context is cleared below, as deleting them needs a current context.
        m_Objects.DeleteAll();
        SetShellRenderingAPI(m_PreviousAPI);
        SetMainGLESContext(nullptr);
        EAGLContext::SetCurrentContext(nullptr);
        m_Console.reset();
    }

    // Hands the surface to TearDown for destruction and returns it so that calls can be nested. A
    // surface the test destroys itself must not be passed here, or it would be freed twice; one
    // updated in place is kept once, at its creation.
    RenderSurfaceBase* Keep(RenderSurfaceBase* surface)
    {
        m_Surfaces.push_back(surface);
        return surface;
    }

    // A 4 x 4 green screen buffer with the engine surfaces over it, registered with the device;
    // answers its framebuffer.
    uint32_t GreenScreen(RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
    {
        uint32_t framebuffer = 0;
        uint32_t renderbuffer = 0;
        m_Objects.ScreenBuffer(4, 0, 1, 0, framebuffer, renderbuffer);
        // Texture name 0 together with a renderbuffer name selects the renderbuffer form of the
        // surface, which has no texture id.
        color = Keep(CreateRenderSurfaceGLES(nullptr, true, 0, renderbuffer, GL_RGBA8, kFourByFour));
        depth = Keep(CreatePlaceholderRenderSurface(nullptr, false, kFourByFour));
        // Ties the pair to the framebuffer made above, so that rendering into the pair lands in
        // pixels the test can read back.
        RegisterGLESFramebuffer(color, depth, framebuffer);
        return framebuffer;
    }

    // The device fills the process's capabilities as its context's; the next test finds its own.
    ScopedCaps m_Caps;
    std::unique_ptr<ConsoleCapture> m_Console;
    std::shared_ptr<EAGLContext> m_Context;
    std::vector<RenderSurfaceBase*> m_Surfaces;
    GLTestObjects m_Objects;
    int32_t m_PreviousAPI = 0;
    bool m_OwnsScreenManager = false;
};

TEST_F(DisplaySurfaceBridgeGL, TextureSurfacesNameTheirGLTextureUnderOneId)
{
    const uint32_t first = m_Objects.FilledTexture(2, 0xFF0000FFu);
    RenderSurfaceBase* surface = Keep(CreateRenderSurfaceGLES(nullptr, true, first, 0, GL_RGBA8, kFourByFour));
    const TextureID id = surface->textureID;
    ASSERT_NE(GetGLTextureRecord(id), nullptr);
    EXPECT_EQ(GetGLTextureRecord(id)->name, first);
    EXPECT_TRUE(surface->backBuffer);

    const uint32_t second = m_Objects.FilledTexture(2, 0xFF00FF00u);
    // The update repoints the existing record at the second texture, so the id held since the
    // first call now names different storage.
    EXPECT_EQ(CreateRenderSurfaceGLES(surface, true, second, 0, GL_RGBA8, kFourByFour), surface);
    EXPECT_EQ(surface->textureID, id);
    EXPECT_EQ(GetGLTextureRecord(id)->name, second);

    uint32_t framebuffer = 0;
    uint32_t renderbuffer = 0;
    m_Objects.ScreenBuffer(4, 0, 0, 0, framebuffer, renderbuffer);
    // Going from a texture to a renderbuffer retires the id and its record, the opposite of the
    // texture-to-texture update above.
    EXPECT_EQ(CreateRenderSurfaceGLES(surface, true, 0, renderbuffer, GL_RGBA8, kFourByFour), surface);
    EXPECT_FALSE(surface->textureID.IsValid());
    EXPECT_EQ(GetGLTextureRecord(id), nullptr);
    EXPECT_EQ(static_cast<RenderSurfaceGLES*>(surface)->colorRenderbuffer, renderbuffer);
    // Dropping the record must not delete the GL texture, which belongs to the shell.
    EXPECT_EQ(GLTestObjects::IsTexture(second), true);
}

TEST_F(DisplaySurfaceBridgeGL, PlaceholderOverATexturedSurfaceForgetsTheTexture)
{
    RenderSurfaceBase* surface = Keep(CreateRenderSurfaceGLES(nullptr, true, m_Objects.FilledTexture(2, 0), 0, GL_RGBA8, kFourByFour));
    const TextureID id = surface->textureID;
    EXPECT_EQ(CreatePlaceholderRenderSurface(surface, true, {16, 8, 1, 1, 1}), surface);
    EXPECT_EQ(GetGLTextureRecord(id), nullptr);
    EXPECT_FALSE(surface->textureID.IsValid());
    EXPECT_EQ(surface->width, 16);
    EXPECT_EQ(surface->height, 8);
    EXPECT_EQ(surface->flags, 64u);
}

TEST_F(DisplaySurfaceBridgeGL, BlitDrawsTheSourceOverTheSystemBuffer)
{
    // A 2 x 2 red source over a 4 x 4 green screen: the blit has to stretch it, so all 16 pixels
    // turn red. Pixel values hold alpha in the highest byte and red in the lowest, which makes
    // 0xFF0000FF opaque red.
    RenderSurfaceBase* source = Keep(CreateRenderSurfaceGLES(nullptr, true, m_Objects.FilledTexture(2, 0xFF0000FFu), 0, GL_RGBA8, {2, 2, 1, 1, 1}));
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    const uint32_t framebuffer = GreenScreen(color, depth);

    BlitToSystemBackbuffer(source, color, depth);
    EXPECT_EQ(GLTestObjects::Pixels(framebuffer, 4, 4), std::vector<uint32_t>(16, 0xFF0000FFu));
    LowerResBlitTexture* blitSource = GetScreenManager()->GetLowerResBlitTexture();
    EXPECT_EQ(blitSource->GetWidth(), 2);
    // 1/2 = 0.5 for a source 2 texels high, positive here where Metal expects a negative value.
    EXPECT_FLOAT_EQ(blitSource->GetTexelHeight(), 0.5f);

    // The blit's record names the source's GL texture without owning it: releasing the blit
    // texture's id frees the record and leaves the source drawable.
    const TextureID blitID = blitSource->GetTextureID();
    const GLTextureRecord* record = GetGLTextureRecord(blitID);
    ASSERT_NE(record, nullptr);
    // Copied now because the release on the next line frees the record this pointer refers to.
    const GLuint sourceName = record->name;
    blitSource->ReleaseTextureID();
    EXPECT_EQ(GetGLTextureRecord(blitID), nullptr);
    ASSERT_NE(GetGLTextureRecord(source->textureID), nullptr);
    EXPECT_EQ(GetGLTextureRecord(source->textureID)->name, sourceName);
    // Blitting again after the release has to give the blit texture a working id and record once
    // more.
    BlitToSystemBackbuffer(source, color, depth);
    EXPECT_NE(GetGLTextureRecord(blitSource->GetTextureID()), nullptr);
}

TEST_F(DisplaySurfaceBridgeGL, BlitFromASourceWithoutTextureIsLoggedAndSkipped)
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    const uint32_t framebuffer = GreenScreen(color, depth);
    // Lives on the stack and is not passed to Keep, so nothing tries to free it. Its id is set by
    // hand to one that has no record.
    RenderSurfaceGLES stray;
    stray.colorSurface = true;
    stray.textureID.m_ID = 4000;

    BlitToSystemBackbuffer(&stray, color, depth);
    EXPECT_TRUE(m_Console->Contains("BlitToSystemBackbuffer: source texture id 4000 has no OpenGL ES texture"));
    // All 16 pixels are still the green the screen was filled with, so the skipped blit touched
    // nothing.
    EXPECT_EQ(GLTestObjects::Pixels(framebuffer, 4, 4), std::vector<uint32_t>(16, 0xFF00FF00u));
}

// The shell frees the engine surfaces of a display it rebuilds while the device still renders into
// them: the device keeps no framebuffer or target over the freed records, and the shell's GL objects
// (a screen renderbuffer with its registered framebuffer, or an offscreen texture) stay.
TEST_F(DisplaySurfaceBridgeGL, DestroyingADisplaySurfaceLetsTheDeviceForgetItButKeepsTheShellsObjects)
{
    for (const bool screen : {true, false})
    {
        SCOPED_TRACE(screen ? "screen renderbuffer" : "offscreen texture");
        GfxDeviceGLES& device = static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
        GLFramebufferSet& framebuffers = *device.GetFramebufferSet();
        // Read afresh in each pass, before the pair is rendered into, as the baseline the count
        // has to return to after destruction.
        const size_t cachedBefore = framebuffers.GetCachedFramebufferCount();
        uint32_t framebuffer = 0;
        uint32_t renderbuffer = 0;
        uint32_t texture = 0;
        RenderSurfaceBase* color = nullptr;
        // This pair is destroyed inside the loop, so it stays out of Keep.
        RenderSurfaceBase* depth = CreatePlaceholderRenderSurface(nullptr, false, kFourByFour);
        if (screen)
        {
            m_Objects.ScreenBuffer(4, 0, 1, 0, framebuffer, renderbuffer);
            color = CreateRenderSurfaceGLES(nullptr, true, 0, renderbuffer, GL_RGBA8, kFourByFour);
            RegisterGLESFramebuffer(color, depth, framebuffer);
        }
        else
        {
            texture = m_Objects.FilledTexture(4, 0xFF00FF00u);
            color = CreateRenderSurfaceGLES(nullptr, true, texture, 0, GL_RGBA8, kFourByFour);
        }
        UpdateDisplaySurface(color, depth);
        SetBackbufferSurfaces(color, depth);
        // Rendering makes the device really take up the pair as its targets, and it leaves blue
        // pixels that the screen case checks later.
        device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        // Without this precondition the checks after destruction would pass even if the device had
        // never used the pair.
        ASSERT_TRUE(framebuffers.GetCurrentTargets().Uses(static_cast<RenderSurfaceGLES*>(color)));

        // These pointers are kept as addresses to compare with the device's targets; the surfaces
        // behind them are gone after the next two calls, so they must not be dereferenced.
        const RenderSurfaceGLES* freedColor = static_cast<RenderSurfaceGLES*>(color);
        const RenderSurfaceGLES* freedDepth = static_cast<RenderSurfaceGLES*>(depth);
        DestroyRenderSurface(color);
        DestroyRenderSurface(depth);

        EXPECT_FALSE(framebuffers.GetCurrentTargets().Uses(freedColor));
        EXPECT_FALSE(framebuffers.GetCurrentTargets().Uses(freedDepth));
        // Back at the baseline, so whatever framebuffer the device cached for this pair went away
        // with it.
        EXPECT_EQ(framebuffers.GetCachedFramebufferCount(), cachedBefore);
        EXPECT_FALSE(m_Console->Contains("Destroying active render texture"));
        if (screen)
        {
            EXPECT_TRUE(GLTestObjects::IsFramebuffer(framebuffer));
            EXPECT_TRUE(GLTestObjects::IsRenderbuffer(renderbuffer));
            // The blue of the clear, 0xFFFF0000 with blue in the third byte, is still there, so
            // the shell's framebuffer kept its contents as well as its name.
            EXPECT_EQ(GLTestObjects::Pixels(framebuffer, 4, 4), std::vector<uint32_t>(16, 0xFFFF0000u));
        }
        else
        {
            EXPECT_TRUE(GLTestObjects::IsTexture(texture));
        }
        // The next frame renders into the default target again without touching the freed records.
        device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    }
}
}
