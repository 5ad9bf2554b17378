#pragma once

#include <cstdint>

class GfxDevice;
struct ShaderPassContext;
struct ShadowMapResult;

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
