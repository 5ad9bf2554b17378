/*
 * Carries the engine through its life for the app shell: start-up, frames, pause and resume,
 * display surfaces and shutdown. The runtime starts first, then PrepareEngineData,
 * StartEngineGraphics and FinishEngineStartup run in that order, since the device needs the
 * initialised engine and the first scene comes last. The shell's callbacks and its rendering API
 * sit in statics, while s_Startup carries the splash, pause-message and shutdown state from one
 * call to the next. PlayerLoopStep drives a frame and may itself end in ShutdownEngine, after
 * which further steps return at once.
 */
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/Display/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/EngineData.h"
#include "PlatformDependent/iPhonePlayer/Input/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/System/Preferences.h"
#include "PlatformDependent/iPhonePlayer/System/iPhoneFolders.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/NativeInputSystem.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/EngineRuntime.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoop/PlayerPause.h"
#include "Runtime/Misc/Settings/BootConfig.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Misc/Splash.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Threads/ThreadUtility.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
struct PlatformStartupState
{
    // Set by FinishEngineStartup and cleared by the first frame that finds the splash finished.
    // Until then frames draw the splash instead of running the player loop.
    bool splashActive;
    LoadSceneOperation* pendingFirstSceneLoad;  // one reference while the splash runs
    // True from a prepare call that arranged the pause message until the next VorelPause, which
    // then does not send it again.
    bool pauseMessagePrepared;
    bool firstInputFrameDone;
    // Once set it stays set, so later frames and shutdown calls return without doing anything.
    bool engineShutDown;
};

PlatformStartupState s_Startup = {};
int32_t s_ShellRenderingAPI = 0;
ShellCallbacks s_Shell = {};

void CallShell(void (*callback)())
{
    if (callback != nullptr)
        callback();
}

GfxDevice* NewHostNullDevice()
{
    return NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice, false);
}

// The OpenGL ES device on the main display's context; where no OpenGL ES context can be had the
// player still runs, drawing nothing, on the null device.
GfxDevice* NewHostGLESDevice(int32_t renderer)
{
    if (GfxDevice* device = CreateGfxDeviceGLES(renderer))
        return device;
    PrintConsoleError("No OpenGL ES device could be created; rendering through the null device\n");
    return NewHostNullDevice();
}

GfxDevice* NewHostMetalDevice()
{
    return CreateGfxDeviceMetal();
}

GfxDevice* NewHostGLES20Device()
{
    return NewHostGLESDevice(kGfxRendererOpenGLES20);
}

GfxDevice* NewHostGLES3xDevice()
{
    return NewHostGLESDevice(kGfxRendererOpenGLES3x);
}

[[noreturn]] void FailStartup(const char* what)
{
    PrintToConsole("   %s\n", what);
    std::exit(1);
}

void WarnUnlessMainThread()
{
    // This only warns; the calling function carries on either way.
    if (!IsMainThread())
        std::printf("Warning: Calling VorelPause functions should be done on the main thread!");
}

void ApplyPlayerSettingsOrientation()
{
    PlayerSettings* settings = GetPlayerSettings();
    ScreenManager* screen = GetScreenManager();
    if (settings == nullptr || screen == nullptr)
        return;
    // The first argument is one bit per orientation, 1, 2, 4 and 8, not the orientation number
    // used by the requests below.
    screen->SetAllowedAutorotation(1, settings->allowedAutorotateToPortrait);
    screen->SetAllowedAutorotation(2, settings->allowedAutorotateToPortraitUpsideDown);
    screen->SetAllowedAutorotation(4, settings->allowedAutorotateToLandscapeLeft);
    screen->SetAllowedAutorotation(8, settings->allowedAutorotateToLandscapeRight);
    // Auto rotation is 4 in the settings but 5 as a request, so that one value is translated. The
    // others go to RequestDefaultOrientation as stored.
    const int32_t kAutoRotationSetting = 4;
    const int32_t kAutoRotationRequest = 5;
    if (settings->defaultScreenOrientation == kAutoRotationSetting)
        screen->RequestOrientation(kAutoRotationRequest);
    else
        screen->RequestDefaultOrientation(settings->defaultScreenOrientation);
}

