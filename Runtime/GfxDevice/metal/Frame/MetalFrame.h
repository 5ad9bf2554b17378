#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

struct RenderSurfaceBase;
struct RenderSurfaceMetal;
class MTLCommandBuffer;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;

// The Metal frame as far as the display code needs it: the queue frames are recorded on, the
// command buffer of the frame being recorded, and the back-buffer surfaces it renders into.

// The frame being recorded (incremented when a frame begins) and the newest frame whose command
// buffer the GPU has completed. GPU objects stamp themselves with the frame of their last use
// and are reused once that frame is below the completed one.
extern std::atomic<uint32_t> MetalFrameIndex;
extern std::atomic<uint32_t> MetalCompletedFrameIndex;

// The Metal device the engine renders with (taken from the shell at device creation), or null.
MTLDevice* GetMetalDevice();
void SetMetalDevice(MTLDevice* device);

class MTLBundle;

// What the Metal device asks of the app shell; the shell installs them at launch. A missing call
// answers null or does nothing.
struct MetalShellCalls
{
    MTLBundle* (*getMetalBundle)() = nullptr;           // the loaded framework, null without Metal
    void (*initMainDisplayRendering)() = nullptr;       // makes the main display's Metal surface
    MTLDevice* (*getMetalDevice)() = nullptr;
    void (*addMetalShims)(MTLDevice* device) = nullptr;
    RenderSurfaceBase* (*getMainSurfaceColorBuffer)() = nullptr;
    RenderSurfaceBase* (*getMainSurfaceDepthBuffer)() = nullptr;
    void (*endFrameRendering)() = nullptr;              // commits the displays' own presents
    void (*startFrameRendering)() = nullptr;            // displays wait for their next drawable
    bool (*useSRGB)() = nullptr;                        // the shell asked for an sRGB back buffer
    void (*setMainSurfaceTargets)() = nullptr;          // the main display's surfaces become the targets
};
void SetMetalShellCalls(const MetalShellCalls& calls);
const MetalShellCalls& GetMetalShellCalls();

// Where a pass on a surface linked to a display gets the display's drawable texture; the shell
// installs it. Null: linked surfaces keep their proxy texture.
typedef std::shared_ptr<MTLTexture> (*MetalDrawableSource)(void* display);
void SetMetalDrawableSource(MetalDrawableSource source);
// Before a pass renders into colour: a surface linked to a display takes the drawable's texture
// (in place of its resolve texture when it has one) and drops the link, so one frame acquires
// the drawable once. False when the display gave no drawable.
bool AcquireDisplayDrawable(RenderSurfaceMetal& color);

// The main display surface's queue, which the engine's frames come from; null forgets the open
// command buffers without committing them.
void SetMetalFrameQueue(std::shared_ptr<MTLCommandQueue> queue);
// Starts a frame into the display's surfaces: advances MetalFrameIndex, opens a command buffer
// and, with a Metal device, makes the surfaces the back buffer and binds it (cleared on load).
void BeginMetalFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The command buffer the engine is recording, opening one when a frame needs it and none is open.
std::shared_ptr<MTLCommandBuffer> OpenMetalCommandBuffer();
// Commits the frame's command buffer without waiting; none is current afterwards.
void SubmitMetalCommandBuffer();
// The two records that stand for the current frame's drawable and its depth.
RenderSurfaceMetal* GetMetalBackBufferColor();
RenderSurfaceMetal* GetMetalBackBufferDepth();

// The command buffer the engine is recording (autoreleased), or null between frames.
std::shared_ptr<MTLCommandBuffer> VorelCurrentMTLCommandBuffer();
