/*
 * Holds the screen state in g_Screen, written both by the shell's free functions and by the
 * engine's requests through ScreenManagerIPhone. The engine's size and orientation requests are
 * only recorded here; SetScreenSizeAndOrientation later merges the requested size with the system
 * size into the current size, which GetWidth, GetHeight and GetCurrentResolution report. Since the
 * state is one unguarded global, all of this belongs on one thread.
 */
#include "PlatformDependent/iPhonePlayer/Display/ScreenManagerIPhone.h"

#include <utility>

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
struct ScreenState
{
    int32_t systemWidth = 0;
    int32_t systemHeight = 0;
    int32_t orientation = 0;
    int32_t currentWidth = 0;
    int32_t currentHeight = 0;
    Rectf safeArea { 0.0f, 0.0f, 0.0f, 0.0f };
    int32_t requestedWidth = 0;  // 0 or less: no request
    int32_t requestedHeight = 0;
    int32_t requestedOrientation = 0;
    bool hasRequestedOrientation = false;
    bool autorotation = false;  // requested orientation 5
};

// Shared by every ScreenManagerIPhone instance, so the class itself adds no screen state of its
// own.
ScreenState g_Screen;

const int32_t kRefreshRate = 60;
const int32_t kIdleTimerSleepSeconds = 15;
const int32_t kNeverSleep = -1;
const int32_t kAutorotationOrientation = 5;

bool IsPortrait(int32_t orientation)
{
    return orientation == 1 || orientation == 2;
}

bool IsLandscape(int32_t orientation)
{
    return orientation == 3 || orientation == 4;
}

// Swaps the requested width and height when their shape disagrees with the orientation.
void FitRequestedSizeToOrientation(int32_t orientation)
{
    const int32_t width = g_Screen.requestedWidth;
    const int32_t height = g_Screen.requestedHeight;
    if (width <= 0 || height <= 0)
        return;
    // A square size matches neither test and stays as it is, as does any size under orientation 0
    // or 5. For example, 720 by 1280 under orientation 3 becomes 1280 by 720.
    if ((IsPortrait(orientation) && height < width) || (IsLandscape(orientation) && width < height))
        std::swap(g_Screen.requestedWidth, g_Screen.requestedHeight);
}
}

int32_t SetScreenSizeAndOrientation(int32_t systemWidth, int32_t systemHeight, int32_t orientation)
{
    g_Screen.systemWidth = systemWidth;
    g_Screen.systemHeight = systemHeight;
    g_Screen.orientation = orientation;
    // The system size and the unknown orientation are already stored at this point, but the
    // current size keeps its former value.
    if (orientation == 0)
        return 0;
    // The size wins over the reported orientation: 1920 by 1080 with orientation 1 becomes 3, and
    // with 2 becomes 4. The reverse case crosses over, 3 to 2 and 4 to 1. A square size changes
    // nothing.
    if (systemHeight < systemWidth && IsPortrait(orientation))
        orientation = orientation == 1 ? 3 : 4;
    else if (systemWidth < systemHeight && IsLandscape(orientation))
        orientation = orientation == 3 ? 2 : 1;
    g_Screen.orientation = orientation;
    // Must run before the current size is taken, so that the swapped request is used. With a 1920
    // by 1080 system, orientation 3 and a request of 720 by 1280, the current size ends as 1280 by
    // 720.
    FitRequestedSizeToOrientation(orientation);
    g_Screen.currentWidth = g_Screen.requestedWidth > 0 ? g_Screen.requestedWidth : systemWidth;
    g_Screen.currentHeight = g_Screen.requestedHeight > 0 ? g_Screen.requestedHeight : systemHeight;
    return orientation;
}

void StoreSafeArea(float x, float y, float width, float height)
{
    g_Screen.safeArea = Rectf(x, y, width, height);
}

void SetRenderingSize(int32_t width, int32_t height)
{
    // This holds until the next SetScreenSizeAndOrientation with a known orientation, which works
    // the current size out again.
    g_Screen.currentWidth = width;
    g_Screen.currentHeight = height;
}

int32_t CurrentRequestedOrientation()
{
    return g_Screen.hasRequestedOrientation ? g_Screen.requestedOrientation : g_Screen.orientation;
}

bool HasOrientationRequest()
{
    return g_Screen.hasRequestedOrientation;
}

void ClearOrientationRequest()
{
    // The autorotation flag is left alone, so a request for 5 still counts in
    // IsAutorotationRequested after it is cleared.
    g_Screen.hasRequestedOrientation = false;
    g_Screen.requestedOrientation = 0;
}

bool IsAutorotationRequested()
{
    return g_Screen.autorotation;
}

bool IsOrientationEnabled(int32_t orientation)
{
    const ScreenManager* screen = GetScreenManager();
    if (screen == nullptr || orientation < 1 || orientation > 4)
        return false;
    // Orientation 3 tests bit 2, value 4, so a mask of 12 allows 3 and 4 only. The range check
    // above keeps the shift between 0 and 3.
    return (screen->GetAllowedAutorotation() & (1 << (orientation - 1))) != 0;
}

// Both pointers are written without a check and must be valid. Each side is chosen on its own, so
// a request of 800 by 0 gives 800 and the current height.
void RequestedRenderingResolution(int32_t* width, int32_t* height)
{
    *width = g_Screen.requestedWidth > 0 ? g_Screen.requestedWidth : g_Screen.currentWidth;
    *height = g_Screen.requestedHeight > 0 ? g_Screen.requestedHeight : g_Screen.currentHeight;
}

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreenMode, refreshRate);
    g_Screen.requestedWidth = width;
    g_Screen.requestedHeight = height;
    // A pending orientation request takes precedence over the present orientation, so the size
    // already suits the turn to come.
    FitRequestedSizeToOrientation(CurrentRequestedOrientation());
}

bool ScreenManagerIPhone::SetResolutionImmediate(int32_t, int32_t, int32_t, int32_t)
{
    // Nothing is resized here; the request was stored by RequestResolution.
    return true;
}

ScreenResolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return ScreenResolution { g_Screen.currentWidth, g_Screen.currentHeight, kRefreshRate };
}

int32_t ScreenManagerIPhone::GetIdleTimerSetting() const
{
    return IsIdleTimerEnabled() ? kIdleTimerSleepSeconds : kNeverSleep;
}

void ScreenManagerIPhone::SetIdleTimerSetting(int32_t setting)
{
    // The number of seconds itself is not kept: whether 5 or 30 is passed, an enabled timer reads
    // back as 15.
    SetIdleTimerEnabled(setting != kNeverSleep);
}

int32_t ScreenManagerIPhone::GetWidth() const
{
    return g_Screen.currentWidth;
}

int32_t ScreenManagerIPhone::GetHeight() const
{
    return g_Screen.currentHeight;
}

Rectf ScreenManagerIPhone::GetSafeArea() const
{
    return g_Screen.safeArea;
}

float ScreenManagerIPhone::GetDPI() const
{
    return GetScreenDpi();
}

void ScreenManagerIPhone::RequestOrientation(int32_t orientation)
{
    ScreenManager::RequestOrientation(orientation);
    g_Screen.requestedOrientation = orientation;
    g_Screen.hasRequestedOrientation = true;
    // Set anew by each request, so asking for a fixed orientation such as 3 ends autorotation.
    g_Screen.autorotation = orientation == kAutorotationOrientation;
    FitRequestedSizeToOrientation(orientation);
}

int32_t ScreenManagerIPhone::GetScreenOrientation() const
{
    return g_Screen.orientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    // Only a console message is printed; g_Screen.orientation keeps its value.
    PrintToConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}
