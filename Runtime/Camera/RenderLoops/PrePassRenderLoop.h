#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/Settings/RenderSettingsSnapshot.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/AABB.h"

class Camera;
class RenderTexture;
struct CullResults;
struct ShaderPassContext;

// The light pre-pass path of one camera render, all on the main thread: a base pass writes
// normals into "Deferred NormalsSpec" and marks stencil, every light adds into the light buffer,
// and a final pass draws each object from its surface and the light buffer.
struct LightPrePassRun
{
    RenderLoopContext* context = nullptr;
    dynamic_array<ObjectListEntry>* objects = nullptr;   // sorted in place
    RenderSettingsSnapshot lighting;
    float shadowDistanceOfCamera = 0.0f;

    // Path 2: draws the opaque objects with a pre-pass sub-shader and hands the rest to forward.
    // When "Deferred NormalsSpec" cannot be made every object goes forward.
    static void Execute(RenderLoopContext& context, dynamic_array<ObjectListEntry>& opaque, dynamic_array<ObjectListEntry>& forward, CullResults& cullResults,
        DeferredLoopOutputs& outputs);

    // Base pass: normals and stencil of the objects with a pre-pass sub-shader; the others go on
    // the forward list and still grow the shadow receiver bounds. The normals texture, null when
    // it cannot be made (nothing drawn then).
    RenderTexture* DrawBasePass(Camera& camera, const LayerStencilMap& layers, dynamic_array<ObjectListEntry>& forward, bool& receiversFromForward,
        MinMaxAABB& receiverBounds, ShaderPassContext& passContext);
    // The final pass into the camera's target, reading the light buffer, or the built-in black
    // (HDR) or white texture without one.
    void DrawFinalPass(Camera& camera, RenderTexture* lightBuffer, bool hdr, ShaderPassContext& passContext);
};

// On OpenGL ES 2, where depth cannot be read back from the camera's target: "Deferred
// BasePassDepth", the pre-pass objects' depth drawn again into a depth texture.
RenderTexture* DrawBasePassDepth(RenderLoopContext& context, const dynamic_array<ObjectListEntry>& objects, ShaderPassContext& passContext);

// Path 2's light buffer when no light made one: 16 x 16, (0, 0, 0, 0) with HDR, else (1, 1, 1, 1),
// both meaning no light.
RenderTexture* MakeFakeLightBuffer(bool hdr);