// While the splash runs, the first scene loads behind it; once the splash has shown its logos
// the scene may activate, and the splash fades out as it does.
void AdvanceFirstSceneLoad()
{
    LoadSceneOperation* operation = s_Startup.pendingFirstSceneLoad;
    if (operation == nullptr || !Splash::IsSplashEnabled() || !Splash::IsFadingOrFinished())
        return;
    // The two branches run on different frames. One lets the scene activate, starts the fade and
    // pauses the splash; a later one, finding the load done, drops the reference and resumes the
    // splash. Frames in between just update the preloading.
    if (operation->IsDone())
    {
        operation->Release();
        s_Startup.pendingFirstSceneLoad = nullptr;
        Splash::SetPaused(false);
    }
    else if (!operation->GetAllowSceneActivation())
    {
        operation->SetAllowSceneActivation(true);
        Splash::BeginFadeOut();
        Splash::SetPaused(true);
    }
    // While the splash is active a frame does not run the player loop, so preloading is updated
    // from here.
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdatePreloading();
}
}

void SetShellCallbacks(const ShellCallbacks& callbacks)
{
    // The whole struct is copied: the caller's may go away, and a second call replaces every
    // member, including with nulls.
    s_Shell = callbacks;
}

const ShellCallbacks& GetShellCallbacks()
{
    return s_Shell;
}

void SetShellRenderingAPI(int32_t api)
{
    s_ShellRenderingAPI = api;
}

int32_t GetShellRenderingAPI()
{
    return s_ShellRenderingAPI;
}

void SetShellGraphicsCallbacks(void (**afterPresentEntry)(), void (*notifyGfxInited)())
{
    GfxShellInterface shell;
    shell.afterPresentEntry = afterPresentEntry;
    shell.notifyGfxInited = notifyGfxInited;
    SetGfxShellInterface(shell);
}

namespace
{
// The engine runtime start around its boot configuration, which loadBootConfig reads from where
// (with the arguments after the program name); what it answers.
bool StartEngineRuntimeReading(int argc, const char* argv[], bool (*loadBootConfig)(const char*, const char* const*, int), const char* where)
{
    NSLog("Built from '%s' branch, Version '%s', Build type '%s', Scripting Backend '%s'",
        EngineBranchString(), EngineVersionString(), "Release", "orvane");
    // The loader gets the arguments without the program name: with argc 3 it receives argv + 1 and
    // a count of 2, with argc 1 a null pointer and 0.
    const char* const* arguments = argc > 1 ? argv + 1 : nullptr;
    const int argumentCount = argc > 1 ? argc - 1 : 0;
    // The configuration and then the command line are set up before the runtime starts. A failed
    // read does not stop the start; it is just reported to the caller.
    const bool read = loadBootConfig(where, arguments, argumentCount);
    SetupCommandLine(argc, argv);
    InitializeEngineRuntime();
    return read;
}
}

void StartEngineRuntime(int argc, const char* argv[])
{
    // The path is used within this one expression, so its characters stay valid even if the
    // function returns a temporary.
    StartEngineRuntimeReading(argc, argv, LoadBootConfigAtStartup, VorelDataFolderPath().c_str());
}

bool StartEngineRuntimeWithBootConfig(int argc, const char* argv[], const char* bootConfigPath)
{
    return StartEngineRuntimeReading(argc, argv, LoadBootConfigFileAtStartup, bootConfigPath);
}

void PrepareEngineData(const char* bundlePath)
{
    // A null path counts as an empty one, because a string must not be built from a null pointer.
    const core::string bundle(bundlePath != nullptr ? bundlePath : "");
    const core::string dataFolder = AppendPath(bundle, "Data");
    const core::string managedFolder = AppendPath(dataFolder, "Managed");
    if (!MonoManager::InitializeScriptingRuntime(managedFolder.c_str(), dataFolder.c_str(), 0, nullptr))
        FailStartup("ORVANE intialization failed");
    MountAssetCatalog();
    if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
        FailStartup("engine intialization failed");
    // Comes after engine initialisation, and does nothing if the player settings or the screen
    // manager are absent.
    ApplyPlayerSettingsOrientation();
}

