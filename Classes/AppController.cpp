/*
 * Turns the application's life-cycle events into calls on the engine, which are made through the
 * replaceable table s_Engine. Launch selects the rendering API and builds the window, view and
 * display manager; the first activation queues StartVorel, which brings up graphics, the game UI
 * and the display link. From then on activation and resignation exchange focus, pause and resume
 * with the engine, using the flags in s_App. s_ResignedActive is kept apart as an atomic because
 * the presenting side reads it too. Touches and screen changes from the host are converted to view
 * coordinates and layout here before the engine sees them.
 */
#include "Classes/AppController.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <utility>

#include "Classes/AppControllerRendering.h"
#include "Classes/Keyboard.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/AppControllerViewHandling.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/VorelView.h"
#include "Classes/UI/VorelViewControllerBase.h"
#include "Classes/Vorel/DisplayManager.h"
#include "Classes/Vorel/FullScreenMoviePlayback.h"
#include "Classes/Vorel/WWWConnection.h"
#include "Classes/ProcessEntry.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/System/Sandbox.h"
#include "Platform/iOS/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurfaceBridge.h"
#include "PlatformDependent/iPhonePlayer/Display/Displays.h"
#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/Input/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/NotificationScripting.h"
#include "PlatformDependent/iPhonePlayer/Display/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Platform/iOS/UIKit/UIScreen.h"

