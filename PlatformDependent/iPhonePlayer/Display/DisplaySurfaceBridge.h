#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"

struct RenderSurfaceBase;
class MTLTexture;
struct VorelDisplaySurfaceMTL;

// The engine functions the shell's display code calls: the settings that decide how display
// surfaces are built, the engine render surfaces that wrap a display's GL objects or Metal
// textures, the back-buffer binding, the final blit of an offscreen target onto the screen and
// the clean-up when a screen goes away. Main thread, unless a function says otherwise.

// Width, height, a third value 1, samples and the back-buffer flag (1 for every display surface).
struct DisplaySurfaceDescription
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    int32_t backBuffer;
};

// Settings.
int32_t VorelDisableDepthAndStencilBuffers();
// The current quality level's anti-aliasing, or defaultValue without quality settings; 0..4.
int32_t VorelQualityAntiAliasing(int32_t defaultValue);
int32_t VorelUseSRGBBackbuffer();
// Whether the back buffer is to be sRGB.
bool UseSRGB();
int32_t VorelMetalFramebufferOnly();
int32_t VorelUseWideColor();
// 1 for gamut 0, and for gamut 3 on a P3 screen with the device's wide-colour capability; else 0.
int32_t VorelIsColorGamutSupported(int32_t gamut);

// Engine surfaces. Each takes the existing surface (updated in place) or null (a new one).
// OpenGL ES: over a GL texture (a texture id whose record names it) or a renderbuffer.
RenderSurfaceBase* CreateRenderSurfaceGLES(RenderSurfaceBase* surface, bool colorSurface, uint32_t textureName,
    uint32_t renderbufferName, uint32_t glFormat, const DisplaySurfaceDescription& description);
// Metal: over a texture registered under the surface's texture id.
RenderSurfaceBase* CreateRenderSurfaceMTL(RenderSurfaceBase* surface, bool colorSurface, std::shared_ptr<MTLTexture> texture,
    const DisplaySurfaceDescription& description);
// A colour surface with its resolve texture (may be null) and the display whose drawable replaces
// the texture on first use (null: not linked).
RenderSurfaceBase* CreateColorSurfaceMTL(RenderSurfaceBase* surface, std::shared_ptr<MTLTexture> texture,
    std::shared_ptr<MTLTexture> resolveTexture, const DisplaySurfaceDescription& description, VorelDisplaySurfaceMTL* display);
RenderSurfaceBase* CreateDepthSurfaceMTL(RenderSurfaceBase* surface, std::shared_ptr<MTLTexture> depthTexture,
    std::shared_ptr<MTLTexture> stencilTexture, const DisplaySurfaceDescription& description);
// A surface with a size and no storage; a texture the existing surface had is deleted. Null for
// an API that is neither OpenGL ES nor Metal.
RenderSurfaceBase* CreatePlaceholderRenderSurface(RenderSurfaceBase* surface, bool colorSurface, const DisplaySurfaceDescription& description);
// Deletes the surface's texture on the device and frees the surface; null does nothing.
void DestroyRenderSurface(RenderSurfaceBase* surface);

// Makes the pair the device's current render target (no colour target when color is null).
void SetBackbufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Draws source's colour over the destination pair, through the screen manager's blit source
// texture. Under OpenGL ES a source whose texture id has no record is logged and skipped.
void BlitToSystemBackbuffer(RenderSurfaceBase* source, RenderSurfaceBase* destinationColor, RenderSurfaceBase* destinationDepth);
// A screen went away: every camera rendering into the pair goes back to the device's back buffer.
void ScreenDidDisconnect(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// The present hook: whether a module wants the frame (none here), and letting it take the frame.
int32_t PreparePresentEntry();
void PreparePresentEntry2();
