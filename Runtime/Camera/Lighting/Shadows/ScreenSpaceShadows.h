#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector2f.h"

class Camera;
class GfxDevice;
class RenderTexture;
class Shader;
class SharedLightData;
struct Matrix4x4f;
struct MinMaxAABB;
struct ShaderPassContext;
struct ShadowMapResult;
struct Vector3f;

// Writes the cascades of a directional shadow map for every shader that samples it: world-to-shadow
// matrices 1 to 3, "_LightSplitsNear" / "_LightSplitsFar", the split spheres and their squared
// radii, the cascade scales against cascade 0, and "SHADOWS_SINGLE_CASCADE" in the context for
// fewer than two cascades.
void SetCascadeShaderConstants(GfxDevice& device, const ShadowMapResult& shadowMap, ShaderPassContext& context);

// Whether soft shadows may be filtered: both build flags, a device above OpenGL ES 2, the quality
// level's shadows above hard only, and a shadow distance.
bool IsShadowSoftFilterAllowed(bool buildHasShadows, bool buildHasSoftShadows, int32_t qualityShadows, float qualityShadowDistance);

// Whether the device can filter soft shadows (bit 7 of its shader capabilities).
bool DeviceFiltersSoftShadows();

// A convex polygon in the camera's viewport (0 to 1 on both axes), counter-clockwise.
struct ViewportPolygon
{
    static constexpr int32_t kMaxPoints = 32;
    Vector2f points[kMaxPoints];
    int32_t count = 0;
};

// The parts of the camera's viewport that a directional light's shadows can fall on: for each
// caster in view, the outline of its box grown by margin and of the prism its corners sweep along
// the light's direction until they have left the receivers' box (grown as much), as worldToClip
// shows it. None when no caster is in view; the whole viewport when a prism reaches the camera's
// plane. Outlines whose hull covers no more than they do apart are merged into it.
void ShadowedViewportAreas(const Matrix4x4f& worldToClip, const Vector3f& lightDirection, const MinMaxAABB& receivers, const MinMaxAABB* casters,
    size_t casterCount, float margin, dynamic_array<ViewportPolygon>& areas);

// Collects a directional light's cascaded shadow map into a camera-sized mask, "Screenspace
// ShadowMap", through the graphics settings' screen-space shadow shader: a polygon over each area of
// the viewport given (the rest of the mask is lit; null areas: the whole viewport), reading the camera's depth texture with the
// far-plane corners in view space. Always gives the shadow map
// back to the temporary texture pool. Leaves "SHADOWS_SCREEN" (and "SHADOWS_SOFT" for soft
// shadows, "SHADOWS_SPLIT_SPHERES" for stable fit) set for receivers. Null, with a warning the
// first time, when the setting is off or has no shader.
RenderTexture* CollectScreenSpaceShadows(const Camera& camera, SharedLightData& light, RenderTexture* shadowMap, int32_t shadowType, int32_t projectionMode,
    ShaderPassContext& context, uint32_t renderTargetFlags, const ViewportPolygon* areas = nullptr, size_t areaCount = 1);

// The collect pass: the one tagged "ShadowmapFilter" "PCF_SOFT" (or, under an inverse projection,
// "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS" when there is one) for soft shadows,
// "HardShadow_FORCE_INV_PROJECTION_IN_PS" for hard shadows under an inverse projection; pass 0
// otherwise and when no pass carries the tag.
int32_t ChooseScreenSpaceShadowPass(const Shader& shader, bool soft, bool inverseProjection);
