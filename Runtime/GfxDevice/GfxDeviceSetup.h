#pragma once

#include <cstdint>

#include "Runtime/Threads/ThreadUtility.h"

class GfxDevice;

// How device calls reach the real device, fixed for the life of the device.
enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,             // the current device is the real device, called on the main thread
    kGfxThreadingModeNonThreadedClient = 1,  // a client in front of the real device passes calls straight through
    kGfxThreadingModeThreaded = 2,           // the client's command stream is replayed by the render thread
    kGfxThreadingModeClientWorkerJobs = 3,
    kGfxThreadingModeClientWorkerNativeJobs = 4,
};

int32_t GetGfxThreadingMode();
void SetGfxThreadingMode(int32_t mode);
// Modes 2 to 4.
bool IsGfxThreaded();

// The mode the boot switches ask for; first match wins: "force-gfx-direct" 0, "force-gfx-st"
// 1, "force-gfx-mt" 2; else an interactive session runs 0 with "gfx-disable-mt-rendering" or
// one processor and 2 otherwise, and any other session 1. Each switch is a boolean boot key: a
// bare switch or "true", "yes", "1", "on" sets it; "false", "no", "0", "off" do not, and any
// other value does not either, with a warning naming it.
int32_t GetGfxThreadingModeFromBootConfig();
// The same decision from given facts, for callers that already hold them.
int32_t ChooseGfxThreadingMode(bool forceDirect, bool forceSingleThreaded, bool forceMultiThreaded, bool disableMultiThreaded,
    bool interactive, int32_t processorCount);
// Lowers a mode to what the renderer can run: the OpenGL ES renderers always run direct.
int32_t AdjustGfxThreadingModeForRenderer(int32_t mode, int32_t renderer);
// The renderer id of an app-shell rendering API code: 2 → 8, 3 → 11, 4 → 16, others → 4.
int32_t GetRendererForRenderingAPI(int32_t api);

// Back ends register how they are made, per renderer id (8, 11 and 17 the OpenGL ES device, 16
// the Metal device); null unregisters.
typedef GfxDevice* (*GfxBackendFactory)();
void SetGfxBackendFactory(int32_t renderer, GfxBackendFactory factory);
// The factory registered for the renderer, or null.
GfxBackendFactory GetGfxBackendFactory(int32_t renderer);

// The owner thread of the real device; the real device is told when it changes.
bool IsRealGfxDeviceThreadOwner();
void SetRealGfxDeviceThreadOwner(ThreadId thread);

// The back end for the renderer, or null; records the calling thread as its owner.
GfxDevice* CreateRealGfxDevice(int32_t renderer);
// The current device for the present threading mode: the real device in mode 0; otherwise a
// threaded client in front of it, whose render thread runs in modes 2 to 4. Null when the real
// device cannot be made.
GfxDevice* CreateGfxDevice(int32_t renderer, uint32_t flags);
// Adjusts the threading mode for the renderer and creates the device, printing the mode it runs
// in ("GfxDevice: threading mode 0 (direct)", and the mode asked for when the renderer lowered
// it); on failure the mode read before is put back.
GfxDevice* CreateGfxDeviceWithThreadingMode(int32_t renderer, uint32_t flags);
// What the app shell hands the graphics start-up: the entry of its interface table that it calls
// after presenting a frame, which the start-up fills with FinishPresentCallback, and its
// notification that graphics are initialised. Either may be null.
typedef void (*GfxFinishPresentFunc)();
struct GfxShellInterface
{
    GfxFinishPresentFunc* afterPresentEntry = nullptr;
    void (*notifyGfxInited)() = nullptr;
};
void SetGfxShellInterface(const GfxShellInterface& shell);

// Called by the shell after it presented a frame. Nothing while the current device says the
// frame is already presented; otherwise completes the device's pending jobs and starts the next
// frame of its dynamic geometry.
void FinishPresentCallback();

// The engine's graphics start-up for the rendering API the shell chose: picks the mode, runs the
// before-device-creation callbacks, creates
// and publishes the current and real devices, settles the capabilities, fills the shell's
// post-present entry and tells the shell once that graphics are initialised. Null when no device
// could be created; the shell is then told nothing.
GfxDevice* InitializeGfxDevice();
