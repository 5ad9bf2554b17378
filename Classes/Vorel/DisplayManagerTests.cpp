/*
 * Launches the shell on a simulated device and checks what reaches the engine, the display
 * surfaces and the host's presented frame. The fixture replaces the engine's entry points with
 * lambdas that write to one shared record; a test then changes a screen, an orientation or a size,
 * repaints, and compares that record with the display connections. The GL function table is
 * wrapped as well, so that a test can tell whether a step made new GL objects. This state is
 * shared by the whole process, so it is reset before a launch and taken down in a set order
 * afterwards. The content-scale tests need no launch and save and restore the engine calls
 * themselves.
 */
#include "Classes/Vorel/DisplayManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Classes/AppController.h"
#include "Classes/AppControllerRendering.h"
#include "Classes/UI/AppControllerViewHandling.h"
#include "Classes/UI/VorelView.h"
#include "Classes/Vorel/GlesHelperGL.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Metal/CAMetalLayer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Graphics/QuartzCore.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/UIKit/UIView.h"
#include "Platform/iOS/UIKit/UIViewController.h"
#include "PlatformDependent/iPhonePlayer/Display/Displays.h"
#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Testing/Managers/ScopedPlayerSettings.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"

namespace
{
// What the shell asked of the engine that these tests watch.
struct EngineRecord
{
    // Copies of the lists handed to the engine, oldest first, so back() is the list the engine
    // works with now.
    std::vector<std::vector<const void*>> displayLists;
    // Goes up for every frame the engine runs, presented or not; PresentedHostFrameCount() gives
    // the other half of the comparison.
    int frames = 0;
    bool autorotation = false;
    int32_t requestedOrientation = 0;  // 0: no request
    // Bit n stands for orientation n: 0x1e sets bits 1 to 4 and so enables all four, while 1u << 1
    // leaves orientation 1 alone.
    uint32_t enabledMask = 0x1e;
    int32_t srgb = 0;
    // Adds up the counts passed to the GL calls, not the calls: one call for two textures adds 2.
    int32_t glObjectsMade = 0;
    int32_t renderingWidth = -1;  // the engine's rendering size, from the last surface update
    int32_t renderingHeight = -1;
    std::vector<const void*> invalidated;  // screens whose cached sizes went stale
};

// At file scope because the lambdas in SetUp capture nothing and reach the record by name.
EngineRecord s_Engine;
GlesHelperGL s_RealGL;

// The launched shell on an OpenGL ES 3 device whose frames each present, with the display
// surfaces' GL objects counted.
class DisplayManagerTest : public testing::Test
{
protected:
    // Everything is installed before any launch, since Start() runs the whole startup through
    // these calls.
    void SetUp() override
    {
        ResetAppController();
        ResetApplicationHost();
        ResetHostConfiguration();
        ResetUIKit();
        ResetPresentedHostFrame();
        ClearAssertionReports();
        s_Engine = EngineRecord();
        ShellEngineCalls calls = DefaultShellEngineCalls();
        calls.prepareEngineData = [](const char*) {};
        // Narrows the candidate list in place and returns its new length. With a count below 1
        // there is no room to write an entry, so the answer is 0.
        calls.filterRenderingAPIs = [](int32_t count, int32_t* apis) {
            if (count < 1)
                return 0;
            apis[0] = kShellRenderingAPIOpenGLES3;
            return 1;
        };
        // The order matters: the API is chosen first, the device is made for it, and the shell is
        // notified once the device exists.
        calls.startEngineGraphics = [] {
            SetShellRenderingAPI(kShellRenderingAPIOpenGLES3);
            InitializeGfxDevice(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
            VorelNotifyGfxInited();
        };
        // The range is copied because the array belongs to the caller and may not outlive the
        // call.
        calls.updateDisplayListCache = [](const void* const* screens, int32_t count) {
            s_Engine.displayLists.emplace_back(screens, screens + count);
        };
        calls.finishEngineStartup = [] {};
        calls.notifyApplicationFocus = [](int) {};
        calls.pollFrameInput = [] {};
        calls.runDeferredUIActions = [] {};
        // The count goes up before the shell is notified, so a frame that the shell declines to
        // present is still counted.
        calls.runPlayerLoopFrame = [] {
            ++s_Engine.frames;
            VorelNotifyPresent(VorelFrameStats {});
        };
        calls.isEnginePaused = [] { return false; };
        calls.hasOrientationRequest = [] { return s_Engine.requestedOrientation != 0; };
        // 0 means no request and is not an orientation, so without a request the answer falls back
        // to 1, portrait.
        calls.requestedOrientation = [] { return s_Engine.requestedOrientation != 0 ? s_Engine.requestedOrientation : 1; };
        calls.clearOrientationRequest = [] { s_Engine.requestedOrientation = 0; };
        calls.isAutorotationRequested = [] { return s_Engine.autorotation; };
        // With a mask of 0x2, orientation 3 gives 0x2 & 0x8 = 0 and is refused; orientation 1
        // gives 0x2 and is allowed.
        calls.isOrientationEnabled = [](int32_t orientation) { return (s_Engine.enabledMask & (1u << orientation)) != 0; };
        calls.useSRGBBackbuffer = [] { return s_Engine.srgb; };
        // Notes the colour surface's size, then passes both surfaces on to the real update, so the
        // device still follows the change.
        calls.updateDisplaySurface = [](RenderSurfaceBase* color, RenderSurfaceBase* depth) {
            s_Engine.renderingWidth = color->width;
            s_Engine.renderingHeight = color->height;
            UpdateDisplaySurface(color, depth);
        };
        calls.invalidateDisplayEntry = [](const void* screen) { s_Engine.invalidated.push_back(screen); };
        // Answers with the size of the last surface update, so the engine asks for the resolution
        // it already has. Before the first update both values are -1.
        calls.requestedRenderingResolution = [](int32_t* width, int32_t* height) {
            *width = s_Engine.renderingWidth;
            *height = s_Engine.renderingHeight;
        };
        SetShellEngineCalls(calls);
        // The table is copied before its entries are replaced, and the wrappers call the copy;
        // calling through the live table would make them call themselves without end.
        s_RealGL = GetGlesHelperGL();
        GetGlesHelperGL().genFramebuffers = [](int32_t count, uint32_t* names) {
            s_Engine.glObjectsMade += count;
            s_RealGL.genFramebuffers(count, names);
        };
        GetGlesHelperGL().genRenderbuffers = [](int32_t count, uint32_t* names) {
            s_Engine.glObjectsMade += count;
            s_RealGL.genRenderbuffers(count, names);
        };
        GetGlesHelperGL().genTextures = [](int32_t count, uint32_t* names) {
            s_Engine.glObjectsMade += count;
            s_RealGL.genTextures(count, names);
        };
    }

    // The connections go first, while the GL functions and the device still exist, because
    // destroying a connection destroys its surface's buffers.
    void TearDown() override
    {
        DisplayManager::Destroy();
        GetGlesHelperGL() = s_RealGL;
        if (IsGfxDevice())
        {
            // The blit texture belongs to the device and has to be released before the device is
            // destroyed.
            ReleaseBlitTextureOfDevice();
            DestroyGfxDevice();
        }
        // The contexts are let go only after the device, whose destruction may still need a
        // current one.
        SetMainGLESContext(nullptr);
        EAGLContext::SetCurrentContext(nullptr);
        SetShellRenderingAPI(0);
        ResetAppController();
        ResetApplicationHost();
        ResetUIKit();
        ResetHostConfiguration();
        ResetPresentedHostFrame();
        ClearAssertionReports();
    }

    // Launch and start, with the engine's first orientation request for portrait.
    void Start()
    {
        s_Engine.requestedOrientation = 1;
        SendLaunch(GetAppControllerDelegate());
        StartVorel();
    }

    // Usable only after Start(): the pointer is followed unchecked and is null until the main
    // screen has a connection.
    static DisplayConnection& Main() { return *DisplayManager::Instance().MainDisplay(); }

    ScopedBlitTextureSize m_BlitSize;  // the presents' blits leave the screen manager as found
};

// Compares frames the engine ran with frames the host received. Startup gives 2 against 1, the
// device turn adds 2 against 0, and the repaint after it adds one presented frame.
TEST_F(DisplayManagerTest, GameUIFramesAndRecreationFramesAreNotPresented)
{
    Start();
    // The game UI's first frame is not presented; its repaint is.
    EXPECT_EQ(s_Engine.frames, 2);
    EXPECT_EQ(PresentedHostFrameCount(), 1u);
    EXPECT_EQ(GetPresentedHostFrame().width, 750);
    EXPECT_EQ(GetPresentedHostFrame().height, 1334);
    ASSERT_NE(Main().Surface(), nullptr);
    EXPECT_EQ(Main().Surface()->graphicsReady, 1);

    // A frame with nothing changed makes no GL object.
    s_Engine.glObjectsMade = 0;
    Repaint();
    EXPECT_EQ(s_Engine.glObjectsMade, 0);
    EXPECT_EQ(PresentedHostFrameCount(), 2u);

    // The engine asks for auto-rotation and the device turns: the size transition remakes the
    // surface with two frames that are rendered, not presented.
    s_Engine.autorotation = true;
    // 5 lies beyond the fixed orientations 1 to 4 and goes with the auto-rotation flag. The next
    // repaint takes the request up and installs the controller of slot 0.
    s_Engine.requestedOrientation = 5;
    Repaint();
    EXPECT_EQ(RootViewController(), ViewControllerForOrientation(0));
    const int framesBefore = s_Engine.frames;
    const uint64_t presentedBefore = PresentedHostFrameCount();
    // Turning from portrait to 3 swaps the sides of the surface: 750 by 1334 becomes 1334 by 750.
    SendDeviceOrientation(3);
    EXPECT_EQ(s_Engine.frames - framesBefore, 2);
    EXPECT_EQ(PresentedHostFrameCount(), presentedBefore);
    EXPECT_EQ(Main().Surface()->systemWidth, 1334u);
    EXPECT_EQ(Main().Surface()->systemHeight, 750u);
    EXPECT_EQ(MainVorelView()->ContentOrientation(), 3);
    Repaint();
    EXPECT_EQ(PresentedHostFrameCount(), presentedBefore + 1);
    EXPECT_EQ(GetPresentedHostFrame().width, 1334);
}

// The steps build on one another and can't be reordered: the root goes from slot 1 to slot 0, then
// to a second controller in slot 0, and at last to slot 3.
TEST_F(DisplayManagerTest, OrientationRequestsPickTheRootController)
{
    Start();
    EXPECT_EQ(RootViewController(), ViewControllerForOrientation(1));

    // Code 0 while slot 0 is empty: reported with its two spellings, no controller.
    ClearAssertionReports();
    EXPECT_EQ(CreateRootViewControllerForOrientation(0), nullptr);
    ASSERT_EQ(GetAssertionReports().size(), 2u);
    EXPECT_EQ(GetAssertionReports()[0].message, "Bad UIInterfaceOrientation provided");
    EXPECT_EQ(GetAssertionReports()[1].message, "bad UIInterfaceOrientation provided");

    // A fixed request while that controller is root and already in the orientation does nothing.
    s_Engine.requestedOrientation = 1;
    Repaint();
    EXPECT_EQ(RootViewController(), ViewControllerForOrientation(1));

    // Auto-rotation from a fixed root installs slot 0 and turns to the device.
    SetDeviceOrientation(3);
    s_Engine.autorotation = true;
    s_Engine.requestedOrientation = 5;
    // Read before the repaint, so the check below shows exactly one rotation attempt.
    const int32_t attempts = UIViewController::AttemptRotationCount();
    Repaint();
    EXPECT_EQ(RootViewController(), ViewControllerForOrientation(0));
    EXPECT_EQ(UIViewController::AttemptRotationCount(), attempts + 1);
    EXPECT_EQ(UIScreen::Main().InterfaceOrientation(), 3);
    EXPECT_EQ(AppOrientation(), 3);

    // The engine disallows the orientation the device is in: the secondary controller swaps in.
    UIViewController* first = ViewControllerForOrientation(0);
    // Only orientation 1 stays enabled while the device is held at 3, so the current orientation
    // is no longer allowed and the interface has to return to 1.
    s_Engine.enabledMask = 1u << 1;
    RefreshAutorotationOrientations();
    EXPECT_NE(ViewControllerForOrientation(0), first);
    EXPECT_EQ(RootViewController(), ViewControllerForOrientation(0));
    EXPECT_EQ(UIScreen::Main().InterfaceOrientation(), 1);

    // A request for 3 while the auto-rotating root already shows 3 still switches to the
    // landscape-right controller; the same request then does nothing.
    s_Engine.enabledMask = 0x1e;
    // All four orientations are allowed again before the device turns, otherwise the root could
    // not reach 3 and the next step would start from the wrong state.
    RefreshAutorotationOrientations();
    SendDeviceOrientation(3);
    ASSERT_EQ(AppOrientation(), 3);
    s_Engine.autorotation = false;
    s_Engine.requestedOrientation = 3;
    Repaint();
    EXPECT_EQ(RootViewController(), ViewControllerForOrientation(3));
    // An unchanged number of begun transactions is how the test sees that the repeated request
    // switched nothing.
    const int32_t begins = CATransaction::BeginCount();
    s_Engine.requestedOrientation = 3;
    Repaint();
    EXPECT_EQ(CATransaction::BeginCount(), begins);

}

// Follows one external screen from listing to activation and removal, then goes past the length
// limit of the engine's list.
TEST_F(DisplayManagerTest, ExternalScreensAreListedAndActivatedAtTheirFirstSizeQuestion)
{
    // Plugged in before the launch, so startup itself has to find it; the eight screens further
    // down connect while the shell is running.
    UIScreen* external = UIScreen::ConnectExternalScreen(1920, 1080, 1.0);
    Start();
    ASSERT_FALSE(s_Engine.displayLists.empty());
    EXPECT_EQ(s_Engine.displayLists.back(), (std::vector<const void*> { &UIScreen::Main(), external }));
    EXPECT_EQ(VorelDisplayCount(), 2);
    EXPECT_EQ(VorelMainDisplayIndex(), 0);

    DisplayConnection* connection = DisplayManager::Instance().Display(external);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->View(), nullptr);
    EXPECT_EQ(connection->Surface(), nullptr);
    EXPECT_EQ(external->OverscanCompensation(), 2);