namespace
{
const char* const kControllerSource = "Classes/VorelAppController";

struct AppControllerState
{
    // Raised only through SetEngineStarted; StartVorel tests it but does not set it itself. While
    // it is false, activation takes the start-up branch and resignation sends the engine nothing.
    bool engineStarted = false;
    // Keeps a second activation that arrives before the queued StartVorel has raised engineStarted
    // from queueing another start.
    bool startScheduled = false;
    // Records whether the engine was already paused at the last resignation. Activation then
    // undoes only a pause that WillResignActive made, and leaves one that the game or a movie
    // asked for.
    bool pausedWhenResigned = false;
    std::function<void()> quitHandler;
};

AppControllerState s_App;
// Written by the main thread, read also by the thread that presents (the render thread when the
// device is threaded): a resigned application presents nothing.
std::atomic<bool> s_ResignedActive = false;

// The entries are matched to the fields of ShellEngineCalls by position. Many neighbours share a
// signature, so two swapped entries would still compile and call the wrong function; a new field
// needs its entry at the same place in both lists.
const ShellEngineCalls kEngineCalls = {
    PrepareEngineData,
    SetShellRenderingAPI,
    StartEngineGraphics,
    UpdateDisplayListCache,
    FinishEngineStartup,
    ShutdownEngine,
    PollFrameInput,
    RunPlayerLoopFrame,
    RunDeferredUIActionsEntry,
    NotifyApplicationFocus,
    HandleLowMemory,
    VorelPause,
    IsEnginePaused,
    PrepareEnginePause,
    PrepareEngineResume,
    ResignPauseModeSetting,
    TargetFrameRate,
    FilterRenderingAPIs,
    HasOrientationRequest,
    CurrentRequestedOrientation,
    ClearOrientationRequest,
    SetScreenSizeAndOrientation,
    UpdateDisplaySurface,
    StopMotionSensors,
    StoreSafeArea,
    IsAutorotationRequested,
    IsOrientationEnabled,
    RequestedRenderingResolution,
    FinishGpuWork,
    VorelQualityAntiAliasing,
    VorelUseSRGBBackbuffer,
    VorelUseWideColor,
    VorelMetalFramebufferOnly,
    VorelDisableDepthAndStencilBuffers,
    InvalidateDisplayEntry,
    FixedDpiScreenScale,
};

// The working copy that the controller calls through. SetShellEngineCalls overwrites it, and
// ResetAppController restores it from kEngineCalls, which stays constant.
ShellEngineCalls s_Engine = kEngineCalls;

// Host touches reach the engine in points of the view they lie in: the window finds it; the
// main view fills the main screen.
void HandleTouches(const UITouch* touches, int count, const UIEvent& event)
{
    const UIScreen& screen = UIScreen::Main();
    const float scale = static_cast<float>(screen.Scale());
    UIView* mainView = MainVorelView();
    // Without a main view the bounds of the screen stand in, and the main origin below becomes
    // 0,0.
    const CGRect bounds = mainView != nullptr ? mainView->Bounds() : screen.Bounds();
    const TouchViewBounds view = { static_cast<float>(bounds.size.width), static_cast<float>(bounds.size.height) };
    UIWindow* window = MainWindow();
    const CGPoint mainOrigin = mainView != nullptr ? mainView->ConvertPointToWindow(CGPoint { 0.0, 0.0 }) : CGPoint { 0.0, 0.0 };
    enum { kTouchesPerCall = 32 };
    PlatformTouch converted[kTouchesPerCall];
    // A negative total is clamped to 0 before the conversion, since as an unsigned number it would
    // turn into a huge count.
    const uint32_t allCount = event.allTouchCount > 0 ? static_cast<uint32_t>(event.allTouchCount) : 0u;
    // Touches are converted in batches that fit the stack array: 70 touches go out as 32, 32 and
    // 6. Each batch is handed over with the same complete event.allTouches list, and a count of 0
    // makes no call at all.
    for (int first = 0; first < count; first += kTouchesPerCall)
    {
        const int batch = count - first < kTouchesPerCall ? count - first : kTouchesPerCall;
        for (int index = 0; index < batch; ++index)
        {
            const UITouch& touch = touches[first + index];
            PlatformTouch& platform = converted[index];
            // The array is reused between batches, so each slot is cleared first; otherwise the
            // view fields of an earlier touch would stay on one that hits the main view.
            platform = PlatformTouch {};
            platform.identity = touch.identity;
            // Host positions are divided by the screen scale to get points: 300 at scale 2 becomes
            // 150. The hit test below needs the converted values.
            platform.locationX = touch.locationX / scale;
            platform.locationY = touch.locationY / scale;
            platform.previousLocationX = touch.previousLocationX / scale;
            platform.previousLocationY = touch.previousLocationY / scale;
            platform.timestamp = touch.timestamp;
            platform.phase = touch.phase;
            platform.tapCount = touch.tapCount;
            platform.type = kTouchTypeDirect;
            // A touch on another view than the main one is measured there, unless registered.
            UIView* hit = window != nullptr ? window->HitTest(CGPoint { platform.locationX, platform.locationY }) : nullptr;
            // A hit on the main view, on the bare window or on nothing leaves the view fields
            // cleared and the location as it is.
            if (hit != nullptr && hit != mainView && hit != window)
            {
                const CGPoint origin = hit->ConvertPointToWindow(CGPoint { 0.0, 0.0 });
                const CGRect hitBounds = hit->Bounds();
                platform.view = hit;
                platform.viewBounds = { static_cast<float>(hitBounds.size.width), static_cast<float>(hitBounds.size.height) };
                // The view's origin is kept relative to the main view, and the touch is then moved
                // by it. With the main view at 0,0 and the hit view at 100,50, a touch at 130,70
                // becomes 30,20. The previous location moves by the same amount, so the distance
                // travelled between the two is unchanged.
                platform.viewOriginX = static_cast<float>(origin.x - mainOrigin.x);
                platform.viewOriginY = static_cast<float>(origin.y - mainOrigin.y);
                platform.locationX -= platform.viewOriginX;
                platform.locationY -= platform.viewOriginY;
                platform.previousLocationX -= platform.viewOriginX;
                platform.previousLocationY -= platform.viewOriginY;
            }
        }
        ProcessTouches(converted, static_cast<uint32_t>(batch), event.allTouches, allCount, view);
    }
}

int32_t ContentOrientation()
{
    // Before the main view exists the answer is 1.
    return MainVorelView() != nullptr ? MainVorelView()->ContentOrientation() : 1;
}

// The host's screen changed size: the window and the root view take the new bounds and lay out.
void HandleScreenChanged()
{
    UIWindow* window = MainWindow();
    if (window == nullptr)
        return;
    const CGRect bounds = UIScreen::Main().Bounds();
    window->SetBounds(bounds);
    // The position is given by the centre, so it has to follow the new size: bounds of 400 by 800
    // put it at 200,400. The root view takes the same centre and so covers the window.
    window->SetCenter(CGPoint { bounds.size.width / 2.0, bounds.size.height / 2.0 });
    if (UIViewController* root = window->RootViewController().get(); root != nullptr && root->View() != nullptr)
    {
        root->View()->SetBounds(bounds);
        root->View()->SetCenter(window->Center());
    }
    window->LayoutSubviews();
    // The surface is checked after layout, when the views have their new size, and only once the
    // engine has started.
    if (s_App.engineStarted && MainVorelView() != nullptr)
        MainVorelView()->RecreateRenderingSurfaceIfNeeded();
}

const DisplayShellCalls kDisplayCalls = { VorelShellDisplayCount, VorelShellDisplaySize, VorelShellDisplayRenderingSize, VorelShellStartFrameRendering };


// The order matters: the callbacks are in place before the engine is first called, the API is
// chosen before the view class is set up for it, and the window and view exist before the main
// display connection takes references to them. The engine's graphics are not started here; that
// waits for StartVorel.
void DidFinishLaunching()
{
    std::printf("-> applicationDidFinishLaunching()\n");
    std::fflush(stdout);
    if (const UILocalNotification* notification = GetLaunchLocalNotification())
        ReceiveLocalNotification(*notification);
    SetShellCallbacks(ShellCallbacks { QuitApplication, VorelDestroyDisplayLink, VorelDestroyDisplaySurfaces, ContentOrientation, IsGyroscopeUpdateEnabled, FailApplication });
    // Passes the address of the after-present slot, not a function, so the engine can fill it in
    // later.
    SetShellGraphicsCallbacks(ShellAfterPresentEntry(), VorelNotifyGfxInited);
    SetDisplayShellCalls(kDisplayCalls);
    SetPresentFrameStatsReceiver(VorelNotifyPresent);
    // A screenshot reads the frame the engine presented last, which a render thread may still be
    // presenting.
    SetPresentedFrameWait(WaitForPresentedFrame);
    InstallShellKeyboard();
    InstallWWWConnectionCalls();
    s_Engine.prepareEngineData(SandboxBundlePath().c_str());
    // The choice asks the engine which APIs it allows, and the result goes back to the engine and
    // to the view class. VorelSelectedRenderingAPI is used because it hands on "none" without
    // reporting an assertion, unlike RenderingAPI.
    SelectRenderingAPI();
    s_Engine.setShellRenderingAPI(VorelSelectedRenderingAPI());
    VorelRenderingView::InitializeForAPI(VorelSelectedRenderingAPI());
    CreateWindowAndVorelView();
    DisplayManager::Initialize();
    DisplayManager::Instance().MainDisplay()->CreateWithWindowAndView(MainWindowReference(), MainVorelViewReference());
    CreateUI();
    KeyboardDelegate::Initialize();
}

void DidBecomeActive()
{
    std::printf("-> applicationDidBecomeActive()\n");
    std::fflush(stdout);
    if (s_App.engineStarted)
    {
        // Only a pause made at resignation is lifted. If the engine was already paused then,
        // pausedWhenResigned is true and the engine stays paused, though it still gets its focus
        // back.
        if (s_Engine.isEnginePaused() && !s_App.pausedWhenResigned)
        {
            s_Engine.prepareEngineResume();
            s_Engine.vorelPause(0);
        }
        // A movie that paused the engine may have been paused by the system meanwhile.
        if (s_App.pausedWhenResigned && IsFullScreenMoviePlaying())
            ResumeFullScreenMovie();
        s_Engine.notifyApplicationFocus(1);
    }
    else if (!s_App.startScheduled)
    {
        s_App.startScheduled = true;
        // A delay of 0 queues the start on the run loop, so this callback returns before the long
        // start-up begins.
        PerformAfterDelay(StartVorel, 0.0);
    }
    // Cleared on both paths, whether or not the engine runs yet; until then the display link skips
    // its frames and presents are dropped.
    s_ResignedActive.store(false, std::memory_order_relaxed);
}

// The scripts see "OnApplicationPause" inside one more regular frame before the engine pauses.
void WillResignActive()
{
    std::printf("-> applicationWillResignActive()\n");
    std::fflush(stdout);
    if (s_App.engineStarted)
    {
        s_Engine.notifyApplicationFocus(0);
        // Sampled before this function pauses anything itself, otherwise its own pause would look
        // like one the game had made and would never be lifted.
        s_App.pausedWhenResigned = s_Engine.isEnginePaused();
        // The cast to unsigned turns negative settings into large numbers, so only 0 and 1 pause
        // the engine; with -1 or 2 it keeps its state and just loses focus.
        if (!s_App.pausedWhenResigned && static_cast<uint32_t>(s_Engine.resignPauseModeSetting()) < 2)
        {
            s_Engine.prepareEnginePause();
            // This frame has to run between the preparation and the pause, because Repaint skips
            // the engine's frame once the engine reports itself paused.
            Repaint();
            s_Engine.vorelPause(1);
        }
    }
    // Set last: the frame rendered above could not be presented if the flag were already up, since
    // VorelNotifyPresent drops frames of a resigned application.
    s_ResignedActive.store(true, std::memory_order_relaxed);
}

void DidEnterBackground()
{
    std::printf("-> applicationDidEnterBackground()\n");
    std::fflush(stdout);
}

void WillEnterForeground()
{
    std::printf("-> applicationWillEnterForeground()\n");
    std::fflush(stdout);
    // The surface is checked before the application becomes active again, so the first frame after
    // the return finds it ready.
    if (s_App.engineStarted && MainVorelView() != nullptr)
        MainVorelView()->RecreateRenderingSurfaceIfNeeded();
}

void DidReceiveMemoryWarning()
{
    std::printf("WARNING -> applicationDidReceiveMemoryWarning()\n");
    std::fflush(stdout);
    s_Engine.handleLowMemory();
}

void WillTerminate()
{
    std::printf("-> applicationWillTerminate()\n");
    std::fflush(stdout);
    s_Engine.shutdownEngine();
    s_Engine.stopMotionSensors();
}

// Observers (plug-ins) learn of the request through the default notification centre; the keys
// whose values are missing are left out.
bool OpenURL(const char* url, const char* sourceApplication, const char* annotation)
{
    NSNotification notification = { "kVorelOnOpenURL", &GetAppControllerDelegate(), {} };
    const std::pair<const char*, const char*> entries[] = { { "url", url }, { "sourceApplication", sourceApplication }, { "annotation", annotation } };
    for (const auto& entry : entries)
    {
        if (entry.second != nullptr)
            notification.userInfo[entry.first] = entry.second;
    }
    NSNotificationCenter::DefaultCenter().PostNotification(notification);
    return true;
}

// Plug-ins hear of it first, with the notification as user info.
void DidReceiveLocalNotification(const UILocalNotification& notification)
{
    NSNotification posted = { "kVorelDidReceiveLocalNotification", &GetAppControllerDelegate(), {} };
    // Observers get a pointer to the caller's notification, not a copy, so it is good only for as
    // long as the caller keeps that object.
    posted.userInfoObject = &notification;
    NSNotificationCenter::DefaultCenter().PostNotification(posted);
    ReceiveLocalNotification(notification);
}

// The table the host calls into. Changes of the device's orientation are not handled, so that
// entry is null; changes of the screen's size arrive through HandleScreenChanged.
const UIApplicationDelegate kDelegate = {
    .didFinishLaunching = DidFinishLaunching,
    .didBecomeActive = DidBecomeActive,
    .willResignActive = WillResignActive,
    .didReceiveMemoryWarning = DidReceiveMemoryWarning,
    .willTerminate = WillTerminate,
    .didEnterBackground = DidEnterBackground,
    .willEnterForeground = WillEnterForeground,
    .touchesChanged = HandleTouches,
    .deviceOrientationChanged = nullptr,
    .screenChanged = HandleScreenChanged,
    .openURL = OpenURL,
    .didReceiveLocalNotification = DidReceiveLocalNotification,
};
}

