#pragma once

#include <cstdint>

// What the graphics back ends record about the frames they present; the app shell reads it
// after each frame.
struct DisplayFrameStats
{
    uint64_t presentedFrameCount = 0;
    double lastPresentTime = 0.0;
};

// Frame hooks that take a display index (slots 229 and 230 of the step table).
typedef void (*DisplayFrameHook)(int32_t displayIndex);

enum
{
    kFrameHookFirstSlot = 224,
    kFrameHookCanvasDisplay = 229,     // once per rendered display
    kFrameHookDisplayOverlay = 230,    // in the per-display overlay pass: the GUI repaint
    kFrameHookCleanupCachedData = 237, // once per frame, after unused render buffers are released
};

// The once-per-frame clean-up hook: (0, whether any temporary render buffer was released).
typedef void (*CleanupCachedDataHook)(int32_t mode, bool releasedBuffers);

// Renders every camera and every display of the frame; with presentNow the frame is shown at
// once. A lost device that cannot recover skips the frame with a log line.
void PresentFrame(bool presentNow);
// The present-after-draw decision for the device's present mode.
void PresentIfRequested(int32_t presentMode);
// Shows the rendered frame on every display.
void PresentNow();

// The present steps of the player loop.
void PresentBeforeUpdate();
void PresentAfterDraw();
// Frame statistics are reset after the present in mode 0 and at the profiler's end of frame in
// mode 1.
void ResetFrameStatsAfterPresent();
void ResetFrameStatsAtEndOfFrame();

DisplayFrameStats& GetDisplayFrameStats();
int32_t GetTargetFrameRate();
// The application's target frame rate; -1 leaves the rate to the platform.
void SetTargetFrameRate(int32_t rate);
// 0 in batch mode or without quality settings; otherwise the current level's vSyncCount.
int32_t GetEffectiveVSyncCount();
// The screen's refresh rate over the vSyncCount when it is above 0, else the target frame rate;
// capped at 1000, and -1 for a rate of 0 or less.
int32_t GetEffectiveTargetFrameRate();

// True when the player settings ask for linear colour space.
bool IsLinearColorSpaceActive();

bool IsFramePending();
// Back to the start-of-process state: both the present-requested and frame-pending flags set.
void ResetFramePresentationState();
