#pragma once

#include <cstdarg>
#include <cstdint>

// Plain entry points of the engine that the app shell calls, all on the main thread.

// What the engine calls back in the shell; handed over before the first frame. Null members are
// skipped.
struct ShellCallbacks
{
    void (*quitApplication)();          // the engine quit inside a frame and has been shut down
    void (*destroyDisplayLink)();       // the engine shut down on its second quit flag alone
    void (*destroyDisplaySurfaces)();   // shutdown: the displays' engine surfaces go before the device
    int32_t (*contentOrientation)();    // the main view's interface orientation 1-4; 1 when null
    bool (*gyroscopeUpdatesEnabled)();  // the shell's gyroscope feature flag; off when null
    void (*failApplication)();          // the first scene was unreadable and the engine shut down
};
void SetShellCallbacks(const ShellCallbacks& callbacks);
const ShellCallbacks& GetShellCallbacks();

// Engine runtime start, before the application delegate exists: the build line, the boot
// configuration, the command line, then the engine runtime itself.
void StartEngineRuntime(int argc, const char* argv[]);
// The same with the boot configuration read from bootConfigPath rather than the bundle's Data
// folder (a tool that writes that folder reads its source's); true when the file was read, else
// the warning is logged and the command line alone counts.
bool StartEngineRuntimeWithBootConfig(int argc, const char* argv[], const char* bootConfigPath);

// The rendering API the shell chose at launch (0 none, 2 and 3 OpenGL ES, 4 Metal); the graphics
// stage creates its device for it.
void SetShellRenderingAPI(int32_t api);
int32_t GetShellRenderingAPI();
// What the shell hands the graphics start-up: the entry of its interface table that it calls after
// presenting a frame (the engine fills it) and its notification that graphics are initialised,
// which the engine calls once when its device exists. Either may be null.
void SetShellGraphicsCallbacks(void (**afterPresentEntry)(), void (*notifyGfxInited)());

// The three start-up stages. A failing stage prints why and ends the process with status 1.
void PrepareEngineData(const char* bundlePath);
void StartEngineGraphics();
void FinishEngineStartup();
// The display list cache's screens to managed code, as native pointers.
void PassDisplaysToManagedCode();
// Forced quit and the engine's whole shutdown, once: the asset catalog is unmounted, the player
// quits, the display surfaces go, then the graphics device, then the engine runtime.
void ShutdownEngine();

void RunPlayerLoopFrame();
// One frame: the player loop, or the splash screen while the first scene loads behind it; then
// a quit requested during the frame shuts the engine down and the shell either quits (first
// flag) or stops its frame clock (second flag alone).
void PlayerLoopStep(bool batchMode);

void NotifyApplicationFocus(int focused);
void HandleLowMemory();
// 1 pauses, 0 resumes; sends "OnApplicationPause" unless a prepare call arranged it already.
void VorelPause(int pause);
bool IsEnginePaused();
// Arranges "OnApplicationPause" true (or false) for the next frame.
void PrepareEnginePause();
void PrepareEngineResume();

// Once per frame before the player loop: unless the engine is paused or the splash screen still
// runs, the touch tables are reset on the first such frame, then the gyroscope and the
// accelerometer are read and the frame's touches committed.
void PollFrameInput();
// UI work the engine queued for the shell's repaint.
void RunDeferredUIActionsEntry();

struct RenderSurfaceBase;
// After every re-creation of the main display surface: the colour surface's size becomes the
// engine's screen size, and the pair the device's back buffer when a device exists.
void UpdateDisplaySurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The graphics device finishes the work recorded so far; nothing without a device.
void FinishGpuWork();
// Waits, at most milliseconds, until the frame the engine presented last is on the screen: a
// render thread presents it after the main thread has moved on. True when it is, at once without
// a render thread or a device.
bool WaitForPresentedFrame(uint32_t milliseconds);

// Rendering API codes of the shell.
enum ShellRenderingAPI : int32_t
{
    kShellRenderingAPINone = 0,
    kShellRenderingAPIOpenGLES2 = 2,
    kShellRenderingAPIOpenGLES3 = 3,
    kShellRenderingAPIMetal = 4,
};
// The build settings' graphics APIs, the first min(count, list length) of them, mapped to the
// shell's codes (engine 8, 11, 16 to 2, 3, 4; others skipped) into apis; OpenGL ES 2 alone when
// nothing maps. Answers the count written, at least 1 (0 only when count is 0 or apis null).
int32_t FilterRenderingAPIs(int32_t count, int32_t* apis);

class UIScreen;
// The content scale that holds the screen to the player settings' fixed density: with
// resolutionScalingMode 1 and targetPixelDensity above 0, the target is that density times the
// current quality level's resolutionScalingFixedDPIFactor (1 without quality settings), and a
// screen denser than the target answers target / screen density x its native scale. Otherwise -1,
// no limit, also without player settings or a screen manager.
float FixedDpiScreenScale(const UIScreen& screen);

// The player settings the shell applies, read at each call; false or 0 without settings.
// "iosAppInBackgroundBehavior".
int32_t ResignPauseModeSetting();
// "useOSAutorotation": whether interface rotations animate.
bool AnimateRotationSetting();
// "accelerometerFrequency", per second.
int32_t AccelerometerFrequencySetting();
// Bits 1, 2, 4 and 8 of "deferSystemGesturesMode": the edges whose system gestures wait.
bool DeferSystemGesturesTop();
bool DeferSystemGesturesLeft();
bool DeferSystemGesturesBottom();
bool DeferSystemGesturesRight();
// "hideHomeButton": the home indicator hides itself.
bool HideHomeIndicatorSetting();
// The engine's target frame rate when it is at least 1, else 30.
int32_t TargetFrameRate();

// The engine's console output goes through hook first (the shell's route to the system log).
void InstallNSLogHandler(bool (*hook)(int32_t level, const char* format, va_list arguments));
