/*
 * Draws the frame and decides when it is shown. PresentFrame renders the cameras and displays and
 * marks the frame as pending; PresentNow shows it and clears the mark. In after-draw mode the step
 * at the end of the frame shows it, while in before-update mode the step at the start of the next
 * frame does, except that the first frame is also shown right after its drawing. The flags behind
 * this are file-level variables without locking. The effective vertical sync count and frame rate
 * are worked out here too.
 */
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/Display/Displays.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Misc/Splash.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
bool s_PresentRequested = true;   // forces the first frame to be presented right after drawing
bool s_FramePending = true;       // a rendered frame waits to be presented
int32_t s_TargetFrameRate = -1;
DisplayFrameStats s_DisplayFrameStats;

// Slots 229 and 230 must hold functions that take a display index, although the table's type has
// no parameter. An empty slot comes back as null, which the callers test.
DisplayFrameHook GetDisplayFrameHook(int32_t slot)
{
    return reinterpret_cast<DisplayFrameHook>(GetPlayerLoopStepTable().frameHooks[slot - kFrameHookFirstSlot]);
}

void CallScreenManagerPresentHook()
{
    if (ScreenManager* screen = GetScreenManager())
        screen->PresentHook();
}

// Device state after a loss: recovered, or the frame is skipped.
bool EnsureValidDevice(GfxDevice& device)
{
    // A successful recovery is checked again before drawing, since the device may still report an
    // invalid state; only a failed recovery gives the frame up.
    while (!device.IsValidState())
    {
        if (!device.HandleInvalidState())
        {
            LogFormatted(kLogModeLog, 0, __LINE__, "Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return false;
        }
    }
    return true;
}

// The overlay is drawn with sRGB writing off, and the earlier setting is put back for whatever
// follows. The splash comes after the hook, so it lies on top of the GUI.
void RenderDisplayOverlay(GfxDevice& device, int32_t displayIndex)
{
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    if (DisplayFrameHook hook = GetDisplayFrameHook(kFrameHookDisplayOverlay))
        hook(displayIndex);
    Splash::DrawForDisplay();
    device.SetSRGBWrite(sRGBWrite);
}

void FinishDeviceFrame(GfxDevice& device)
{
    device.EndGeometryJobFrame();
    // A device that does not advance keeps its pending jobs and its current dynamic geometry
    // frame; only the geometry job frame has been ended.
    if (!device.ShouldAdvanceFrame())
        return;
    device.SyncPendingGfxJobs();
    device.BeginDynamicVBOFrame(DynamicVBOAdvanceFrame());
}
}

bool IsLinearColorSpaceActive()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->GetActiveColorSpace() == 1;
}

void PresentFrame(bool presentNow)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!EnsureValidDevice(device))
        return;
    device.SetSRGBWrite(IsLinearColorSpaceActive());
    GetRenderManager().RenderCameras();
    // The frame may already be open here, and it must not be begun twice.
    if (!device.IsInsideFrame())
        device.BeginFrame();

    for (int32_t display = 0; display < VorelDisplayCount(); ++display)
    {
        if (!VorelDisplayIsRenderedByEngine(display))
            continue;
        CallScreenManagerPresentHook();
        device.SetActiveDisplay(display);
        GetRenderManager().RenderDisplayCameras(display);
        if (DisplayFrameHook hook = GetDisplayFrameHook(kFrameHookCanvasDisplay))
            hook(display);
        RenderDisplayOverlay(device, display);
    }

    FinishDeviceFrame(device);
    s_FramePending = true;
    if (presentNow)
    {
        // The device frame is closed before it is shown. When presentNow is false,
        // PresentAfterDraw does this later.
        device.EndFrame();
        PresentNow();
    }
    CallScreenManagerPresentHook();
}

void PresentNow()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetInvertProjectionMatrix(false);
    device.PresentFrame();
    s_FramePending = false;
}

// After-draw mode presents each time. Before-update mode presents only while the request flag is
// set, and since any call clears the flag, that happens once until ResetFramePresentationState
// sets it again.
void PresentIfRequested(int32_t presentMode)
{
    if (presentMode == kPresentAfterDraw || (presentMode == kPresentBeforeUpdate && s_PresentRequested))
        PresentNow();
    s_PresentRequested = false;
}

void PresentBeforeUpdate()
{
    if (IsBatchMode() || !IsGfxDevice())
        return;
    // The pending flag starts out true, so in this mode the very first call presents before
    // anything has been drawn.
    if (GetGfxDevice().GetPresentMode() == kPresentBeforeUpdate && s_FramePending)
        PresentNow();
}

void PresentAfterDraw()
{
    if (IsBatchMode() || !IsGraphicsActive() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const GfxPresentMode mode = device.GetPresentMode();
    // Closed in either mode, even when the picture is not shown until the next frame starts.
    if (device.IsInsideFrame())
        device.EndFrame();
    PresentIfRequested(mode);
}

void ResetFrameStatsAfterPresent()
{
    if (IsGfxDevice() && GetGfxDevice().GetPresentMode() == kPresentBeforeUpdate)
        GetGfxDevice().ResetFrameStats();
}

void ResetFrameStatsAtEndOfFrame()
{
    if (IsGfxDevice() && GetGfxDevice().GetPresentMode() == kPresentAfterDraw)
        GetGfxDevice().ResetFrameStats();
}

DisplayFrameStats& GetDisplayFrameStats()
{
    return s_DisplayFrameStats;
}

int32_t GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

void SetTargetFrameRate(int32_t rate)
{
    s_TargetFrameRate = rate;
}

int32_t GetEffectiveVSyncCount()
{
    if (IsBatchMode())
        return 0;
    const QualitySettings* quality = GetQualitySettings();
    return quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
}

// A vSyncCount above 0 overrides the target rate: a 60 Hz screen with a count of 2 gives 30. An
// unknown refresh rate counts as 60. With a count of 0 the target is used, so 5000 becomes 1000
// and 0 becomes -1.
int32_t GetEffectiveTargetFrameRate()
{
    int32_t rate = s_TargetFrameRate;
    const int32_t vSyncCount = GetEffectiveVSyncCount();
    if (vSyncCount > 0)
    {
        const ScreenManager* screen = GetScreenManager();
        int32_t refreshRate = screen != nullptr ? screen->GetCurrentRefreshRate() : 0;
        if (refreshRate <= 0)
            refreshRate = 60;
        rate = refreshRate / vSyncCount;
    }
    rate = std::min(rate, 1000);
    return rate <= 0 ? -1 : rate;
}

bool IsFramePending()
{
    return s_FramePending;
}

void ResetFramePresentationState()
{
    s_PresentRequested = true;
    s_FramePending = true;
}
