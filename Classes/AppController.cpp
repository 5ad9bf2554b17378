#include "Classes/AppController.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "Classes/AppControllerRendering.h"
#include "Classes/Keyboard.h"
#include "Classes/ProcessEntry.h"
#include "Platform/iOS/ApplicationHost.h"
#include "Platform/iOS/AssertionHandler.h"
#include "Platform/iOS/NSNotificationCenter.h"
#include "Platform/iOS/RunLoop.h"
#include "Platform/iOS/Sandbox.h"
#include "PlatformDependent/iPhonePlayer/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Platform/iOS/UIScreen.h"

namespace
{
const char* const kControllerSource = "Classes/VorelAppController";

struct AppControllerState
{
    bool engineStarted = false;
    bool startScheduled = false;
    bool resignedActive = false;
    bool pausedWhenResigned = false;
    std::function<void()> quitHandler;
};

AppControllerState s_App;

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
    SetRenderingSize,
    StopMotionSensors,
};

ShellEngineCalls s_Engine = kEngineCalls;

// Host touches reach the engine in points of the main view, which fills the main screen.
void HandleTouches(const UITouch* touches, int count, const UIEvent& event)
{
    const UIScreen& screen = UIScreen::Main();
    const float scale = static_cast<float>(screen.Scale());
    const TouchViewBounds view = { static_cast<float>(screen.Width()), static_cast<float>(screen.Height()) };
    enum { kTouchesPerCall = 32 };
    PlatformTouch converted[kTouchesPerCall];
    const uint32_t allCount = event.allTouchCount > 0 ? static_cast<uint32_t>(event.allTouchCount) : 0u;
    for (int first = 0; first < count; first += kTouchesPerCall)
    {
        const int batch = count - first < kTouchesPerCall ? count - first : kTouchesPerCall;
        for (int index = 0; index < batch; ++index)
        {
            const UITouch& touch = touches[first + index];
            PlatformTouch& platform = converted[index];
            platform = PlatformTouch {};
            platform.identity = touch.identity;
            platform.locationX = touch.locationX / scale;
            platform.locationY = touch.locationY / scale;
            platform.previousLocationX = touch.previousLocationX / scale;
            platform.previousLocationY = touch.previousLocationY / scale;
            platform.timestamp = touch.timestamp;
            platform.phase = touch.phase;
            platform.tapCount = touch.tapCount;
            platform.type = kTouchTypeDirect;
        }
        ProcessTouches(converted, static_cast<uint32_t>(batch), event.allTouches, allCount, view);
    }
}

void HandleDeviceOrientation(int orientation)
{
    if (!s_App.engineStarted)
        return;
    ApplyInterfaceOrientation(orientation);
}

void HandleScreenChanged()
{
    if (s_App.engineStarted)
        RecreateRenderingSurfaceIfNeeded();
}


void DidFinishLaunching()
{
    std::printf("-> applicationDidFinishLaunching()\n");
    std::fflush(stdout);
    SetShellCallbacks(ShellCallbacks { QuitApplication, VorelDestroyDisplayLink, VorelDestroyDisplaySurfaces, nullptr, IsGyroscopeUpdateEnabled });
    SetShellGraphicsCallbacks(ShellAfterPresentEntry(), VorelNotifyGfxInited);
    InstallShellKeyboard();
    s_Engine.prepareEngineData(SandboxBundlePath().c_str());
    SelectRenderingAPI();
    s_Engine.setShellRenderingAPI(VorelSelectedRenderingAPI());
}

void DidBecomeActive()
{
    std::printf("-> applicationDidBecomeActive()\n");
    std::fflush(stdout);
    if (s_App.engineStarted)
    {
        if (s_Engine.isEnginePaused() && !s_App.pausedWhenResigned)
        {
            s_Engine.prepareEngineResume();
            s_Engine.vorelPause(0);
        }
        s_Engine.notifyApplicationFocus(1);
    }
    else if (!s_App.startScheduled)
    {
        s_App.startScheduled = true;
        PerformAfterDelay(StartVorel, 0.0);
    }
    s_App.resignedActive = false;
}

// The scripts see "OnApplicationPause" inside one more regular frame before the engine pauses.
void WillResignActive()
{
    std::printf("-> applicationWillResignActive()\n");
    std::fflush(stdout);
    if (s_App.engineStarted)
    {
        s_Engine.notifyApplicationFocus(0);
        s_App.pausedWhenResigned = s_Engine.isEnginePaused();
        if (!s_App.pausedWhenResigned && static_cast<uint32_t>(s_Engine.resignPauseModeSetting()) < 2)
        {
            s_Engine.prepareEnginePause();
            Repaint();
            s_Engine.vorelPause(1);
        }
    }
    s_App.resignedActive = true;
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
    if (s_App.engineStarted)
        RecreateRenderingSurfaceIfNeeded();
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

const UIApplicationDelegate kDelegate = {
    DidFinishLaunching, DidBecomeActive, WillResignActive, DidReceiveMemoryWarning, WillTerminate,
    DidEnterBackground, WillEnterForeground, HandleTouches, HandleDeviceOrientation, HandleScreenChanged,
    OpenURL,
};
}

void StartVorel()
{
    if (s_App.engineStarted)
    {
        HandleAssertionFailure(kControllerSource, "[VorelAppController startVorel:] called after Vorel has been initialized");
        return;
    }
    s_Engine.startEngineGraphics();
    // The main screen is the only display here.
    const void* const screens[] = { &UIScreen::Main() };
    s_Engine.updateDisplayListCache(screens, 1);
    s_Engine.finishEngineStartup();
    // The game UI's first frame.
    RecreateRenderingSurfaceIfNeeded();
    s_Engine.runPlayerLoopFrame();
    s_App.engineStarted = true;
    CreateDisplayLink();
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
    s_App.resignedActive = true;
    if (s_App.quitHandler)
    {
        s_App.quitHandler();
        return;
    }
    EndApplication(0);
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

bool IsResignedActive()
{
    return s_App.resignedActive;
}

void ResetAppController()
{
    s_App = AppControllerState();
    s_Engine = kEngineCalls;
    ResetAppControllerRendering();
}