void StartEngineGraphics()
{
    const std::pair<int32_t, GfxBackendFactory> factories[] = {
        { kGfxRendererOpenGLES20, NewHostGLES20Device },
        { kGfxRendererOpenGLES3x, NewHostGLES3xDevice },
        { kGfxRendererMetal, NewHostMetalDevice },
    };
    for (const auto& [renderer, factory] : factories)
    {
        // A factory registered before this stage is kept, so a caller can put its own device in
        // place of the default one.
        if (GetGfxBackendFactory(renderer) == nullptr)
            SetGfxBackendFactory(renderer, factory);
    }
    // The factories have to be registered by now, as this is where the device is created.
    if (InitializeGfxDevice() == nullptr)
        FailStartup("gfx device intialization failed");
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
    const PlayerSettings* settings = GetPlayerSettings();
    // Missing settings count as support being on, so the sensors stay off only when the settings
    // say so.
    if (settings == nullptr || !settings->disableOldInputManagerSupport)
        StartMotionSensors();
    NativeInputSystem::Initialize();
    InitNativeInput();
    if (Splash::IsSplashEnabled())
        Splash::Start();
}

void PassDisplaysToManagedCode()
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // Without the managed pointer class no array can be built, and managed code is told nothing.
    if (common.intPtr == nullptr)
        return;
    const int32_t count = DisplayCacheCount();
    ScriptingArrayPtr displays = CreateScriptingArray(common.intPtr, sizeof(void*), count);
    if (displays == nullptr)
        return;
    for (int32_t index = 0; index < count; ++index)
    {
        // A missing entry still fills its slot, with null, so array indexes keep matching the
        // cache's.
        const DisplayCacheEntry* entry = DisplayCacheEntryAt(index);
        const void* screen = entry != nullptr ? entry->screen : nullptr;
        *static_cast<const void**>(GetScriptingArrayElementAddress(displays, index, sizeof(void*))) = screen;
    }
    InvokeDisplayRecreateDisplayList(displays);
}

void FinishEngineStartup()
{
    // The displays are handed over before the first scene load is requested, with or without a
    // splash.
    PassDisplaysToManagedCode();
    if (!Splash::IsSplashEnabled())
    {
        // splashActive stays false on this path, so the very first frame runs the player loop.
        PlayerLoadFirstScene(false);
        return;
    }
    s_Startup.splashActive = true;
    s_Startup.pendingFirstSceneLoad = PlayerLoadFirstScene(true);
    // Activation is held back until AdvanceFirstSceneLoad sees that the logos have been shown;
    // otherwise the scene could take over during the splash.
    if (s_Startup.pendingFirstSceneLoad != nullptr)
        s_Startup.pendingFirstSceneLoad->SetAllowSceneActivation(false);
}

void ShutdownEngine()
{
    if (s_Startup.engineShutDown)
        return;
    // Set before the teardown begins, so a call that arrives while it is running returns at once
    // instead of destroying things twice.
    s_Startup.engineShutDown = true;
    if (s_Startup.pendingFirstSceneLoad != nullptr)
    {
        // Still held when the quit comes during the splash; the reference is given up before the
        // player quits.
        s_Startup.pendingFirstSceneLoad->Release();
        s_Startup.pendingFirstSceneLoad = nullptr;
    }
    UnmountAssetCatalog();
    PlayerQuit(true);
    ShutdownNativeInput();
    // The display's surfaces go on the real device, which the render thread may still own and be
    // presenting with.
    const bool takeOver = IsGfxDevice() && !IsRealGfxDeviceThreadOwner();
    // Ownership is taken only if this thread lacks it, and is handed back before DestroyGfxDevice,
    // so the device is destroyed in the ownership state it was found in.
    if (takeOver)
        GetGfxDevice().AcquireThreadOwnership();
    CallShell(s_Shell.destroyDisplaySurfaces);
    if (takeOver)
        GetGfxDevice().ReleaseThreadOwnership();
    DestroyGfxDevice();
    // Left by the quit while the device's render thread could still use them.
    ShutdownJobQueues();
    CleanupEngineRuntime();
}

void RunPlayerLoopFrame()
{
    PlayerLoopStep(false);
}