    // No size can be -7, so an output left untouched can be told from one that was written, even
    // with 0.
    int32_t width = -7;
    int32_t height = -7;
    // This call does more than read: the first size question builds the window, the view and the
    // surface that were null just above.
    VorelDisplaySize(external, &width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    ASSERT_NE(connection->View(), nullptr);
    ASSERT_NE(connection->Window(), nullptr);
    EXPECT_FALSE(connection->Window()->IsHidden());
    ASSERT_NE(connection->Surface(), nullptr);
    EXPECT_NE(connection->SurfaceGLES()->systemFB, 0u);

    // A handle without connection, or none, writes nothing.
    int32_t unknown = 0;
    // Both outputs go back to the marker, since the call above left 1920 and 1080 in them.
    width = height = -7;
    VorelDisplaySize(&unknown, &width, &height);
    VorelDisplayRenderingSize(nullptr, &width, &height);
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -7);

    // Removal lists the main screen alone again.
    UIScreen::DisconnectExternalScreen(external);
    EXPECT_EQ(s_Engine.displayLists.back(), (std::vector<const void*> { &UIScreen::Main() }));
    EXPECT_EQ(DisplayManager::Instance().DisplayCount(), 1u);

    // The ninth screen is not listed.
    for (int index = 0; index < 8; ++index)
        UIScreen::ConnectExternalScreen(640, 480, 1.0);
    // The main screen and eight external ones make 9 connections, but the list stops at 8: the
    // limit applies to what the engine is told, not to what is tracked.
    EXPECT_EQ(DisplayManager::Instance().DisplayCount(), 9u);
    EXPECT_EQ(s_Engine.displayLists.back().size(), 8u);

