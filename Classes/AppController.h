#pragma once

#include <cstdint>
#include <functional>

struct RenderSurfaceBase;
struct UIApplicationDelegate;
class CADisplayLink;
class UIScreen;

// The engine entry points the application controller calls; the default is the engine's own,
// and tests put recording ones in place.
struct ShellEngineCalls
{
    void (*prepareEngineData)(const char* bundlePath);
    void (*setShellRenderingAPI)(int32_t api);
    void (*startEngineGraphics)();
    void (*updateDisplayListCache)(const void* const* screens, int32_t count);
    void (*finishEngineStartup)();
    void (*shutdownEngine)();
    void (*pollFrameInput)();
    void (*runPlayerLoopFrame)();
    void (*runDeferredUIActions)();
    void (*notifyApplicationFocus)(int focused);
    void (*handleLowMemory)();
    void (*vorelPause)(int pause);
    bool (*isEnginePaused)();
    void (*prepareEnginePause)();
    void (*prepareEngineResume)();
    int32_t (*resignPauseModeSetting)();
    int32_t (*targetFrameRate)();
    int32_t (*filterRenderingAPIs)(int32_t count, int32_t* apis);
    bool (*hasOrientationRequest)();
    int32_t (*requestedOrientation)();
    void (*clearOrientationRequest)();
    int32_t (*setScreenOrientationState)(int32_t width, int32_t height, int32_t orientation);
    void (*updateDisplaySurface)(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    void (*stopMotionSensors)();
    void (*setSafeArea)(float x, float y, float width, float height);
    bool (*isAutorotationRequested)();
    bool (*isOrientationEnabled)(int32_t orientation);
    void (*requestedRenderingResolution)(int32_t* width, int32_t* height);
    void (*finishGpuWork)();
    // The settings the display surfaces are built from.
    int32_t (*qualityAntiAliasing)(int32_t defaultValue);
    int32_t (*useSRGBBackbuffer)();
    int32_t (*useWideColor)();
    int32_t (*metalFramebufferOnly)();
    int32_t (*disableDepthAndStencilBuffers)();
    // A display's surface was made again: the engine's cached sizes of that screen are stale.
    void (*invalidateDisplayEntry)(const void* screen);
    // The content scale that holds the screen to the engine's fixed density; -1 for no limit.
    float (*fixedDpiScreenScale)(const UIScreen& screen);
};

const ShellEngineCalls& DefaultShellEngineCalls();
const ShellEngineCalls& GetShellEngineCalls();
void SetShellEngineCalls(const ShellEngineCalls& calls);

// The application delegate: turns the life-cycle events into the engine's start-up stages,
// frames, focus changes, pauses, memory warnings and shutdown. One per process, main thread.
const UIApplicationDelegate& GetAppControllerDelegate();

// The engine's second and third stages, the first frame and the display link, once; a second
// call is reported through the assertion handler and does nothing. Run from the run loop after
// the first activation.
void StartVorel();

// The engine's quit from inside a frame, after it has shut down: no more frames; the quit
// handler runs when one is set, else the application ends with status 0.
void QuitApplication();
void SetQuitHandler(std::function<void()> handler);
// The engine shut down inside a frame because its first scene could not be read: no more
// frames, and the application ends with status 1.
void FailApplication();
// The engine's request to stop the frame clock.
void VorelDestroyDisplayLink();

// Controller state read by the frame clock.
bool IsEngineStarted();
// The game UI is up: frames run from now on.
void SetEngineStarted();
bool IsResignedActive();
CADisplayLink* GetAppControllerDisplayLink();

// Back to a controller that has seen no event, for tests.
void ResetAppController();