void StartVorel()
{
    if (s_App.engineStarted)
    {
        HandleAssertionFailure(kControllerSource, "[VorelAppController startVorel:] called after Vorel has been initialized");
        return;
    }
    // The main display's surface record must exist before the engine's graphics start, because the
    // graphics-ready notification writes to the surface of each display connection.
    VorelInitMainDisplayRendering();
    s_Engine.startEngineGraphics();
    DisplayManager::Instance().UpdateDisplayListCacheInVorel();
    s_Engine.finishEngineStartup();
    ShowGameUI();
    // The frame clock comes last of the start-up stages, so no tick can run a frame on an engine
    // that is only partly started.
    CreateDisplayLink();
    // The activation that queued this start took the branch that sends no focus, so the engine is
    // told here that it has it.
    s_Engine.notifyApplicationFocus(1);
}

const ShellEngineCalls& DefaultShellEngineCalls()
{
    return kEngineCalls;
}

const ShellEngineCalls& GetShellEngineCalls()
{
    return s_Engine;
}

void SetShellEngineCalls(const ShellEngineCalls& calls)
{
    s_Engine = calls;
}

const UIApplicationDelegate& GetAppControllerDelegate()
{
    return kDelegate;
}

void QuitApplication()
{
    // Raised first, so that neither the display link nor a present shows another frame while the
    // quit handler runs or the application ends.
    s_ResignedActive.store(true, std::memory_order_relaxed);
    if (s_App.quitHandler)
    {
        s_App.quitHandler();
        // A set handler replaces the normal end: once it returns, EndApplication is not called.
        // Setting an empty handler brings the normal end back.
        return;
    }
    EndApplication(0);
}

void FailApplication()
{
    s_ResignedActive.store(true, std::memory_order_relaxed);
    EndApplication(1);
}

void SetQuitHandler(std::function<void()> handler)
{
    s_App.quitHandler = std::move(handler);
}

void VorelDestroyDisplayLink()
{
    DestroyDisplayLink();
}

bool IsEngineStarted()
{
    return s_App.engineStarted;
}

void SetEngineStarted()
{
    s_App.engineStarted = true;
}

bool IsResignedActive()
{
    return s_ResignedActive.load(std::memory_order_relaxed);
}

// Replacing s_App also drops the quit handler, so a test has to set its own again after this call.
// Engine calls and rendering probes go back to the defaults as well.
void ResetAppController()
{
    s_App = AppControllerState();
    s_ResignedActive.store(false, std::memory_order_relaxed);
    s_Engine = kEngineCalls;
    ResetAppControllerRendering();
    ResetAppControllerViewHandling();
    DisplayManager::Destroy();
    ResetViewControllerSettings();
    ResetRenderDelegate();
    ResetSplashScreen();
    ResetShellKeyboard();
}