    DisplayManager::Initialize();
    ASSERT_FALSE(GetAssertionReports().empty());
    EXPECT_EQ(GetAssertionReports().back().message, "[DisplayManager Initialize] called after creating handler");
}

// A request is only stored until a frame has been presented, so the surface does not change size
// in the middle of a frame.
TEST_F(DisplayManagerTest, RenderingResolutionRequestsApplyAfterTheNextPresent)
{
    Start();
    DisplayConnection& main = Main();
    main.RequestRenderingResolution(300.0, 500.0);
    main.RequestRenderingResolution(375.0, 667.0);
    // Two requests are waiting here and the target still has its full width; the later one, 375 by
    // 667, is the one that gets applied.
    EXPECT_EQ(main.Surface()->targetWidth, 750u);
    // Drops what the launch recorded, so the comparison below sees this present alone.
    s_Engine.invalidated.clear();
    main.Present();
    EXPECT_EQ(s_Engine.invalidated, (std::vector<const void*> { &UIScreen::Main() }));
    EXPECT_FALSE(main.NeedsRecreateSurface());
    EXPECT_EQ(main.Surface()->targetWidth, 375u);
    EXPECT_EQ(main.Surface()->targetHeight, 667u);
    // At 375 by 667 the target differs from the 750 by 1334 screen buffer, so it has a framebuffer
    // of its own, with a non-zero name.
    EXPECT_NE(main.SurfaceGLES()->targetFB, 0u);
    // The applied request stays on record and does not go back to the initial -1 by -1.
    EXPECT_EQ(main.RequestedRenderingSize(), (CGSize { 375.0, 667.0 }));

    // A change of sRGB alone makes no GL object.
    s_Engine.glObjectsMade = 0;
    // The size repeats the current target, which leaves srgb as the only one of the three values
    // set here that differs.
    RenderingSurfaceParams params = {};
    params.renderW = 375;
    params.renderH = 667;
    params.srgb = 1;
    main.RecreateSurface(params);
    EXPECT_EQ(s_Engine.glObjectsMade, 0);
    EXPECT_EQ(main.Surface()->srgb, 1);
}
}

