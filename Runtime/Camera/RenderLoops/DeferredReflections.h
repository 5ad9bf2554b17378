#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Vector3f.h"

class Camera;
class Material;
class RenderLoopContext;
class RenderTexture;
struct RenderSurfaceBase;
struct ReflectionProbeDataSet;
struct ShaderPassContext;

// Probes in the order the reflections pass blends them: lower "m_Importance" first, of equal
// importance the larger box first, so that smaller probes blend over larger ones.
void SortReflectionProbesForBlending(dynamic_array<int32_t>& order, const ReflectionProbeDataSet& probes);

// How one probe's box covers its pixels: a quad when it reaches both clip planes; marked in
// stencil first when it reaches neither; seen from inside (front faces culled, depth greater)
// when it reaches the near plane alone.
struct ProbeVolumeChoice
{
    bool asQuad = false;
    bool marked = false;
    bool frontFaces = false;
};
ProbeVolumeChoice ChooseProbeVolume(const AABB& box, float blendDistance, const Vector3f& cameraPosition, const Vector3f& viewDirection, float nearPlane,
    float farPlane);
// The blend distance the probe shader divides by: never 0.
float GetProbeBlendWeight(float blendDistance);

// The reflection buffer "Deferred Reflections": the default reflection under every deferred
// pixel, then each probe blended over it. Null (the pass skipped) when it cannot be made.
RenderTexture* DrawReflectionProbes(RenderLoopContext& context, Material& material, RenderSurfaceBase* depth, bool hdr, ShaderPassContext& passContext);
// Adds the reflection buffer into the lighting buffer; nothing when the material's first
// sub-shader has a single pass.
void ApplyReflections(RenderLoopContext& context, Material& material, RenderTexture* reflections, RenderSurfaceBase* lighting, RenderSurfaceBase* depth, bool hdr,
    ShaderPassContext& passContext);

// One quad over the viewport rectangle (x, y, w, h in 0..1) at that distance from the camera, each
// corner carrying its world point as texture coordinate; the projection is the unit square's.
void DrawFullScreenQuad(const Camera& camera, const float rect[4], float distance);

// Without HDR: the lighting buffer resolved into the camera's target over the deferred pixels.
void ResolveLighting(RenderLoopContext& context, Material& material, RenderSurfaceBase* color, RenderSurfaceBase* depth, RenderTexture* lightingBuffer,
    ShaderPassContext& passContext);

// "_CameraDepthNormalsTexture" from depth and the G-buffer normals; null without its shader.
RenderTexture* BuildDepthNormalsTexture(ShaderPassContext& passContext);
