/*
 * Connects the player loop, the frame hooks and the pause event to the hub's callback lists. The
 * constructor writes plain functions into the global step tables, and each of them fetches the hub
 * again and runs its list. The destructor clears the same slots. Frame start is the special case,
 * since one of its two lists may need the graphics device held around it.
 */
#include "Modules/XR/XRCallbackHub.h"

#include "Modules/XR/StaticServiceHolder.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

namespace
{
enum : uint32_t
{
    kStepXREarlyUpdate = 4,
    kStepXRUpdate = 28,
    kStepXRFixedUpdate = 45,
    kFrameHookFirstSlot = 224,
    kHookFrameStarted = 231,
    kHookFrameComplete = 232,
    kHookFramePostPresent = 233,
};

StaticServiceHolder<XRCallbackHub> s_Hub(kMemVR, -100);

void XREarlyUpdate()
{
    XRCallbackHub& hub = GetXRCallbackHub();
    hub.GetList(XRCallbackHub::kEarlyUpdate).Invoke();
    hub.GetList(XRCallbackHub::kEarlyUpdateSecond).Invoke();
}

void XRUpdate() { GetXRCallbackHub().GetList(XRCallbackHub::kUpdate).Invoke(); }
void XRFixedUpdate() { GetXRCallbackHub().GetList(XRCallbackHub::kFixedUpdate).Invoke(); }
void XRFrameStarted() { GetXRCallbackHub().InvokeFrameStarted(); }
void XRFrameComplete() { GetXRCallbackHub().GetList(XRCallbackHub::kFrameComplete).Invoke(); }
void XRFramePostPresent() { GetXRCallbackHub().GetList(XRCallbackHub::kFramePostPresent).Invoke(); }

void XRPauseChanged(bool paused)
{
    // With no hub there is no pause list to run, so the event is dropped.
    if (XRCallbackHub* hub = s_Hub.TryGet())
        hub->GetPauseList().Invoke(paused);
}

void InstallHooks(bool install)
{
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.nativeSteps[kStepXREarlyUpdate] = install ? XREarlyUpdate : nullptr;
    table.nativeSteps[kStepXRUpdate] = install ? XRUpdate : nullptr;
    table.nativeSteps[kStepXRFixedUpdate] = install ? XRFixedUpdate : nullptr;
    // The hook array starts at slot 224, so 231, 232 and 233 land in entries 7, 8 and 9.
    table.frameHooks[kHookFrameStarted - kFrameHookFirstSlot] = install ? XRFrameStarted : nullptr;
    table.frameHooks[kHookFrameComplete - kFrameHookFirstSlot] = install ? XRFrameComplete : nullptr;
    table.frameHooks[kHookFramePostPresent - kFrameHookFirstSlot] = install ? XRFramePostPresent : nullptr;
}
}

XRCallbackHub::XRCallbackHub()
{
    InstallHooks(true);
    GetGlobalCallbacks().pauseChanged.Register(XRPauseChanged);
}

XRCallbackHub::~XRCallbackHub()
{
    // Both registrations are undone here, since their functions would otherwise still be called
    // after the lists are gone.
    GetGlobalCallbacks().pauseChanged.Unregister(XRPauseChanged);
    InstallHooks(false);
}

// With threaded rendering the callbacks of list 8 run holding the real device.
void XRCallbackHub::InvokeFrameStarted()
{
    CallbackArray<>& onDevice = m_Lists[kFrameStartedOnDevice];
    if (onDevice.GetCount() > 0)
    {
        // Decided once before the callbacks run, so the release matches the acquire even if a
        // callback changes the threading mode.
        const bool threaded = GetGfxThreadingMode() == kGfxThreadingModeThreaded && IsGfxDevice();
        if (threaded)
            GetGfxDevice().AcquireThreadOwnership();
        onDevice.Invoke();
        if (threaded)
            GetGfxDevice().ReleaseThreadOwnership();
    }
    // Runs after the release, so these callbacks do not rely on the ownership taken above.
    m_Lists[kFrameStarted].Invoke();
}

XRCallbackHub& GetXRCallbackHub()
{
    return s_Hub.Get();
}