namespace
{
// Replaces the engine calls between SetUp and Start(), because the launch reads the API choice.
TEST_F(DisplayManagerTest, UnderMetalTheMainSurfaceTakesTheViewsMetalLayerAndTwoQueues)
{
    GetHostConfiguration().metalAvailable = true;
    // Starts from the fixture's calls, so frames and display lists are still recorded; only the
    // API choice and the graphics start differ.
    ShellEngineCalls calls = GetShellEngineCalls();
    calls.filterRenderingAPIs = [](int32_t count, int32_t* apis) {
        if (count < 1)
            return 0;
        apis[0] = kShellRenderingAPIMetal;
        return 1;
    };
    // The Metal back end stands on the null device until it is built.
    calls.startEngineGraphics = [] {
        InitializeGfxDevice(new GfxDeviceNull(false));
        VorelNotifyGfxInited();
    };
    SetShellEngineCalls(calls);
    Start();
    // Checked before the surface is fetched, since asking for the Metal form of another API's
    // surface is a fatal assertion.
    ASSERT_EQ(VorelSelectedRenderingAPI(), kShellRenderingAPIMetal);
    VorelDisplaySurfaceMTL* surface = Main().SurfaceMTL();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->layer, MainVorelView()->MetalLayer());
    EXPECT_EQ(surface->device, MTLCreateSystemDefaultDevice());
    EXPECT_NE(surface->commandQueue, nullptr);
    EXPECT_NE(surface->drawableCommandQueue, nullptr);
    EXPECT_NE(surface->commandQueue, surface->drawableCommandQueue);
    EXPECT_EQ(surface->systemWidth, 750u);
    EXPECT_EQ(surface->layer->drawableWidth, 750u);
    // With framebufferOnly off, the drawable's texture can serve as more than a render target, for
    // instance in a blit.
    EXPECT_FALSE(surface->layer->framebufferOnly);
}
}

