#pragma once

#include <cstdint>

#include "Runtime/Graphics/ScreenManager.h"

// The screen state the shell reports, process-wide, main thread only. Orientations: 0 unknown,
// 1 and 2 portrait, 3 and 4 landscape.

// Stores the system size and orientation. Orientation 0 stops there and answers 0. A
// landscape-shaped size turns portrait orientation 1 or 2 into 3 or 4, a portrait-shaped size
// turns 3 or 4 into 2 or 1. The requested size is then fitted to the orientation, and the current
// size becomes the requested width and height where they are positive, else the system size.
// Answers the stored orientation.
int32_t SetScreenSizeAndOrientation(int32_t systemWidth, int32_t systemHeight, int32_t orientation);
void StoreSafeArea(float x, float y, float width, float height);
// The size the engine renders at and sees as the screen size.
void SetRenderingSize(int32_t width, int32_t height);
// The requested orientation when one was set, else the screen orientation.
int32_t CurrentRequestedOrientation();
// An orientation request the shell has not applied yet; clearing it sets the request to 0.
bool HasOrientationRequest();
void ClearOrientationRequest();
// The last orientation request was 5: the interface follows the device where allowed.
bool IsAutorotationRequested();
// Whether auto-rotation may turn to orientation 1-4 (bit o - 1 of the allowed mask); false
// without a screen manager.
bool IsOrientationEnabled(int32_t orientation);
// The requested rendering size, each side the current one where it is 0 or less.
void RequestedRenderingResolution(int32_t* width, int32_t* height);

// The iOS screen manager: sizes, safe area and orientation from the shell's screen state.
class ScreenManagerIPhone : public ScreenManager
{
public:
    ScreenManagerIPhone() = default;
    ~ScreenManagerIPhone() override = default;

    // Also makes the request the shell's, fitted to the requested orientation.
    void RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate) override;
    // The shell applies the requested size itself.
    bool SetResolutionImmediate(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate) override;
    // The current size at 60 Hz.
    ScreenResolution GetCurrentResolution() const override;
    // The system idle timer: 15 while it may dim the screen, -1 (never sleep) while it is off.
    int32_t GetIdleTimerSetting() const override;
    // -1 turns the system idle timer off; any other value turns it on.
    void SetIdleTimerSetting(int32_t setting) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    Rectf GetSafeArea() const override;
    // The density of the device's screen from the device table; 0 for an unknown device.
    float GetDPI() const override;
    // Also hands the request to the shell; 5 turns auto-rotation on.
    void RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override;
    // Refused: the orientation follows the device.
    void SetScreenOrientation(int32_t orientation) override;
};
