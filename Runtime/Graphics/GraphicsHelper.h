#pragma once

#include <cstdint>

#include "Runtime/Math/Geometry/Rect.h"

class GfxDevice;
struct ColorRGBAf;
struct DynamicVBOChunkHandle;
struct RenderSurfaceBase;
struct ShaderPassContext;

// Small device services that render loops, image effects and command buffers share. Main
// thread, on the current device.
namespace GraphicsHelper
{
// Clears the current render target's viewport: by the device when it covers the whole target
// (or, where device clears keep to the scissor, under a scissor over the viewport), else by
// drawing with the built-in clear shader. clearFlags: GfxClearFlags.
void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil, ShaderPassContext& context);
// Draws a quad over the viewport with pass (clearFlags & 7) of "Internal-Clear.shader"; nothing
// without that shader or when its active sub-shader does not have 8 passes. The device's
// matrices and wireframe state are as before afterwards.
void ClearWithShader(uint32_t clearFlags, const ColorRGBAf& color, ShaderPassContext& context);
// Whether the viewport starts at (0, 0) and has the active target's size at its mip level.
bool IsViewportFullTarget(GfxDevice& device);
// Binds up to 8 colour surfaces and a depth surface (may be null); each surface's pending load
// and store actions move into the set-up and are reset to 0 on the surface.
void SetRenderTargets(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int32_t mipLevel,
    int32_t cubeFace, int32_t depthSlice, uint32_t flags);
// A unit quad at z 0.1 whose texture coordinates span the source rectangle (v upside down when
// flip), in a chunk of the device's dynamic geometry; false when no chunk can be had.
bool FillBlitQuad(GfxDevice& device, bool flip, const Rectf& source, DynamicVBOChunkHandle& chunk);
// Draws a chunk FillBlitQuad filled with the declaration for the pass's channel mask.
void DrawBlitQuad(GfxDevice& device, uint32_t channels, const DynamicVBOChunkHandle& chunk);
}
