#pragma once

#include <memory>

struct RenderSurfaceBase;
struct RenderSurfaceMetal;
class MTLCommandBuffer;
class MTLCommandQueue;
class MTLTexture;

// The Metal frame as far as the display code needs it: the queue frames are recorded on, the
// command buffer of the frame being recorded, and the back-buffer surfaces it renders into.

// Where a pass on a surface linked to a display gets the display's drawable texture; the shell
// installs it. Null: linked surfaces keep their proxy texture.
typedef std::shared_ptr<MTLTexture> (*MetalDrawableSource)(void* display);
void SetMetalDrawableSource(MetalDrawableSource source);
// Before a pass renders into colour: a surface linked to a display takes the drawable's texture
// (in place of its resolve texture when it has one) and drops the link, so one frame acquires
// the drawable once. False when the display gave no drawable.
bool AcquireDisplayDrawable(RenderSurfaceMetal& color);

// The queue the engine's frames come from; null: frames record nothing.
void SetMetalFrameQueue(std::shared_ptr<MTLCommandQueue> queue);
// Starts a frame into the display's surfaces: they become the back buffers and a command buffer
// opens.
void BeginMetalFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The command buffer the engine is recording, opening one when a frame needs it and none is open.
std::shared_ptr<MTLCommandBuffer> OpenMetalCommandBuffer();
// Commits the frame's command buffer; none is current afterwards.
void SubmitMetalCommandBuffer();
RenderSurfaceBase* GetMetalBackBufferColor();
RenderSurfaceBase* GetMetalBackBufferDepth();

// The command buffer the engine is recording, or null between frames.
std::shared_ptr<MTLCommandBuffer> VorelCurrentMTLCommandBuffer();