void PlayerLoopStep(bool batchMode)
{
    if (s_Startup.engineShutDown)
        return;
    // A first scene whose file could not be read leaves nothing to play: rather than draw an
    // empty scene, the engine shuts down and the application ends with status 1.
    if (PlayerFirstSceneUnreadable())
    {
        // The engine is shut down before the shell hears of the failure, since the callback may
        // end the process.
        ShutdownEngine();
        CallShell(s_Shell.failApplication);
        return;
    }
    // Both switches are set anew on each frame, so a batch frame does not leave graphics off for
    // the next normal one.
    SetBatchMode(batchMode);
    SetGraphicsActive(!batchMode);
    // Runs before the splash is tested, because it can pause or resume the splash that this frame
    // is about to draw.
    AdvanceFirstSceneLoad();
    if (!s_Startup.splashActive)
    {
        PlayerLoop();
    }
    else if (Splash::IsSplashFinished())
    {
        // The frame that finds the splash finished already runs the player loop, so no frame goes
        // by without output.
        s_Startup.splashActive = false;
        PlayerLoop();
    }
    else
    {
        Splash::Draw(true);
        // The player loop is skipped on this path, so the splash frame has to be presented
        // explicitly.
        PresentFrame(true);
    }

    const InputManager* input = GetInputManager();
    if (input == nullptr)
        return;
    // Read into a local before the shutdown, so the choice of callback below does not depend on
    // the input manager still existing. If both flags are set, this one wins and the shell quits.
    const bool quit = input->GetQuitRequest();
    if (!quit && !input->GetQuitRequestNextFrame())
        return;
    ShutdownEngine();
    CallShell(quit ? s_Shell.quitApplication : s_Shell.destroyDisplayLink);
}

void NotifyApplicationFocus(int focused)
{
    HandleApplicationFocusChange(focused != 0);
}

void HandleLowMemory()
{
    NotifyLowMemory();
}

void VorelPause(int pause)
{
    WarnUnlessMainThread();
    // A prepared change has already arranged its message as an event; sending it here as well
    // would deliver it twice. The flag serves one call and is then cleared.
    if (!s_Startup.pauseMessagePrepared)
        SendApplicationPauseMessage(pause != 0);
    s_Startup.pauseMessagePrepared = false;
    // The state changes after the message has been sent, so on a pause the receivers hear of it
    // while the player is not yet paused by this call.
    SetPlayerPause(pause != 0 ? kPlayerPausedByApplication : kPlayerRunning, true);
    // Preferences are synced on pause and on resume. The pause matters most, as iOS may end a
    // suspended application without further notice.
    PrefsSync();
}

bool IsEnginePaused()
{
    // Any other pause state answers false, which also makes PrepareEngineResume do nothing.
    return GetPlayerPause() == kPlayerPausedByApplication;
}

void PrepareEnginePause()
{
    WarnUnlessMainThread();
    // Nothing is arranged when the engine is already paused or a resume event is still waiting.
    // The flag is not set then, so VorelPause sends the message itself.
    if (IsEnginePaused() || IsResumeEventPending())
        return;
    s_Startup.pauseMessagePrepared = true;
    RequestPauseEvent();
}

void PrepareEngineResume()
{
    WarnUnlessMainThread();
    // The mirror of the pause case: it needs a paused engine and no pause event still waiting.
    if (!IsEnginePaused() || IsPauseEventPending())
        return;
    s_Startup.pauseMessagePrepared = true;
    RequestResumeEvent();
}

void PollFrameInput()
{
    // Any state but running skips the input, not just the application's own pause.
    if (GetPlayerPause() != kPlayerRunning || !Splash::IsSplashFinished())
        return;
    // The flag is not cleared again, so the reset happens once per process, dropping what the
    // touch tables gathered before the first played frame.
    if (!s_Startup.firstInputFrameDone)
    {
        ResetTouchesForFrame();
        s_Startup.firstInputFrameDone = true;
    }
    PollGyroscope();
    PollAccelerometer();
    CommitTouchFrame();
}

void RunDeferredUIActionsEntry()
{
    RunDeferredUIActions();
}

int32_t FilterRenderingAPIs(int32_t count, int32_t* apis)
{
    if (count <= 0 || apis == nullptr)
        return 0;
    int32_t written = 0;
    if (const BuildSettings* settings = GetBuildSettings())
    {
        // count limits the entries looked at, not those written. With count 2 and the list 16, 5,
        // 11, the 16 is written as 4, the 5 is skipped and the 11 is not reached, so the answer is
        // 1.
        const size_t looked = std::min<size_t>(static_cast<size_t>(count), settings->m_GraphicsAPIs.size());
        for (size_t index = 0; index < looked; ++index)
        {
            const int32_t engineCode = settings->m_GraphicsAPIs[index];
            const int32_t shellCode = engineCode == 8 ? kShellRenderingAPIOpenGLES2
                : engineCode == 11                 ? kShellRenderingAPIOpenGLES3
                : engineCode == 16                 ? kShellRenderingAPIMetal
                                                   : kShellRenderingAPINone;
            if (shellCode != kShellRenderingAPINone)
                apis[written++] = shellCode;
        }
    }
    // There is room for this entry, since count is at least 1 here and nothing has been written.
    if (written == 0)
        apis[written++] = kShellRenderingAPIOpenGLES2;
    return written;
}

