#pragma once

#include <memory>

#include "PlatformDependent/iPhonePlayer/Display/DisplaySurface.h"

class MTLDevice;
class MTLTexture;

// The Metal side of the display surfaces: the layer's settings, the proxy textures that stand in
// for the drawable until the engine first draws to the screen in a frame, the offscreen and
// multisampled targets, depth and stencil textures, and each frame's start, present and end.
// Main thread only, except VorelNextDrawable.

// Gives a device without supportsTextureSampleCount: one that answers yes for 1 and 4 only.
void VorelAddMetalShims(MTLDevice* device);
// Multisampling is always available under Metal.
void InitRenderingMTL();
// Gives the engine's Metal device the shell calls it makes (framework, device, main surface,
// frame start and end).
void InstallMetalShellCalls();

// Each creation first destroys what it replaces; DestroySystemBuffersMTL keeps the layer's
// settings and proxies.
void CreateSystemBuffersMTL(VorelDisplaySurfaceMTL* surface);
void DestroySystemBuffersMTL(VorelDisplaySurfaceMTL* surface);
void CreateRenderingBuffersMTL(VorelDisplaySurfaceMTL* surface);
void DestroyRenderingBuffersMTL(VorelDisplaySurfaceMTL* surface);
void CreateDepthBufferMTL(VorelDisplaySurfaceMTL* surface);
void DestroyDepthBufferMTL(VorelDisplaySurfaceMTL* surface);
void CreateEngineSurfacesMTL(VorelDisplaySurfaceMTL* surface);
void DestroyEngineSurfacesMTL(VorelDisplaySurfaceMTL* surface);

void StartFrameRenderingMTL(VorelDisplaySurfaceMTL* surface);
// Commits a non-main display's present; forgets the frame's drawable.
void EndFrameRenderingMTL(VorelDisplaySurfaceMTL* surface);
void PreparePresentMTL(VorelDisplaySurfaceMTL* surface);
// The main display: the drawable's present goes on the engine's current command buffer.
void PresentMTL(VorelDisplaySurfaceMTL* surface);
// Any other display: the present goes on a command buffer of its own, committed at frame end.
void PresentExtraDisplayMTL(VorelDisplaySurfaceMTL* surface);

// The frame's drawable texture, acquired from the layer on first use; null without a surface or
// when the layer has no drawable. Runs on the thread that sets up render passes.
std::shared_ptr<MTLTexture> VorelNextDrawable(VorelDisplaySurfaceMTL* surface);
