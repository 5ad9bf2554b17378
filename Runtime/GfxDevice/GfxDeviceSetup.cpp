/*
 * Picks a threading mode, makes the real graphics device through a registered factory and, in the
 * client modes, puts a GfxDeviceClient in front of it. Start-up runs from InitializeGfxDevice
 * through CreateGfxDeviceWithThreadingMode and CreateGfxDevice to CreateRealGfxDevice, and a null
 * device is passed back up the same way. Factories and the shell interface have to be set before
 * InitializeGfxDevice runs, since it reads them on the way. Afterwards the shell drives
 * FinishPresentCallback once a frame is presented.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Misc/Settings/BootConfig.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
int32_t s_GfxThreadingMode = kGfxThreadingModeDirect;
ThreadId s_RealDeviceOwner = GetCurrentThreadID();
GfxBackendFactory s_BackendFactories[32] = {};
GfxShellInterface s_Shell;

bool IsRendererInRange(int32_t renderer)
{
    return renderer >= 0 && renderer < 32;
}

// A value that is neither a true nor a false word leaves the switch unset, with a warning, so
// that a mistyped mode does not pass unnoticed.
bool IsBootSwitchSet(const char* key)
{
    const BootConfigBoolParameter parameter(key, false);
    if (const char* value = parameter.UnacceptedValue())
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__,
            "%s: \"%s\" is neither a true word (1, true, yes, on) nor a false one (0, false, no, off); the switch does not hold", key, value);
    return parameter.Get();
}

const char* GfxThreadingModeName(int32_t mode)
{
    switch (mode)
    {
        case kGfxThreadingModeDirect: return "direct";
        case kGfxThreadingModeNonThreadedClient: return "single-threaded client";
        case kGfxThreadingModeThreaded: return "threaded";
        case kGfxThreadingModeClientWorkerJobs: return "threaded with graphics jobs";
        case kGfxThreadingModeClientWorkerNativeJobs: return "threaded with native graphics jobs";
        default: return "unknown";
    }
}

// The mode a created device runs in, and the one asked for when the renderer lowered it.
void PrintGfxThreadingMode(int32_t mode, int32_t asked, int32_t renderer)
{
    if (mode == asked)
        PrintToConsole("GfxDevice: threading mode %d (%s)\n", mode, GfxThreadingModeName(mode));
    else
        PrintToConsole("GfxDevice: threading mode %d (%s), lowered from %d (%s) for renderer %d\n", mode, GfxThreadingModeName(mode), asked,
            GfxThreadingModeName(asked), renderer);
}
}

int32_t GetGfxThreadingMode()
{
    return s_GfxThreadingMode;
}

void SetGfxThreadingMode(int32_t mode)
{
    s_GfxThreadingMode = mode;
}

bool IsGfxThreaded()
{
    // One unsigned comparison covers both ends: mode 4 gives 2 and passes, while mode 1 gives -1,
    // which wraps to 4294967295 and fails.
    return static_cast<uint32_t>(s_GfxThreadingMode - 2) < 3;
}

// The order of the tests is the precedence. forceMultiThreaded is tested before the session and
// the processor count, so it gives mode 2 even on one processor; disableMultiThreaded counts only
// in an interactive session with no force flag set.
int32_t ChooseGfxThreadingMode(bool forceDirect, bool forceSingleThreaded, bool forceMultiThreaded, bool disableMultiThreaded,
    bool interactive, int32_t processorCount)
{
    if (forceDirect)
        return kGfxThreadingModeDirect;
    if (forceSingleThreaded)
        return kGfxThreadingModeNonThreadedClient;
    if (forceMultiThreaded)
        return kGfxThreadingModeThreaded;
    if (interactive)
        return (disableMultiThreaded || processorCount < 2) ? kGfxThreadingModeDirect : kGfxThreadingModeThreaded;
    return kGfxThreadingModeNonThreadedClient;
}

int32_t GetGfxThreadingModeFromBootConfig()
{
    // All four switches are read before the choice is made, so a mistyped value is warned about
    // even when another switch decides the mode.
    return ChooseGfxThreadingMode(IsBootSwitchSet("force-gfx-direct"), IsBootSwitchSet("force-gfx-st"), IsBootSwitchSet("force-gfx-mt"),
        IsBootSwitchSet("gfx-disable-mt-rendering"), IsInteractiveSession(), GetProcessorCount());
}

int32_t AdjustGfxThreadingModeForRenderer(int32_t mode, int32_t renderer)
{
    if (renderer < 2 || renderer > 23)
        return kGfxThreadingModeDirect;
    // Renderer 22 does not get the job modes, so 3 or 4 becomes 2 there; 8 and 11 go on to the
    // switch below, whose default makes them direct.
    if ((mode == 3 || mode == 4) && (renderer == 8 || renderer == 11 || renderer == 22))
        mode = kGfxThreadingModeThreaded;
    switch (renderer)
    {
        case 2: case 4: case 12: case 13: case 14: case 16: case 18: case 21: case 22: case 23:
            break;
        default:
            return kGfxThreadingModeDirect;
    }
    // Native jobs stay only for 13, 18, 21 and 23: mode 4 with renderer 16 comes out as 3.
    if (mode == 4 && renderer != 13 && renderer != 18 && renderer != 21 && renderer != 23)
        return kGfxThreadingModeClientWorkerJobs;
    return mode;
}

int32_t GetRendererForRenderingAPI(int32_t api)
{
    switch (api)
    {
        case 2: return kGfxRendererOpenGLES20;
        case 3: return kGfxRendererOpenGLES3x;
        case 4: return kGfxRendererMetal;
        // The null renderer has no back end in CreateRealGfxDevice, so an unknown code ends with
        // no device being created.
        default: return kGfxRendererNull;
    }
}

void SetGfxBackendFactory(int32_t renderer, GfxBackendFactory factory)
{
    if (IsRendererInRange(renderer))
        s_BackendFactories[renderer] = factory;
}

GfxBackendFactory GetGfxBackendFactory(int32_t renderer)
{
    return IsRendererInRange(renderer) ? s_BackendFactories[renderer] : nullptr;
}

bool IsRealGfxDeviceThreadOwner()
{
    return GetCurrentThreadID() == s_RealDeviceOwner;
}

void SetRealGfxDeviceThreadOwner(ThreadId thread)
{
    // Stored before the device is told, so IsRealGfxDeviceThreadOwner already answers for the new
    // thread inside OnThreadOwnerChanged.
    s_RealDeviceOwner = thread;
    if (IsRealGfxDevice())
        GetRealGfxDevice().OnThreadOwnerChanged(thread);
}

GfxDevice* CreateRealGfxDevice(int32_t renderer)
{
    SetRealGfxDeviceThreadOwner(GetCurrentThreadID());
    const bool backendRenderer = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x
        || renderer == kGfxRendererOpenGLCore || renderer == kGfxRendererMetal;
    // The renderer test comes first and guards the array index: an id such as 40 is refused before
    // s_BackendFactories is read.
    if (!backendRenderer || s_BackendFactories[renderer] == nullptr)
        return nullptr;
    return s_BackendFactories[renderer]();
}

GfxDevice* CreateGfxDevice(int32_t renderer, uint32_t flags)
{
    (void)flags;
    if (s_GfxThreadingMode == kGfxThreadingModeDirect)
    {
        GfxDevice* real = CreateRealGfxDevice(renderer);
        SetRealGfxDevice(real);
        // CreateRealGfxDevice recorded the owner before this device existed; repeating it after
        // SetRealGfxDevice lets the new device hear of its owner.
        SetRealGfxDeviceThreadOwner(GetCurrentThreadID());
        return real;
    }
    const bool threaded = IsGfxThreaded();
    PrintToConsole("GfxDevice: creating device client; threaded=%d\n", threaded ? 1 : 0);
    GfxDevice* real = CreateRealGfxDevice(renderer);
    // Checked before the client is allocated, so a failure here leaves no client to free and does
    // not reach SetRealGfxDevice.
    if (real == nullptr)
        return nullptr;
    GfxDeviceClient* client = NewObjectWithLabel<GfxDeviceClient>(kMemGfxDevice, threaded);
    SetRealGfxDevice(real);
    client->SetRealDevice(real, true);
    if (real->IsThreadable())
        static_cast<GfxThreadableDevice*>(real)->AfterDeviceCreated(false);
    // The render thread starts last, once the client holds the real device and any
    // AfterDeviceCreated call has run on this thread.
    if (threaded)
        client->GetWorker()->StartThread();
    return client;
}

GfxDevice* CreateGfxDeviceWithThreadingMode(int32_t renderer, uint32_t flags)
{
    const int32_t previous = s_GfxThreadingMode;
    // Set before the call because CreateGfxDevice and IsGfxThreaded read the variable, not a
    // parameter.
    s_GfxThreadingMode = AdjustGfxThreadingModeForRenderer(previous, renderer);
    GfxDevice* device = CreateGfxDevice(renderer, flags);
    if (device == nullptr)
    {
        s_GfxThreadingMode = previous;
        return nullptr;
    }
    PrintGfxThreadingMode(s_GfxThreadingMode, previous, renderer);
    return device;
}

GfxDevice* InitializeGfxDevice()
{
    s_GfxThreadingMode = GetGfxThreadingModeFromBootConfig();
    GetGlobalCallbacks().beforeGfxDeviceCreated.Invoke();
    const int32_t renderer = GetRendererForRenderingAPI(GetShellRenderingAPI());
    GfxDevice* device = CreateGfxDeviceWithThreadingMode(renderer, 0);
    if (device == nullptr)
        return nullptr;
    PublishGfxDevice(device, IsRealGfxDevice() ? &GetRealGfxDevice() : device);
    InitializeGlobalShaderPassContext();
    // With a client the owner is left alone, since in the threaded modes the render thread holds
    // the real device.
    if (s_GfxThreadingMode == kGfxThreadingModeDirect)
        SetRealGfxDeviceThreadOwner(GetCurrentThreadID());
    GraphicsCaps::ApplyMemoryLimits(GetGraphicsCaps());
    // Filled before notifyGfxInited, so the shell has its post-present hook by the time it is
    // told.
    if (s_Shell.afterPresentEntry != nullptr)
        *s_Shell.afterPresentEntry = FinishPresentCallback;
    if (s_Shell.notifyGfxInited != nullptr)
        s_Shell.notifyGfxInited();
    return device;
}

void SetGfxShellInterface(const GfxShellInterface& shell)
{
    s_Shell = shell;
}

void FinishPresentCallback()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (device.IsFramePresented())
        return;
    // Pending jobs are completed before the dynamic vertex buffers move on to their next frame.
    device.SyncPendingGfxJobs();
    device.BeginDynamicVBOFrame(DynamicVBOAdvanceFrame());
    if (AsyncGPUReadbackManager* readbacks = GetAsyncGPUReadbackManager())
        readbacks->Update();
}