float FixedDpiScreenScale(const UIScreen& screen)
{
    const float kNoLimit = -1.0f;
    const int32_t kFixedDpiScaling = 1;
    const PlayerSettings* settings = GetPlayerSettings();
    const ScreenManager* screenManager = GetScreenManager();
    if (settings == nullptr || screenManager == nullptr)
        return kNoLimit;
    // Any other scaling mode, or a density of 0 or less, means no fixed target; this also keeps
    // the target below meaningful.
    if (settings->resolutionScalingMode != kFixedDpiScaling || settings->targetPixelDensity <= 0)
        return kNoLimit;
    const QualitySettings* quality = GetQualitySettings();
    const float factor = quality != nullptr ? quality->GetCurrent().resolutionScalingFixedDPIFactor : 1.0f;
    const float targetDensity = static_cast<float>(settings->targetPixelDensity) * factor;
    const float screenDensity = screenManager->GetDPI();
    // Written as a negation so that a density that is not a number also answers no limit, as do
    // equal densities. The screen is never scaled up to reach the target.
    if (!(screenDensity > targetDensity))
        return kNoLimit;
    // For example, a target density of 326 with factor 0.5 gives 163; on a 326 screen with native
    // scale 2 the result is 163 / 326 x 2 = 1.
    return targetDensity / screenDensity * static_cast<float>(screen.NativeScale());
}

int32_t ResignPauseModeSetting()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->iosAppInBackgroundBehavior : 0;
}

bool AnimateRotationSetting()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->useOSAutorotation;
}

int32_t AccelerometerFrequencySetting()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->accelerometerFrequency : 0;
}

namespace
{
bool DefersSystemGestures(int32_t edgeBit)
{
    const PlayerSettings* settings = GetPlayerSettings();
    // The bits combine: a mode of 5 defers the top (1) and the bottom (4), and leaves left and
    // right alone.
    return settings != nullptr && (settings->deferSystemGesturesMode & edgeBit) != 0;
}
}

bool DeferSystemGesturesTop()
{
    return DefersSystemGestures(1);
}

bool DeferSystemGesturesLeft()
{
    return DefersSystemGestures(2);
}

bool DeferSystemGesturesBottom()
{
    return DefersSystemGestures(4);
}

bool DeferSystemGesturesRight()
{
    return DefersSystemGestures(8);
}

bool HideHomeIndicatorSetting()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->hideHomeButton;
}

int32_t TargetFrameRate()
{
    const int32_t rate = GetTargetFrameRate();
    // Anything below 1, such as 0 or -1, answers 30, so the shell gets a usable positive rate.
    return rate >= 1 ? rate : 30;
}

void InstallNSLogHandler(bool (*hook)(int32_t level, const char* format, va_list arguments))
{
    SetConsoleOutputHook(hook);
}

void UpdateDisplaySurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The size is taken over even without a device or a depth surface; an empty colour surface
    // leaves the previous size in place.
    if (color != nullptr && color->width > 0 && color->height > 0)
        SetRenderingSize(color->width, color->height);
    if (!IsGfxDevice() || color == nullptr || depth == nullptr)
        return;
    // The Metal frame starts on the real device, which a render thread may own meanwhile.
    GfxDevice& device = GetGfxDevice();
    // Tells whether ownership was taken here. If this thread had it already, it keeps it
    // afterwards, as the caller may still rely on it.
    const bool takeOver = !IsRealGfxDeviceThreadOwner();
    if (takeOver)
        device.AcquireThreadOwnership();
    // The back buffer is set before the Metal frame begins on the same pair; with the other
    // rendering APIs this call is enough.
    device.SetBackBufferColorDepthSurface(color, depth);
    if (GetShellRenderingAPI() == kShellRenderingAPIMetal)
        BeginMetalFrame(color, depth);
    if (takeOver)
        device.ReleaseThreadOwnership();
}

void FinishGpuWork()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
}

bool WaitForPresentedFrame(uint32_t milliseconds)
{
    if (!IsGfxDevice() || !GetGfxDevice().IsThreadedClient())
        return true;
    // The cast is valid because IsThreadedClient was checked just above.
    return static_cast<GfxDeviceClient&>(GetGfxDevice()).WaitForPresent(milliseconds);
}