namespace
{
// The two answers are read at each call, so the loop below changes them without installing the
// functions again.
float s_FixedDpiAnswer = -1.0f;
double s_FallbackNativeScale = 0.0;
}

// What the engine answers for the fixed density against the screen's native scale.
TEST(ScreenContentScale, APositiveFixedDpiScaleReplacesTheNativeScale)
{
    ResetHostConfiguration();
    const ShellEngineCalls saved = GetShellEngineCalls();
    ShellEngineCalls calls = saved;
    calls.fixedDpiScreenScale = [](const UIScreen&) { return s_FixedDpiAnswer; };
    SetShellEngineCalls(calls);
    UIScreen::ReplaceNativeScale([](const UIScreen&) { return s_FallbackNativeScale; });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rows show the order of the rules: a native scale of 0 or NaN gives 1 even against an
    // engine answer of 1.2269939; after that a positive answer wins, and 0 or -1 leaves the native
    // scale.
    const struct
    {
        float engineAnswer;
        double nativeScale;
        float contentScale;
    } cases[] = {
        { 1.2269939f, 2.0, 1.2269939f },
        { -1.0f, 2.0, 2.0f },
        { 0.0f, 3.0, 3.0f },
        { 1.2269939f, 0.0, 1.0f },
        { 1.2269939f, nan, 1.0f },
    };
    for (const auto& c : cases)
    {
        s_FixedDpiAnswer = c.engineAnswer;
        s_FallbackNativeScale = c.nativeScale;
        // With the host's own native scale off, the screen takes its scale from the replaced
        // function.
        GetHostConfiguration().hasNativeScale = false;
        // The inputs are printed with a failure, as the line number alone would not tell which row
        // failed.
        EXPECT_EQ(GetScreenContentScale(UIScreen::Main()), c.contentScale) << c.engineAnswer << " " << c.nativeScale;
    }
    // Undone by hand because this test has no fixture, and the replaced function would otherwise
    // stay in place for later tests.
    UIScreen::ReplaceNativeScale(nullptr);
    SetShellEngineCalls(saved);
    ResetHostConfiguration();
}

// The engine's own answer: 200 dpi wanted of the default host's 326-dpi screen at scale 2.
TEST(ScreenContentScale, FixedDpiPlayerSettingsScaleTheMainScreensViews)
{
    ResetHostConfiguration();
    const ShellEngineCalls saved = GetShellEngineCalls();
    // The default calls let the engine work out the scale from the player settings, where the test
    // above supplied the answer.
    SetShellEngineCalls(DefaultShellEngineCalls());
    ScopedScreenManager screenManager(750, 1334);
    ScopedPlayerSettings settings;
    settings.Get().targetPixelDensity = 200;
    // The density of 200 has no effect until the scaling mode is set, so the native scale of 2
    // comes back.
    EXPECT_EQ(GetScreenContentScale(UIScreen::Main()), 2.0f);
    settings.Get().resolutionScalingMode = 1;
    // 200 / 326 is about 0.6135, and times 2 about 1.22699; the tolerance allows for float
    // rounding.
    EXPECT_NEAR(GetScreenContentScale(UIScreen::Main()), 200.0f / 326.0f * 2.0f, 1e-5f);
    SetShellEngineCalls(saved);
}
