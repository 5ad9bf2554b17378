#pragma once

#include <cstdint>

#include "Runtime/Math/Rect.h"

class Camera;
class RenderTexture;
struct RenderTextureDescriptor;
struct ShaderPassContext;

// Grab passes copy the current render target into a texture that later passes read as a
// property. The textures come from the render-buffer manager and live for one camera: the
// unnamed grab's until the next unnamed grab, each named grab's (one per name, copied once)
// until ReleaseGrabPassTextures. Main thread only.
namespace Tintrix
{
// Description of a grab texture for the current target: the active render texture's size,
// depth, dimension and format, else the camera's pixel rectangle and colour format; never
// multisampled, no depth buffer. outCopyRect is the part of the target to copy.
void MakeGrabTextureDesc(const Camera& camera, RenderTextureDescriptor& outDesc, RectInt& outCopyRect);

// The grab texture for the name, created on the device and, with copy, filled from the current
// target. A named grab already taken for this camera comes back unchanged with outReused set.
// Null when the render-buffer manager gives no texture.
RenderTexture* GrabIntoTemporaryTexture(const Camera& camera, int32_t grabName, bool unnamed, bool copy, bool& outReused);

// Grabs into the texture property grabName (-1: "_GrabTexture") of the context's sheet, with
// its texel size and scale-offset. Nothing while no camera renders.
void ApplyGrabPass(int32_t grabName, ShaderPassContext& context);

// Returns every grab texture to the render-buffer manager; after each camera.
void ReleaseGrabPassTextures();
// Forgets the grab textures without returning them, while every object is destroyed.
void ResetGrabPassTextures();
}
