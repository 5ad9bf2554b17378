#pragma once

#include <cstdint>
#include <memory>

class EAGLContext;
struct GLBlitProgram;
struct RenderSurfaceBase;

// The OpenGL ES hooks of the platform layer that the OpenGL ES device calls: the main display's
// context, the blit program kept for presenting, and the frame statistics handed to the app
// controller when a frame is presented. The device's owner thread only.

// The frame statistics the app controller receives with each present.
struct VorelFrameStats
{
    uint64_t displayTiming[8];   // the display's frame-timing record, copied as a block (Metal)
    uint32_t drawCalls;
    uint32_t batches;
    uint64_t triangles;
    uint64_t vertices;
};

// The shell's main display context; without one (no display), InitGLESPlatform makes an
// OpenGL ES 3 context of its own.
void SetMainGLESContext(std::shared_ptr<EAGLContext> context);
std::shared_ptr<EAGLContext> GetMainGLESContext();

// Starts OpenGL ES rendering: takes the main display's context (or makes one without a display),
// makes it current on the calling thread and clears the present blit program record. False when
// no context can be had.
bool InitGLESPlatform();
// Makes the main context current on the calling thread; true.
bool MakeMainGLContextCurrent();
// The blit program kept for presenting, built on first use on the current context (converting
// linear colour to sRGB under the linear colour space when the device writes sRGB); null without
// an OpenGL ES device.
const GLBlitProgram* GetGLESBlitProgram();
// Destroys the blit program kept for presenting, on the current context.
void ReleaseGLESBlitProgram();
// The calling thread's current native GL context, or the no-context marker 0xDEADDEADDEADDEAD.
void* GetCurrentGLContextEntry();

// Whether the engine's OpenGL ES context offers the extension; false without an OpenGL ES device.
bool HasGLESExtension(const char* name);

// The shell's GL state changes, through the OpenGL ES device's state cache so that it stays true;
// straight to GL while no device exists. index 0 draw framebuffer, 1 read framebuffer.
void GLESBindFramebuffer(int32_t index, uint32_t framebuffer);
// The shell made another context current; context is its native handle (GetCurrentGLContextEntry).
void GLESSetCurrentContext(void* context);
// The shell is about to delete the texture: every texture unit holding it lets go.
void GLESUnbindTexture(uint32_t texture);
// Records with the OpenGL ES device that the framebuffer of the current context renders into the
// colour and depth pair, so binding the pair binds it.
void RegisterGLESFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
// The shell's surface record is about to be freed: the OpenGL ES device, if any, lets go of it
// (cached framebuffers and targets) without deleting the shell's GL objects.
void ForgetGLESRenderSurface(RenderSurfaceBase* surface);

// Hands the statistics of the presented frame to the app controller's receiver, if any.
typedef void (*PresentFrameStatsReceiver)(const VorelFrameStats& stats);
void SetPresentFrameStatsReceiver(PresentFrameStatsReceiver receiver);
void NotifyPresentFrameStats(const VorelFrameStats& stats);
