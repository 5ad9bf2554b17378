#pragma once

#include <cstdint>
#include <memory>

class EAGLContext;
class MTLDevice;
struct VorelFrameStats;
struct RenderSurfaceBase;
class MTLBundle;
class MTLCommandQueue;

// The rendering half of the application controller: the rendering API chosen at launch and the
// display link that runs one frame per tick. Main thread only.

// What the rendering-API choice tries; the controller's default loads the platform's Metal
// framework, looks the system default Metal device up by name in the running program, and makes
// real OpenGL ES contexts.
struct RenderingAPIProbes
{
    bool (*loadMetalBundle)();        // false when the framework bundle does not exist
    void (*unloadMetalBundle)();
    bool (*createMetalDevice)();      // the system default device; false when there is none
    bool (*createGLESContext)(int32_t api);  // a context of API 2 or 3; false when none can be made
};

const RenderingAPIProbes& DefaultRenderingAPIProbes();
void SetRenderingAPIProbes(const RenderingAPIProbes& probes);

// Tries the engine's allowed APIs in order (at most 3) and keeps the first that works: 4 Metal,
// 3 or 2 OpenGL ES; 0 when none does. A second call is reported through the assertion handler.
void SelectRenderingAPI();
// The chosen code; before the choice it is reported and answers 0.
int32_t RenderingAPI();
int32_t VorelSelectedRenderingAPI();
// The engine's notification that its graphics device exists: the controller's graphics-ready
// step marks graphics as initialised. The engine calls it once per device.
void VorelNotifyGfxInited();
bool IsGfxInited();
// The shell's interface-table entry for what runs after it presents a frame; the engine fills it
// during its graphics start-up. Null until then.
void (**ShellAfterPresentEntry())();

// The OpenGL ES context made by the choice, or null.
std::shared_ptr<EAGLContext> VorelGetMainEAGLContext();
// The main display connection makes its surface record (and, under OpenGL ES, its own context in
// the launch context's sharegroup); under OpenGL ES that context becomes the one the engine's
// device renders in, so the display's framebuffers are the device's.
void VorelInitMainDisplayRendering();

// Creates the display link at the engine's frame rate and adds it to the run loop.
void CreateDisplayLink();
void DestroyDisplayLink();
// Rate n (0 or less: the engine's target): the link asks for min(n, screen maximum); touches are
// to be taken after each frame when n reaches the maximum on more than one processor.
void CallbackFramerateChange(int32_t framesPerSecond);
bool ProcessesTouchesEachFrame();

// One frame: orientation request, main surface check, deferred UI actions, then the engine's
// frame unless the engine is paused.
void Repaint();
// After a repainted frame at the screen's full rate: touches that arrived during the frame reach
// the views before the next tick instead of after it.
void ProcessTouchEvents();

// The engine's frame: input poll, then the player loop.
void RunEngineFrame();
// While set, frames render without being presented.
void SetSuppressPresent(bool suppress);
bool IsPresentSuppressed();
// The engine's present of a frame: unless presents are suppressed or the application resigned,
// every display presents (OpenGL ES), or the main one and then the others' drawables (Metal).
void VorelNotifyPresent(const VorelFrameStats& stats);
// The Metal device chosen at launch, or null.
MTLDevice* VorelGetMetalDevice();
// The Metal framework loaded at launch, or null when Metal is not used.
MTLBundle* VorelGetMetalBundle();
// The main display's Metal surface: its frame command queue and the engine's colour and depth
// surfaces; null before the surface exists or without Metal.
std::shared_ptr<MTLCommandQueue> VorelGetMainSurfaceMTLObject3();
RenderSurfaceBase* VorelGetMainSurfaceColorBuffer();
RenderSurfaceBase* VorelGetMainSurfaceDepthBuffer();
// Binds the main display's Metal surfaces as the device's targets, before the screen is read.
void VorelSetMainSurfaceTargets();
// Every display commits the present it recorded on its own command buffer and forgets its drawable.
void VorelEndFrameRendering();

void ResetAppControllerRendering();
