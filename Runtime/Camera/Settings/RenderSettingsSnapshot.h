#pragma once

#include <cstdint>

#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector4f.h"

class LightmapSettings;
class RenderSettings;
struct LightProbeData;
struct LightProbeOcclusion;

// What render jobs read of the scene's lighting instead of the render and lightmap settings:
// taken on the main thread before the jobs are scheduled and never changed afterwards. The
// probe arrays are borrowed from the scene's light-probe asset, never owned.
struct RenderSettingsSnapshot
{
    // Fills the record from the current settings; either may be null (defaults then).
    void Init(LightmapSettings* lightmapSettings, const RenderSettings* renderSettings);

    SphericalHarmonicsL2 ambientProbe {};
    Vector4f ambientSHConstants[SphericalHarmonicsL2::kShaderConstantCount] = {};
    float realtimeProbeWeight = 1.0f;
    // The project works in gamma space, where the real-time coefficients' linear light is
    // brought before it joins the baked coefficients.
    bool realtimeProbesToGamma = false;
    const LightProbeData* lightProbeData = nullptr;
    const SphericalHarmonicsL2* bakedCoefficients = nullptr;
    const LightProbeOcclusion* bakedLightOcclusion = nullptr;
    const SphericalHarmonicsL2* realtimeCoefficients = nullptr;
    // Element counts of the three arrays above, which look-ups check probe indices against.
    uint32_t bakedCoefficientCount = 0;
    uint32_t bakedLightOcclusionCount = 0;
    uint32_t realtimeCoefficientCount = 0;
    uint8_t probeFlags = 0;   // LightProbeSceneFlags; other bits are kept
};
